/*
 * Runs the two passes over the current rule and the selected entity, and holds the helpers that
 * concrete experts share for messages, marks, variants, pairing and dumps. Both passes read macro
 * number, marks and priority from the rule query, so it must stand on the pair's rule when they
 * are called. Pass1 can put macros into the pending list by itself or through Collect; Pass2 lets
 * PrepareVariants adjust the marks and then hands the same kind of list to Build.
 */
#include "app/conversion/Expert.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "modkit/LogFormat.h"

#include <cstdio>
#include <new>

using namespace mox;
using namespace mox::conversion;

CExpert::CExpert(std::uint32_t nameId, CDocConnection& connection)
    : nameId_(nameId), sort_(&connection), connection_(connection)
{}

com::IDispatch* CExpert::RuleQuery() const { return connection_.RuleQuery(); }

void CExpert::Reset()
{
    // A derived expert may have changed the sort settings, so they return to their defaults
    // together with the count and the list.
    pass2Count_ = 0;
    sort_.criteria = CMacroSortContext::kNumber | CMacroSortContext::kPriority | CMacroSortContext::kIdentical;
    sort_.unique = true;
    deleteAll();
}

std::int32_t CExpert::CurrentMacro() const
{
    std::int32_t macro = 0;
    if (RuleQuery())
        QueryEntitiesProxy(RuleQuery()).TemplateMacro(&macro);
    return macro;
}

std::int32_t CExpert::TemplateMarks() const
{
    // Without a rule query the marks are 4, not 0, so callers can't take the result as "no marks".
    std::int32_t marks = 4;
    if (RuleQuery())
        QueryEntitiesProxy(RuleQuery()).TemplateTokenMarks(&marks);
    return marks;
}

std::int32_t CExpert::TemplatePriority() const
{
    std::int32_t priority = 0, wasSet = 0;
    if (RuleQuery())
        QueryEntitiesProxy(RuleQuery()).TemplatePriority(&priority, &wasSet);
    return priority;
}

void CExpert::Pass1(CNodeList& pending)
{
    const std::int32_t macro = CurrentMacro();
    const std::int32_t marks = TemplateMarks();
    const bool single = (marks & RuleMark::kSingle) != 0;
    connection_.Progress().SetExpertText(nameId_, IDS_PROGRESS_EXAMINE, connection_.Log());
    // The template's priority is an offset to the connection's base: 5 on a base of 100 gives 105.
    const std::int32_t priority = TemplatePriority() + connection_.BasePriority();
    if (macro == kMacroNcNew) {
        std::int32_t attach = 0, given = 0;
        if (RuleQuery())
            QueryEntitiesProxy(RuleQuery()).TemplateAttach(&attach, &given);
        std::unique_ptr<CMacroNcNew> nc = CMacro::Make<CMacroNcNew>(connection_, kMacroNcNew, ",,,,", "", nameId_,
                                                                    priority, single, given != 0, attach);
        // Leaving here also skips Collect for this pair.
        if (!nc)
            return;
        connection_.SelectedPoint(nc->point, connection_.EntityType() == EntityKind::kInsert ? RuleValue::kStartPoint
                                                                                             : RuleValue::kMidPoint);
        // The pending list owns the macro from here on.
        pending.add(nc.release(), 1);
    }
    Collect(pending, macro, priority, marks, 0);
}

void CExpert::Pass2(CNodeList& pending)
{
    const std::int32_t macro = CurrentMacro();
    // Counted before the early return below, so the statistics include pairs that build nothing.
    ++pass2Count_;
    connection_.Progress().SetExpertText(nameId_, IDS_PROGRESS_EXAMINE, connection_.Log());
    // An NC macro was already made in Pass1; building it here would give it twice.
    if (macro == 0 || macro == kMacroNcNew || macro == 118)
        return;
    std::int32_t variants = 0;
    if (RuleQuery())
        QueryEntitiesProxy(RuleQuery()).TemplateXOLVRead(&variants);
    std::int32_t marks = TemplateMarks();
    // Takes the marks by reference and may change them (the contour expert adds kSingle for some
    // polygons), so it has to run before Build reads them.
    PrepareVariants(marks, variants, macro);
    const std::int32_t priority = TemplatePriority() + connection_.BasePriority();
    Build(pending, macro, priority, marks);
}

void CExpert::Collect(CNodeList&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void CExpert::Finish() {}
void CExpert::HandFinished(CMacroList&) {}
void CExpert::WriteSection(CMprFile&) {}
void CExpert::HandOver(CMacroList&) {}
void CExpert::AfterFile(bool) {}
void CExpert::Clear() {}

void CExpert::AppendStatistics(std::string& text) const
{
    text += "\n" + connection_.Log().Text(nameId_) + ": " + std::to_string(pass2Count_);
}

void CExpert::Log(short level, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args) const
{
    const CRunLog& log = connection_.Log();
    std::string format;
    // A message whose text can't be loaded is dropped silently.
    if (!log.LoadText(id, format))
        return;
    const std::string text =
        log.Text(nameId_) + ": "
        + msglog::formatLogText(format, std::span<const CSafeFormat::Arg>(args.begin(), args.size()));
    if (log.MsgLog())
        MsgLogProxy(log.MsgLog()).AddTS(level, text, connection_.Rule(), 0L);
}

std::string CExpert::SelectedLayer() const
{
    com::Variant v;
    if (!connection_.SelectedValue(v, 8) || !v.deref().text())
        return {};
    return *v.deref().text();
}

std::string CExpert::ShortNumber(double value)
{
    char text[32];
    // 25.4 stays "25.4", while 1234567 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void CExpert::WarnUnsupportedMarks(std::int32_t marks, std::int32_t supported) const
{
    static const struct {
        std::int32_t mark;
        std::uint32_t id;
    } kMarks[] = {{RuleMark::kRelative, IDS_MARK_RELATIVE},
                  {RuleMark::kSingle, IDS_MARK_SINGLE},
                  {RuleMark::kDoubleLine, IDS_MARK_DBLLINE},
                  {RuleMark::kNoMacro, IDS_MARK_NOMACRO}};
    // One warning for each mark that is set but not supported: with relative and single set and
    // only single supported, just relative is reported.
    for (const auto& m : kMarks)
        if ((marks & m.mark) && !(supported & m.mark))
            Log(2, m.id);
}

void CExpert::ReportBadVariants(std::int32_t macro, std::int32_t variants) const
{
    if (variants == -1)
        Log(3, IDS_CONT_DATA_IGNORED);
    else
        Log(2, IDS_BAD_VARIANTS, {macro, variants});
    if (RuleQuery())
        QueryEntitiesProxy(RuleQuery()).TemplateXOLVReset();
}

bool CExpert::GetOptionElement(long option, short index, com::Variant& value) const
{
    return connection_.GetOption(option, value, index);
}

// Each round takes the head off the list, so the list ends up empty. With A, B, C where only A and
// C merge, A takes C's sub-items and goes to the target, then B is dropped as unpaired.
void CExpert::JoinPairs(CNodeList& list, CNodeList& target)
{
    bool deleted = false;
    while (CListNode* first = list.getHead()) {
        CMacro* m = static_cast<CMacro*>(first);
        CMacro* partner = nullptr;
        for (CListNode* n = first->getNext(); n; n = n->getNext())
            if (m->Mergeable(*static_cast<CMacro*>(n), connection_)) {
                partner = static_cast<CMacro*>(n);
                break;
            }
        if (!partner) {
            list.deleteNode(first);
            deleted = true;
            continue;
        }
        // The sub-items must move over before the partner leaves the list and takes them along.
        m->TakeSubItems(*partner);
        list.deleteNode(partner);
        list.remove(first);
        CListNode* placed = target.insertSorted(m, sort_);
        // The target already lists an identical macro and did not take this one, which no list
        // owns any more.
        if (placed != m)
            delete m;
    }
    // One message covers the whole list, however many macros were left without a partner.
    if (deleted)
        Log(3, IDS_DBLLINE_LEFT);
}

void CExpert::DumpList(CListNode* first, const std::string& title, char underline) const
{
    const CRunLog& log = connection_.Log();
    if (!title.empty()) {
        const std::string line = log.Text(nameId_) + " " + title;
        // Drawn with '-' for both styles; '=' only adds a second rule above the title.
        const std::string rule(line.size(), '-');
        if (underline == '=')
            log.LogText(-1, rule);
        log.LogText(-1, line);
        if (underline == '=' || underline == '-')
            log.LogText(-1, rule);
    }
    for (CListNode* n = first; n; n = n->getNext())
        static_cast<CMacro*>(n)->Dump(connection_, {});
}
