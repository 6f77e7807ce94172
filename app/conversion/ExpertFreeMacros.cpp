/*
 * Turns each entity a rule selects into one macro at the end of the expert's own list. Build takes
 * one of two ways: kMacroFree gets its position from the entity's geometry, every other number
 * goes through CMacro::Create. HandFinished then merges the whole list into the collection.
 */
#include "app/conversion/ExpertFreeMacros.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MacroList.h"
#include "app/res/Mox5Ids.h"

#include <new>

namespace {
constexpr std::int32_t kMacroFree = MacroNumber::kFree;
} // namespace

CExpertFreeMacros::CExpertFreeMacros(CDocConnection& connection) : CExpert(IDS_EXPERT_FREEMACROS, connection)
{
    Reset();
}

bool CExpertFreeMacros::PrepareVariants(std::int32_t& marks, std::int32_t, std::int32_t)
{
    WarnUnsupportedMarks(marks, 0x1C);
    return true;
}

void CExpertFreeMacros::Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t)
{
    std::unique_ptr<CMacro> m;
    if (macro == kMacroFree) {
        m = CMacro::Make<CMacro>(connection_, kMacroFree, ",,,,EM", "XA,YA,IN", nameId_, kMacroFree, priority);
        if (!m)
            return;
        // Circles and arcs are placed by their centre, everything else by its start point; only an
        // insert fills IN as well.
        switch (connection_.EntityType()) {
        case EntityKind::kCircle:
        case EntityKind::kArc:
            m->SetFromSelected("XA,YA", connection_, RuleValue::kMidPoint);
            break;
        case EntityKind::kInsert:
            // The insert's block name: a macro for an insert that does not
            // name its block is of no use on the machine.
            m->SetFromSelected("IN", connection_, 2);
            m->SetFromSelected("XA,YA", connection_, RuleValue::kStartPoint);
            break;
        default:
            m->SetFromSelected("XA,YA", connection_, RuleValue::kStartPoint);
            break;
        }
    } else {
        m = CMacro::Create(connection_, macro, priority, ",,,,", "", nameId_);
    }
    if (!m)
        return;
    // Once released, the unique_ptr is empty, so the raw pointer is taken first to reach the
    // listed macro for its pending items.
    CMacro* listed = m.get();
    add(m.release(), 1);
    listed->AttachPending(connection_, pending, connection_.SelectedHandle());
}

void CExpertFreeMacros::HandFinished(CMacroList& collection) { collection.Merge(*this); }
