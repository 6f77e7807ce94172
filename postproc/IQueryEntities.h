#pragma once
// IQueryEntities: how a conversion walks the profile's rules over the drawing's
// selected entities, reads the macro template of the current rule and uses the
// formula evaluator. The module instantiates the table with CQueryEntitiesObj;
// the main program calls by these DISPIDs. Every member answers S_OK; results
// travel in the out parameters.
//
// Handles: rule and section handles are the profile editor's tree item
// handles, passed through unchanged. Parameter, source, text and variable
// handles are numbers of this object's own handle tables; a stale or made-up
// one gets the member's "none" answer. Texts handed out are copies that the
// caller owns. An alias list given as a null text (VT_EMPTY) means "none".

#include "platform/automation/Dispatch.h"
#include "postproc/MoxIf60Classes.h"

namespace mox::postproc {

// The drawing document's status flags (ICadDoc60::SelectedFirstStatus and
// SelectedNextStatus) of the entities that Iterate never steps to: 1 and 8.
inline constexpr long kIterateSkipStatus = 9;

struct IQueryEntities {
    static constexpr com::Guid iid{"{7F98D5EA-FAAC-4914-ABF6-9B0C91CEC47C}"};
    static constexpr const com::Guid& clsid = kQueryEntitiesClass.clsid;
    enum : com::DispId {
        Setup = 1,
        Reset = 2,
        Iterate = 3,
        TemplateMacro = 4,
        TemplateMacroParamAmount = 5,
        TemplateParamGet = 6,
        TemplateMacroParamIter = 7,
        TemplateString = 8,
        TemplateParamSrcIter = 9,
        TemplateParamSrcAmount = 10,
        TemplateCOffset = 11,
        TemplateAttach = 12,
        TemplateTokenMarks = 13,
        TemplatePriority = 14,
        TemplateXOLVVariants = 15,
        TemplateXOLVRead = 16,
        ParserXOLVVariablesAdd = 17,
        ParserCheck = 18,
        ParserVariableIterate = 19,
        TemplateContoureParamAmount = 20,
        TemplateContoureParamIter = 21,
        TemplateXOLVDorvanCont = 22,
        TemplateXOLVReset = 23,
        TemplateParamIsOptional = 24,
    };

    // Member signatures (parameters in the order of the DISPID table):
    //   Setup(long* lpbOk, IUnknown* lpunkCadDoc60, IUnknown* lpunkEdProfile, IDispatch* lpdispMsgLog)
    //   Reset()
    //   Iterate(long* lplIdent, long* lplBasePriority, long* lphRule, long* lpulEntityNr,
    //           long* lpulEntities, long bAutoMacro)
    //   TemplateMacro(long* lplMacro)
    //   TemplateMacroParamAmount(long* lplAmount)
    //   TemplateParamGet(optional<string> bstrAliasToTag, const string& bstrTag, long* lphParam)
    //   TemplateMacroParamIter(optional<string> bstrAliasToTag, string* lpbstrTag, long* lphParam)
    //   TemplateString(long hString, string* szText)
    //   TemplateParamSrcIter(long hParam, long* lphParamSrc, short* lpnType, Variant* lpvarInfo)
    //   TemplateParamSrcAmount(long hParam, long* lplAmount)
    //   TemplateCOffset(double* lpdeCOffset)
    //   TemplateAttach(long* lplAttach, long* lpbYes)
    //   TemplateTokenMarks(long* lplMarks)
    //   TemplatePriority(long* lplPriority, long* lpbWasSet)
    //   TemplateXOLVVariants(optional<string> bstrAliasToTag, const string& bstrVarTags,
    //                        const string& bstrDir2Angle)
    //   TemplateXOLVRead(long* lplVariantCount)
    //   ParserXOLVVariablesAdd()
    //   ParserCheck(optional<string> bstr, long* lplErrPos, long* lplErr, double* deVal, long* lpbConst)
    //   ParserVariableIterate(long* lphIter, string* lpbstrName, string* lpbstrTerm, double* lpdeValue)
    //   TemplateContoureParamAmount(long* lplAmount)
    //   TemplateContoureParamIter(string* lpbstrTag, long* lphParam)
    //   TemplateXOLVDorvanCont(optional<string> bstrAliasToTag)
    //   TemplateXOLVReset()
    //   TemplateParamIsOptional(long hParam, long* lpbOptional)
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Setup>(Setup, "Setup"), com::method<&T::Reset>(Reset, "Reset"),
        com::method<&T::Iterate>(Iterate, "Iterate"), com::method<&T::TemplateMacro>(TemplateMacro, "TemplateMacro"),
        com::method<&T::TemplateMacroParamAmount>(TemplateMacroParamAmount, "TemplateMacroParamAmount"),
        com::method<&T::TemplateParamGet>(TemplateParamGet, "TemplateParamGet"),
        com::method<&T::TemplateMacroParamIter>(TemplateMacroParamIter, "TemplateMacroParamIter"),
        com::method<&T::TemplateString>(TemplateString, "TemplateString"),
        com::method<&T::TemplateParamSrcIter>(TemplateParamSrcIter, "TemplateParamSrcIter"),
        com::method<&T::TemplateParamSrcAmount>(TemplateParamSrcAmount, "TemplateParamSrcAmount"),
        com::method<&T::TemplateCOffset>(TemplateCOffset, "TemplateCOffset"),
        com::method<&T::TemplateAttach>(TemplateAttach, "TemplateAttach"),
        com::method<&T::TemplateTokenMarks>(TemplateTokenMarks, "TemplateTokenMarks"),
        com::method<&T::TemplatePriority>(TemplatePriority, "TemplatePriority"),
        com::method<&T::TemplateXOLVVariants>(TemplateXOLVVariants, "TemplateXOLVVariants"),
        com::method<&T::TemplateXOLVRead>(TemplateXOLVRead, "TemplateXOLVRead"),
        com::method<&T::ParserXOLVVariablesAdd>(ParserXOLVVariablesAdd, "ParserXOLVVariablesAdd"),
        com::method<&T::ParserCheck>(ParserCheck, "ParserCheck"),
        com::method<&T::ParserVariableIterate>(ParserVariableIterate, "ParserVariableIterate"),
        com::method<&T::TemplateContoureParamAmount>(TemplateContoureParamAmount, "TemplateContoureParamAmount"),
        com::method<&T::TemplateContoureParamIter>(TemplateContoureParamIter, "TemplateContoureParamIter"),
        com::method<&T::TemplateXOLVDorvanCont>(TemplateXOLVDorvanCont, "TemplateXOLVDorvanCont"),
        com::method<&T::TemplateXOLVReset>(TemplateXOLVReset, "TemplateXOLVReset"),
        com::method<&T::TemplateParamIsOptional>(TemplateParamIsOptional, "TemplateParamIsOptional"));
};

} // namespace mox::postproc
