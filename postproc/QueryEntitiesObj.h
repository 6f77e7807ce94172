#pragma once
// CQueryEntitiesObj: the rule query of one conversion (MoxIF60.QueryEntities).
// It walks the enabled rules of the profile editor's profile, lets the drawing
// document select each rule's entities, steps through them one Iterate call
// at a time, and offers the macro template of the current rule and the
// formula evaluator. Members answer S_OK; results travel in out parameters,
// and null out pointers are passed over.

#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"
#include "postproc/IQueryEntities.h"
#include "postproc/MacroTemplate.h"

#include <optional>
#include <string>

namespace mox::postproc {

class CQueryEntitiesObj : public com::Object<CQueryEntitiesObj, com::Dispatch<CQueryEntitiesObj, IQueryEntities>> {
public:
    CQueryEntitiesObj();
    ~CQueryEntitiesObj();

    com::HRESULT Setup(long* lpbOk, com::IUnknown* lpunkCadDoc60, com::IUnknown* lpunkEdProfile,
                       com::IDispatch* lpdispMsgLog);
    com::HRESULT Reset();
    com::HRESULT Iterate(long* lplIdent, long* lplBasePriority, long* lphRule, long* lpulEntityNr, long* lpulEntities,
                         long bAutoMacro);
    com::HRESULT TemplateMacro(long* lplMacro);
    com::HRESULT TemplateMacroParamAmount(long* lplAmount);
    com::HRESULT TemplateParamGet(const std::optional<std::string>& bstrAliasToTag, const std::string& bstrTag,
                                  long* lphParam);
    com::HRESULT TemplateMacroParamIter(const std::optional<std::string>& bstrAliasToTag, std::string* lpbstrTag,
                                        long* lphParam);
    com::HRESULT TemplateString(long hString, std::string* szText);
    com::HRESULT TemplateParamSrcIter(long hParam, long* lphParamSrc, short* lpnType, com::Variant* lpvarInfo);
    com::HRESULT TemplateParamSrcAmount(long hParam, long* lplAmount);
    com::HRESULT TemplateCOffset(double* lpdeCOffset);
    com::HRESULT TemplateAttach(long* lplAttach, long* lpbYes);
    com::HRESULT TemplateTokenMarks(long* lplMarks);
    com::HRESULT TemplatePriority(long* lplPriority, long* lpbWasSet);
    com::HRESULT TemplateXOLVVariants(const std::optional<std::string>& bstrAliasToTag, const std::string& bstrVarTags,
                                      const std::string& bstrDir2Angle);
    com::HRESULT TemplateXOLVRead(long* lplVariantCount);
    com::HRESULT ParserXOLVVariablesAdd();
    com::HRESULT ParserCheck(const std::optional<std::string>& bstr, long* lplErrPos, long* lplErr, double* deVal,
                             long* lpbConst);
    com::HRESULT ParserVariableIterate(long* lphIter, std::string* lpbstrName, std::string* lpbstrTerm,
                                       double* lpdeValue);
    com::HRESULT TemplateContoureParamAmount(long* lplAmount);
    com::HRESULT TemplateContoureParamIter(std::string* lpbstrTag, long* lphParam);
    com::HRESULT TemplateXOLVDorvanCont(const std::optional<std::string>& bstrAliasToTag);
    com::HRESULT TemplateXOLVReset();
    com::HRESULT TemplateParamIsOptional(long hParam, long* lpbOptional);

private:
    // Iterator flags.
    static constexpr unsigned kStepping = 1; // stepping through the current rule's entities
    static constexpr unsigned kSameRule = 2; // the current step stays on the same rule

    void RemoveAddOnValues();
    // The value of a group of the current entity in an extended-data application; none when not delivered.
    std::optional<com::Variant> EedValue(short group, long appHandle);
    // A parameter of a handle, or null after a log note naming the member.
    const CTemplateParam* ParamOf(long h, const char* member);
    void NoteStaleHandle(const char* member, long h);
    com::HRESULT ParamIter(bool contour, const std::optional<std::string>& alias, std::string* tag, long* lphParam,
                           const char* member);

    com::IDispatch* m_log = nullptr; // no reference of its own
    CMacroTemplate m_template;
    com::ComPtr<com::IDispatch> m_cad;
    com::ComPtr<com::IDispatch> m_ed;

    // Contour data of the add-on, last read.
    double m_x = 0, m_y = 0, m_z = 0;
    long m_flags = 0, m_long = 0, m_prioOffset = 0;
    // The text of the add-on's post-processing record, once read.
    std::optional<std::string> m_addOnValue;
    long m_appPost = 0, m_appCont = 0;

    unsigned m_iterFlags = 0;
    long m_section = 0;
    long m_defaultMacro = 0;
};

} // namespace mox::postproc
