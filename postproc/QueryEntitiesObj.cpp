/*
 * Walks the rules of a profile editor and, for each rule, the drawing entities its criterion
 * selects, and answers questions about the macro template parsed from the rule's result text.
 * Setup supplies the two documents; Iterate, started with ident 0, moves to the next entity and
 * the Template and Parser members then speak about that position. TemplateXOLVRead fetches the
 * entity's add-on data, which TemplateXOLVVariants, TemplateXOLVDorvanCont and TemplatePriority
 * build on. Parameters, sources and variables are listed by handles, where 0 starts a listing and
 * also ends it. Problems are reported through output values and the log, while the call itself
 * returns S_OK.
 */
#include "postproc/QueryEntitiesObj.h"

#include "caddoc/CadDoc60Proxy.h"
#include "caddoc/ICadDoc60.h"
#include "platform/automation/OutParam.h"
#include "postproc/EdProfileProxy.h"
#include "postproc/IEdProfile.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/MsgLogText.h"
#include "postproc/QueryEntitiesProxy.h"

#include <algorithm>
#include <cstdint>

namespace mox::postproc {

// Clients call through QueryEntitiesProxy: its members travel as this class's do.
static_assert(com::proxyMatches<IQueryEntities, CQueryEntitiesObj, QueryEntitiesProxy>);

namespace {

using caddoc::CadDoc60Proxy;
using caddoc::ICadDoc60;

constexpr long kSkipStatus = kIterateSkipStatus;
// Group codes of the add-on's contour data and its post-processing record.
constexpr short kContourGroups[] = {1010, 1020, 1030, 1070, 1071};
constexpr short kPostGroup = 1000;
// Value id of the n-th variable definition (block attribute) of the current entity.
constexpr short kVariableDefinition = RuleValue::kAttributeValue;
// More definitions than any entity carries: the walk ends there whatever the document answers.
constexpr int kMaxVariableDefinitions = 1 << 16;

// Handles travel as signed 32-bit values: 0x80000001 goes out as -2147483647 and comes back as the
// same bits, whatever the width of long.
Handle32 toHandle(long h) { return static_cast<Handle32>(static_cast<std::uint32_t>(h)); }
long fromHandle(Handle32 h) { return static_cast<long>(static_cast<std::int32_t>(h)); }

} // namespace

CQueryEntitiesObj::CQueryEntitiesObj() = default;
CQueryEntitiesObj::~CQueryEntitiesObj() = default;

void CQueryEntitiesObj::NoteStaleHandle(const char* member, long h)
{
    CMsgLogText::LogId(m_log, 2, IDS_QUERY_STALE_HANDLE, {std::string(member), h});
}

com::HRESULT CQueryEntitiesObj::Setup(long* lpbOk, com::IUnknown* lpunkCadDoc60, com::IUnknown* lpunkEdProfile,
                                      com::IDispatch* lpdispMsgLog)
{
    // The log is set before the interfaces are asked for, so that a failure below can already be
    // reported.
    m_log = lpdispMsgLog;
    m_template.SetMsgLog(lpdispMsgLog);
    com::ComPtr<com::IDispatch> cad;
    if (lpunkCadDoc60)
        lpunkCadDoc60->QueryInterface(ICadDoc60::iid, cad.putVoid());
    com::ComPtr<com::IDispatch> ed;
    if (lpunkEdProfile)
        lpunkEdProfile->QueryInterface(IEdProfile::iid, ed.putVoid());
    // Only an interface that was obtained replaces the stored one; a failed Setup therefore leaves
    // an earlier document in place although it answers 0.
    if (cad)
        m_cad = cad;
    if (ed)
        m_ed = ed;
    if (!cad) {
        CMsgLogText::LogId(m_log, 3, IDS_QUERY_NO_DISPATCH, {std::string("CadDoc60")});
        com::setOut(lpbOk, 0L);
    } else if (!ed) {
        CMsgLogText::LogId(m_log, 3, IDS_QUERY_NO_DISPATCH, {std::string("EdProfile")});
        com::setOut(lpbOk, 0L);
    } else
        com::setOut(lpbOk, 1L);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::Reset()
{
    // The log is detached from the template before anything else is reset. The documents
    // themselves stay connected, so a new run needs no new Setup for them.
    m_template.SetMsgLog(nullptr);
    m_log = nullptr;
    m_template.Reset();
    if (m_cad) {
        CadDoc60Proxy(m_cad).SelectReset();
        CadDoc60Proxy(m_cad).ViewUpdate(0L);
    }
    m_addOnValue.reset();
    return com::S_OK;
}

// Undoes what add-on data contributed to the template and the priority, so that the next entity
// starts from the plain rule.
void CQueryEntitiesObj::RemoveAddOnValues()
{
    m_template.RemoveVariantParams();
    m_prioOffset = 0;
}

com::HRESULT CQueryEntitiesObj::Iterate(long* lplIdent, long* lplBasePriority, long* lphRule, long* lpulEntityNr,
                                        long* lpulEntities, long bAutoMacro)
{
    // Locals stand in for outputs the caller does not want. The values are also inputs: ident and
    // the entity number must come back unchanged on the next call, and without an ident pointer
    // each call starts a new run. The second parameter receives the section id, the third the base
    // priority.
    long identLocal = 0, prioLocal = 0, ruleLocal = 0, nrLocal = 0, countLocal = 0;
    long& ident = lplIdent ? *lplIdent : identLocal;
    long& sectionId = lplBasePriority ? *lplBasePriority : prioLocal;
    long& basePriority = lphRule ? *lphRule : ruleLocal;
    long& entityNr = lpulEntityNr ? *lpulEntityNr : nrLocal;
    long& entities = lpulEntities ? *lpulEntities : countLocal;
    if (!m_cad || !m_ed) {
        // Without a successful Setup there is nothing to walk.
        ident = 0;
        sectionId = -1;
        return com::S_OK;
    }

    // Ident 0 starts a run. The application handles are looked up once here and kept for the run;
    // one that stays 0 makes TemplateXOLVRead skip that application's groups.
    if (ident == 0) {
        m_iterFlags = 0;
        m_section = 0;
        m_defaultMacro = 0;
        RemoveAddOnValues();
        std::int32_t post = 0, cont = 0;
        CadDoc60Proxy(m_cad).GetEedAppIdHandle("DORVAN_POST", &post);
        CadDoc60Proxy(m_cad).GetEedAppIdHandle("DORVAN_CONT", &cont);
        m_appPost = post;
        m_appCont = cont;
    }
    // Assumes the rule stays the same; the flag is cleared below as soon as the walk moves to
    // another rule.
    m_iterFlags |= kSameRule;

    // An editor that fails or does not move on ends the run instead of turning it into an endless loop.
    auto advance = [&](long autoMacro) {
        const long before = ident;
        if (com::failed(EdProfileProxy(m_ed).RuleIterate(&ident, &m_section, autoMacro))
            || (before != 0 && ident == before))
            ident = 0;
        EdProfileProxy(m_ed).SectionData(m_section, &sectionId, &basePriority);
    };

    bool found = false;
    std::int32_t more = 0;
    // Stepping is on only after a rule's selection delivered a first entity. A rule with three
    // entities thus reports 1 of 3, 2 of 3 and 3 of 3 before the next call falls through to the
    // following rule.
    if ((m_iterFlags & kStepping) && com::succeeded(CadDoc60Proxy(m_cad).GetSelectedNextStatus(kSkipStatus, &more))
        && more) {
        // A further entity of the same rule: its position grows, the count of the rule stays.
        ++entityNr;
        found = true;
    }

    if (!found) {
        advance(bAutoMacro);
        entityNr = 0;
        entities = 0;
        // Clearing kSameRule makes the new rule's result text be parsed below; clearing kStepping
        // prevents stepping through the selection of the rule just left.
        m_iterFlags &= ~(kStepping | kSameRule);
        if (!bAutoMacro) {
            // Rules that select nothing usable are passed over until one delivers an entity or the
            // editor has no more.
            while (ident != 0) {
                std::string criterion;
                EdProfileProxy(m_ed).RuleTextSelect(ident, &criterion);
                long ok = 0;
                CadDoc60Proxy(m_cad).SelectReset();
                // The rule's ident is set as source just for this Select and taken back to 0 right
                // after it, so later selections are not tied to this rule.
                CadDoc60Proxy(m_cad).SelectSourceInfo(ident, 0L);
                CadDoc60Proxy(m_cad).Select(criterion, &ok);
                CadDoc60Proxy(m_cad).SelectSourceInfo(0L, 0L);
                if (ok) {
                    if (std::int32_t selected = 0; com::succeeded(CadDoc60Proxy(m_cad).GetSelectedEntities(&selected)))
                        entities = selected;
                    std::int32_t first = 0;
                    CadDoc60Proxy(m_cad).GetSelectedFirstStatus(kSkipStatus, &first);
                    if (first) {
                        m_iterFlags |= kStepping;
                        entityNr = 1;
                        m_defaultMacro = 0;
                        EdProfileProxy(m_ed).DefaultMacro(ident, &m_defaultMacro);
                        found = true;
                        break;
                    }
                }
                // A count from a selection without a usable first entity must not be reported for
                // the next rule.
                entities = 0;
                advance(0);
            }
        } else if (ident != 0) {
            // In this mode the editor supplies number and count and nothing is selected in the
            // drawing. Stepping stays off, so each call moves on to another rule.
            EdProfileProxy(m_ed).AutoMacroData(ident, &entityNr, &entities);
            m_defaultMacro = 0;
            EdProfileProxy(m_ed).DefaultMacro(ident, &m_defaultMacro);
            found = true;
        }
        if (!found) {
            // The end of the run: ident is 0 here and section id -1 replaces whatever SectionData
            // delivered.
            sectionId = -1;
            return com::S_OK;
        }
    }

    // Further entities of a rule reuse the parsed template. When the result text can't be read,
    // Parse gets null instead of an empty text.
    if (!(m_iterFlags & kSameRule)) {
        std::string result;
        const bool got = com::succeeded(EdProfileProxy(m_ed).RuleTextResult(ident, &result));
        m_template.Parse(got ? &result : nullptr, static_cast<std::int32_t>(ident));
    }
    // Drops the previous entity's variant parameters and priority offset. The text and contour
    // values read last remain until the next TemplateXOLVRead, so call that for each entity before
    // using them.
    RemoveAddOnValues();
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateMacro(long* lplMacro)
{
    // Only a number from 100 up in the template counts as its macro: 250 is returned as it is,
    // while 99 yields the default macro Iterate got from the editor.
    com::setOut(lplMacro,
                m_template.MacroNumber() >= 100 ? static_cast<long>(m_template.MacroNumber()) : m_defaultMacro);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateMacroParamAmount(long* lplAmount)
{
    com::setOut(lplAmount, static_cast<long>(m_template.ParamCount(false)));
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateContoureParamAmount(long* lplAmount)
{
    com::setOut(lplAmount, static_cast<long>(m_template.ParamCount(true)));
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateParamGet(const std::optional<std::string>& bstrAliasToTag,
                                                 const std::string& bstrTag, long* lphParam)
{
    com::setOut(lphParam, fromHandle(m_template.FindParam(bstrAliasToTag, bstrTag)));
    return com::S_OK;
}

// Shared step of the macro and contour listings; member is only the name written to the log. The
// tag is written only when there is a next parameter, and the alias has no effect on contour
// parameters.
com::HRESULT CQueryEntitiesObj::ParamIter(bool contour, const std::optional<std::string>& alias, std::string* tag,
                                          long* lphParam, const char* member)
{
    if (!lphParam)
        return com::S_OK;
    // A handle the template no longer knows, for instance one kept past a parse, ends the listing
    // with 0 instead of restarting it, so a caller looping until 0 stops.
    if (*lphParam != 0 && !m_template.Param(toHandle(*lphParam))) {
        NoteStaleHandle(member, *lphParam);
        *lphParam = 0;
        return com::S_OK;
    }
    const Handle32 next = m_template.NextParam(toHandle(*lphParam), contour);
    *lphParam = fromHandle(next);
    if (next && tag)
        *tag = m_template.ReportedTag(*m_template.Param(next), contour ? std::nullopt : alias);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateMacroParamIter(const std::optional<std::string>& bstrAliasToTag,
                                                       std::string* lpbstrTag, long* lphParam)
{
    return ParamIter(false, bstrAliasToTag, lpbstrTag, lphParam, "TemplateMacroParamIter");
}

com::HRESULT CQueryEntitiesObj::TemplateContoureParamIter(std::string* lpbstrTag, long* lphParam)
{
    return ParamIter(true, std::nullopt, lpbstrTag, lphParam, "TemplateContoureParamIter");
}

com::HRESULT CQueryEntitiesObj::TemplateString(long hString, std::string* szText)
{
    // An unknown handle is logged and answered with an empty string, which the caller can't tell
    // from a text that is empty.
    const auto text = m_template.Text(toHandle(hString));
    if (!text)
        NoteStaleHandle("TemplateString", hString);
    com::setOut(szText, text.value_or(std::string()));
    return com::S_OK;
}

// Looks up a parameter for the members that take its handle. Null means the handle was unknown and
// has already been logged, so callers just answer with a neutral value.
const CTemplateParam* CQueryEntitiesObj::ParamOf(long h, const char* member)
{
    const CTemplateParam* p = m_template.Param(toHandle(h));
    if (!p)
        NoteStaleHandle(member, h);
    return p;
}

com::HRESULT CQueryEntitiesObj::TemplateParamSrcIter(long hParam, long* lphParamSrc, short* lpnType,
                                                     com::Variant* lpvarInfo)
{
    if (!lphParamSrc)
        return com::S_OK;
    // Two handles are checked, first the parameter and then the source reached so far; if either
    // is unknown the listing ends with 0.
    const CTemplateParam* p = ParamOf(hParam, "TemplateParamSrcIter");
    if (!p) {
        *lphParamSrc = 0;
        return com::S_OK;
    }
    if (*lphParamSrc != 0 && !m_template.Source(toHandle(*lphParamSrc))) {
        NoteStaleHandle("TemplateParamSrcIter", *lphParamSrc);
        *lphParamSrc = 0;
        return com::S_OK;
    }
    const Handle32 next = m_template.NextSource(*p, toHandle(*lphParamSrc));
    *lphParamSrc = fromHandle(next);
    // Type and value are written only for an existing source; at the end of the listing the
    // caller's variables keep their old contents.
    if (const CParamSource* s = m_template.Source(next)) {
        com::setOut(lpnType, s->kind);
        com::setOut(lpvarInfo, s->value);
    }
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateParamSrcAmount(long hParam, long* lplAmount)
{
    const CTemplateParam* p = ParamOf(hParam, "TemplateParamSrcAmount");
    com::setOut(lplAmount, p ? static_cast<long>(m_template.SourceCount(*p)) : 0L);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateParamIsOptional(long hParam, long* lpbOptional)
{
    const CTemplateParam* p = ParamOf(hParam, "TemplateParamIsOptional");
    // An unknown parameter is answered like a mandatory one, with 0; only the log shows the
    // difference.
    com::setOut(lpbOptional, p && p->IsOptional() ? 1L : 0L);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateCOffset(double* lpdeCOffset)
{
    com::setOut(lpdeCOffset, m_template.COffset());
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateAttach(long* lplAttach, long* lpbYes)
{
    com::setOut(lplAttach, static_cast<long>(m_template.Attach()));
    // The mark tells whether the template carries an attach entry at all, which the value alone
    // doesn't show.
    com::setOut(lpbYes, m_template.HasMark(CMacroTemplate::kAttach) ? 1L : 0L);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateTokenMarks(long* lplMarks)
{
    // Passing through a signed 32-bit value gives a negative number when the top bit is set, the
    // same on platforms with a 64-bit long.
    com::setOut(lplMarks, static_cast<long>(static_cast<std::int32_t>(m_template.Marks())));
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplatePriority(long* lplPriority, long* lpbWasSet)
{
    // The offset is 0 or negative and comes from the entity's contour data, so TemplateXOLVRead
    // has to run first. With priority 50 and offset -3 the answer is 47. The second output
    // concerns the template's own entry and ignores the offset.
    com::setOut(lplPriority, static_cast<long>(m_template.Priority()) + m_prioOffset);
    com::setOut(lpbWasSet, m_template.HasMark(CMacroTemplate::kPrio) ? 1L : 0L);
    return com::S_OK;
}

std::optional<com::Variant> CQueryEntitiesObj::EedValue(short group, long appHandle)
{
    // The variant works in both directions: it carries the application handle into the call and
    // the value out of it.
    com::Variant v(static_cast<int>(appHandle));
    std::int32_t delivered = 0;
    if (!m_cad || com::failed(CadDoc60Proxy(m_cad).GetSelectedValue(&v, group, &delivered)) || !delivered)
        return std::nullopt;
    return v;
}

// The count tells the caller which data was found: -1 for contour data, otherwise the number of #
// characters in the post-processing text, and 0 when there is neither or the text has none.
com::HRESULT CQueryEntitiesObj::TemplateXOLVRead(long* lplVariantCount)
{
    m_addOnValue.reset();
    long count = 0;
    // An application the drawing does not register (handle 0) has no data on
    // any entity: its groups are not asked for.
    for (short group : kContourGroups) {
        if (m_appCont == 0)
            break;
        const auto v = EedValue(group, m_appCont);
        if (!v)
            continue;
        std::int32_t l = 0;
        double d = 0;
        v->toLong(l);
        v->toDouble(d);
        switch (group) {
        case 1010:
            m_x = d;
            break;
        case 1020:
            m_y = d;
            break;
        case 1030:
            m_z = d;
            break;
        case 1070:
            // The low byte holds flags and the next byte an amount to lower the priority by: 773
            // (0x0305) gives flags 5 and offset -3.
            m_flags = l & 0xFF;
            m_prioOffset = -((l >> 8) & 0xFF);
            break;
        default:
            m_long = l;
            break;
        }
        count = -1;
    }
    // The post-processing text is read only when no contour group was delivered, so contour data
    // takes precedence. The text is kept even if it contains no # character.
    if (count == 0 && m_appPost != 0) {
        if (const auto v = EedValue(kPostGroup, m_appPost)) {
            std::string text;
            v->toText(text);
            count = static_cast<long>(std::count(text.begin(), text.end(), '#'));
            m_addOnValue = std::move(text);
        }
    }
    com::setOut(lplVariantCount, count);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateXOLVVariants(const std::optional<std::string>& bstrAliasToTag,
                                                     const std::string& bstrVarTags, const std::string& bstrDir2Angle)
{
    // Does nothing unless the last TemplateXOLVRead found a text; after contour data there is
    // none.
    if (m_addOnValue && !m_addOnValue->empty())
        m_template.ApplyVariants(*m_addOnValue, bstrAliasToTag, bstrVarTags, bstrDir2Angle);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateXOLVDorvanCont(const std::optional<std::string>& bstrAliasToTag)
{
    // Passes on the values as the reads left them, with no check of its own, so it belongs after a
    // TemplateXOLVRead that answered -1.
    m_template.ApplyContourData(bstrAliasToTag, m_x, m_y, m_z, static_cast<std::int32_t>(m_flags),
                                static_cast<std::int32_t>(m_long));
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::TemplateXOLVReset()
{
    // Removes just the variant parameters. The text read stays, so the variants can be applied
    // again with other tags, and the priority offset stays in force.
    m_template.RemoveVariantParams();
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::ParserXOLVVariablesAdd()
{
    // The index goes in and the definition's text comes out through the same variant. The first
    // index without a value ends the walk, so definitions must be numbered without gaps from 0.
    // Without a drawing the loop does not run.
    for (int n = 0; m_cad && n < kMaxVariableDefinitions; ++n) {
        com::Variant v(n);
        std::int32_t delivered = 0;
        if (com::failed(CadDoc60Proxy(m_cad).GetSelectedValue(&v, kVariableDefinition, &delivered)) || !delivered)
            break;
        std::string text;
        v.toText(text);
        m_template.AddVariableFromValue(text);
    }
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::ParserCheck(const std::optional<std::string>& bstr, long* lplErrPos, long* lplErr,
                                            double* deVal, long* lpbConst)
{
    // The evaluator stops at the first character that is not ASCII, so the
    // byte position it reports is the character position.
    int pos = 0;
    bool isConst = false;
    // A missing text is evaluated as an empty one. A formula error is reported in lplErr, not by
    // the HRESULT.
    const int error = m_template.Parser().Evaluate(bstr.value_or(std::string()), deVal, &pos, &isConst);
    com::setOut(lplErr, static_cast<long>(error));
    com::setOut(lplErrPos, static_cast<long>(pos));
    com::setOut(lpbConst, isConst ? 1L : 0L);
    return com::S_OK;
}

com::HRESULT CQueryEntitiesObj::ParserVariableIterate(long* lphIter, std::string* lpbstrName, std::string* lpbstrTerm,
                                                      double* lpdeValue)
{
    if (!lphIter)
        return com::S_OK;
    const CFormulaParser& parser = m_template.Parser();
    // Same rule as for the parameter listings: an unknown handle is logged and ends the listing
    // with 0.
    if (*lphIter != 0 && !parser.Variable(toHandle(*lphIter))) {
        NoteStaleHandle("ParserVariableIterate", *lphIter);
        *lphIter = 0;
        return com::S_OK;
    }
    const Handle32 next = parser.NextVariable(toHandle(*lphIter));
    *lphIter = fromHandle(next);
    // Name, term and value are written only for an existing variable, so at the end they keep what
    // the caller had.
    if (const CFormulaVariable* v = parser.Variable(next)) {
        com::setOut(lpbstrName, v->Name());
        com::setOut(lpbstrTerm, v->Term());
        com::setOut(lpdeValue, v->Value());
    }
    return com::S_OK;
}

} // namespace mox::postproc
