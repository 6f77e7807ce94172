/*
 * Forwards each call with its arguments unchanged through call, whose template argument is the
 * address of the very member being called. GetName and GetDxfPathname have the same signature, so
 * a body copied from one to the other without changing that name would compile and reach the wrong
 * member.
 */
#pragma once
// ContextProxy: typed calls to the conversion context, one member per line of IContext's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "platform/automation/Proxy.h"
#include "postproc/IContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::postproc {

class ContextProxy : public com::Proxy<ContextProxy, IContext> {
public:
    using Proxy::Proxy;
    // Without a context name, CContextObj resets its settings and returns before it writes lpbOk,
    // so the caller gives it a start value.
    com::HRESULT Setup(com::LongRef lpbOk, std::optional<std::string> bstrContextname,
                       com::IDispatch* lpdispMsgLog) const
    {
        return call<&ContextProxy::Setup>(lpbOk, bstrContextname, lpdispMsgLog);
    }
    // CContextObj drops its log here but keeps the context name, so a later Reload loads that
    // context again.
    com::HRESULT Reset() const { return call<&ContextProxy::Reset>(); }
    com::HRESULT GetMprPathname(std::string* lpbstrTemplateFile) const
    {
        return call<&ContextProxy::GetMprPathname>(lpbstrTemplateFile);
    }
    com::HRESULT GetMelPathname(std::string* lpbstrTemplateFile, short nType) const
    {
        return call<&ContextProxy::GetMelPathname>(lpbstrTemplateFile, nType);
    }
    // A cancelled question still returns S_OK; only lpbComplete, then 0, tells.
    com::HRESULT Reload(com::LongRef lpbComplete, com::IUnknown* lpunkEdProfile) const
    {
        return call<&ContextProxy::Reload>(lpbComplete, lpunkEdProfile);
    }
    com::HRESULT GetName(std::string* bstrName) const { return call<&ContextProxy::GetName>(bstrName); }
    com::HRESULT GetDxfPathname(std::string* lpbstrPath) const
    {
        return call<&ContextProxy::GetDxfPathname>(lpbstrPath);
    }
    // No name selects the default context. Failure shows in lpbOk, not in the result.
    com::HRESULT SetName(com::LongRef lpbOk, std::optional<std::string> bstrName) const
    {
        return call<&ContextProxy::SetName>(lpbOk, bstrName);
    }
    com::HRESULT GetStatusDialogActivation(com::LongRef lpbOn) const
    {
        return call<&ContextProxy::GetStatusDialogActivation>(lpbOn);
    }
    // Without a file nothing is started: lpbOk just tells whether a start is set and available.
    com::HRESULT LaunchApplication(std::optional<std::string> bstrTemplateFile, const std::string& bstrArgs,
                                   com::LongRef lpbOk) const
    {
        return call<&ContextProxy::LaunchApplication>(bstrTemplateFile, bstrArgs, lpbOk);
    }
    com::HRESULT ReadMox4Ini(const std::string& bstrMox4) const { return call<&ContextProxy::ReadMox4Ini>(bstrMox4); }
    com::HRESULT GetLaunchApplication(std::string* lpbstrName) const
    {
        return call<&ContextProxy::GetLaunchApplication>(lpbstrName);
    }
};

} // namespace mox::postproc
