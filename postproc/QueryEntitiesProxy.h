/*
 * Forwards the calls of a client to the rule query's server. Every forwarding member hands its own
 * address to the base's call template as a template argument and its parameters as ordinary
 * arguments, then returns the HRESULT unchanged. No state is declared here: the position among
 * rules and entities lives in the server object, so Setup and Iterate act on what later template
 * calls see. Parameter handles obtained from the Get and Iter members are the input of the members
 * taking hParam.
 */
#pragma once
// QueryEntitiesProxy: typed calls to the rule query, one member per line of IQueryEntities's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "platform/automation/Proxy.h"
#include "postproc/IQueryEntities.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::postproc {

// A new member has to name itself in call<>; a copied body that still names its neighbour with the
// same signature would compile and reach the wrong entry. The const on the members covers only the
// proxy, as the calls do change the server.
class QueryEntitiesProxy : public com::Proxy<QueryEntitiesProxy, IQueryEntities> {
public:
    using Proxy::Proxy;
    // The server keeps the message log without a reference of its own, so the caller must hold the
    // log for as long as the query may write to it. The document and the profile are held by the
    // server through counted pointers.
    com::HRESULT Setup(com::LongRef lpbOk, com::IUnknown* lpunkCadDoc60, com::IUnknown* lpunkEdProfile,
                       com::IDispatch* lpdispMsgLog) const
    {
        return call<&QueryEntitiesProxy::Setup>(lpbOk, lpunkCadDoc60, lpunkEdProfile, lpdispMsgLog);
    }
    com::HRESULT Reset() const { return call<&QueryEntitiesProxy::Reset>(); }
    // Only bAutoMacro is input and therefore a plain long; the five others carry results back. The
    // step counter belongs to the server, so two proxies on one object advance the same iteration.
    com::HRESULT Iterate(com::LongRef lplIdent, com::LongRef lplBasePriority, com::LongRef lphRule,
                         com::LongRef lpulEntityNr, com::LongRef lpulEntities, long bAutoMacro) const
    {
        return call<&QueryEntitiesProxy::Iterate>(lplIdent, lplBasePriority, lphRule, lpulEntityNr, lpulEntities,
                                                  bAutoMacro);
    }
    com::HRESULT TemplateMacro(com::LongRef lplMacro) const
    {
        return call<&QueryEntitiesProxy::TemplateMacro>(lplMacro);
    }
    com::HRESULT TemplateMacroParamAmount(com::LongRef lplAmount) const
    {
        return call<&QueryEntitiesProxy::TemplateMacroParamAmount>(lplAmount);
    }
    // An alias that is not given differs from an empty one, hence the optional; the tag must be
    // supplied.
    com::HRESULT TemplateParamGet(const std::optional<std::string>& bstrAliasToTag, const std::string& bstrTag,
                                  com::LongRef lphParam) const
    {
        return call<&QueryEntitiesProxy::TemplateParamGet>(bstrAliasToTag, bstrTag, lphParam);
    }
    // The tag is a pointer here, unlike in TemplateParamGet, because the server hands it back with
    // the handle.
    com::HRESULT TemplateMacroParamIter(const std::optional<std::string>& bstrAliasToTag, std::string* lpbstrTag,
                                        com::LongRef lphParam) const
    {
        return call<&QueryEntitiesProxy::TemplateMacroParamIter>(bstrAliasToTag, lpbstrTag, lphParam);
    }
    com::HRESULT TemplateString(long hString, std::string* szText) const
    {
        return call<&QueryEntitiesProxy::TemplateString>(hString, szText);
    }
    // The type travels as a short, as in the server's declaration, so the caller must supply a
    // short variable and not a long.
    com::HRESULT TemplateParamSrcIter(long hParam, com::LongRef lphParamSrc, short* lpnType,
                                      com::Variant* lpvarInfo) const
    {
        return call<&QueryEntitiesProxy::TemplateParamSrcIter>(hParam, lphParamSrc, lpnType, lpvarInfo);
    }
    com::HRESULT TemplateParamSrcAmount(long hParam, com::LongRef lplAmount) const
    {
        return call<&QueryEntitiesProxy::TemplateParamSrcAmount>(hParam, lplAmount);
    }
    com::HRESULT TemplateCOffset(double* lpdeCOffset) const
    {
        return call<&QueryEntitiesProxy::TemplateCOffset>(lpdeCOffset);
    }
    com::HRESULT TemplateAttach(com::LongRef lplAttach, com::LongRef lpbYes) const
    {
        return call<&QueryEntitiesProxy::TemplateAttach>(lplAttach, lpbYes);
    }
    com::HRESULT TemplateTokenMarks(com::LongRef lplMarks) const
    {
        return call<&QueryEntitiesProxy::TemplateTokenMarks>(lplMarks);
    }
    // The priority and the flag telling whether it was set come back separately, so a priority of
    // 0 need not stand for a missing one.
    com::HRESULT TemplatePriority(com::LongRef lplPriority, com::LongRef lpbWasSet) const
    {
        return call<&QueryEntitiesProxy::TemplatePriority>(lplPriority, lpbWasSet);
    }
    com::HRESULT TemplateXOLVVariants(const std::optional<std::string>& bstrAliasToTag, const std::string& bstrVarTags,
                                      const std::string& bstrDir2Angle) const
    {
        return call<&QueryEntitiesProxy::TemplateXOLVVariants>(bstrAliasToTag, bstrVarTags, bstrDir2Angle);
    }
    com::HRESULT TemplateXOLVRead(com::LongRef lplVariantCount) const
    {
        return call<&QueryEntitiesProxy::TemplateXOLVRead>(lplVariantCount);
    }
    com::HRESULT ParserXOLVVariablesAdd() const { return call<&QueryEntitiesProxy::ParserXOLVVariablesAdd>(); }
    // The error position and code come back as results beside the value. S_OK alone therefore does
    // not tell that the formula was valid; look at lplErr before using deVal.
    com::HRESULT ParserCheck(const std::optional<std::string>& bstr, com::LongRef lplErrPos, com::LongRef lplErr,
                             double* deVal, com::LongRef lpbConst) const
    {
        return call<&QueryEntitiesProxy::ParserCheck>(bstr, lplErrPos, lplErr, deVal, lpbConst);
    }
    com::HRESULT ParserVariableIterate(com::LongRef lphIter, std::string* lpbstrName, std::string* lpbstrTerm,
                                       double* lpdeValue) const
    {
        return call<&QueryEntitiesProxy::ParserVariableIterate>(lphIter, lpbstrName, lpbstrTerm, lpdeValue);
    }
    com::HRESULT TemplateContoureParamAmount(com::LongRef lplAmount) const
    {
        return call<&QueryEntitiesProxy::TemplateContoureParamAmount>(lplAmount);
    }
    // Takes no alias, in contrast to the macro parameter iteration.
    com::HRESULT TemplateContoureParamIter(std::string* lpbstrTag, com::LongRef lphParam) const
    {
        return call<&QueryEntitiesProxy::TemplateContoureParamIter>(lpbstrTag, lphParam);
    }
    com::HRESULT TemplateXOLVDorvanCont(const std::optional<std::string>& bstrAliasToTag) const
    {
        return call<&QueryEntitiesProxy::TemplateXOLVDorvanCont>(bstrAliasToTag);
    }
    com::HRESULT TemplateXOLVReset() const { return call<&QueryEntitiesProxy::TemplateXOLVReset>(); }
    com::HRESULT TemplateParamIsOptional(long hParam, com::LongRef lpbOptional) const
    {
        return call<&QueryEntitiesProxy::TemplateParamIsOptional>(hParam, lpbOptional);
    }
};

} // namespace mox::postproc
