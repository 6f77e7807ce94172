/*
 * Turns circles, arcs, lines and inserts into vertical drilling macros and gathers matching holes
 * into rows described by a count and a step. Build makes one macro per selected entity and hands
 * it to the hole lists; Finish then groups those lists, on a pool thread or on the calling one.
 * HandFinished has to come after Finish, because it waits for that grouping before it merges rows
 * and singles into the collection. Until then the lists may belong to the pool thread and must not
 * be touched.
 */
#include "app/conversion/ExpertDrillVertical.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "platform/threads/Mechanisms.h"

#include <cmath>
#include <new>

using namespace mox;
using namespace mox::conversion;

namespace {
constexpr const char* kAliasList = "TNO,DU,,TI,BM";
constexpr const char* kFieldList = "XA,YA,DU,TI";
constexpr const char* kSingleVarTags = "XA,YA,DU,TI,??";
constexpr const char* kRowVarTags = "XA,YA,DU,AN,AB,XR,YR,TI,??";
// Positions within kFieldList, counted from 0: XA, YA, DU, TI. Reordering that list means changing
// these too.
constexpr std::uint16_t kDu = 2;
constexpr std::uint16_t kTi = 3;
constexpr double kDegrees = 57.29577951308;
} // namespace

int CMacroDrillVertical::DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection& c, bool keyed) const
{
    // Any base result other than 1 becomes 0, so callers get just 0 or 1 from this override.
    if (CMacroDrilling::DeltaTo(d, other, c, keyed) != 1)
        return 0;
    if (Value(kDu) != other.Value(kDu) || Value(kTi) != other.Value(kTi))
        return 0;
    // BM is not in kFieldList and so has no index like kDu; it is looked up by its key.
    static const TagKey kBm = Key("BM");
    return ValueOf(kBm) == other.ValueOf(kBm) ? 1 : 0;
}

void CMacroDrillVertical::Write(CMprFile& mpr, CDocConnection& c)
{
    WriteParameters(mpr, c);
    // A single hole gets no row fields. A row of 4 holes with step (0, 32) gets AN 4, AB 32 and WI
    // 90.
    if (count > 1) {
        mpr.WriteLong("AN", count, false, true);
        mpr.WriteDouble("AB", step.Length(), true, false, true);
        mpr.WriteDouble("WI", step.Angle() * kDegrees, true, false, true);
    }
    NotifySubItems(mpr, c);
}

CExpertDrillVertical::CExpertDrillVertical(CDocConnection& connection)
    : CExpertDrilling(IDS_EXPERT_DRILL_VERTICAL, connection)
{
    CExpertDrillVertical::Reset();
}

void CExpertDrillVertical::Reset()
{
    CExpert::Reset();
    ResetLists();
    SetSortKeys(Keys::X);
    // Its holes keep their position keys: noted when they are placed and
    // again when the grouping starts (with the mechanism drill-position-keys
    // off the sort and the grouping read the records).
    sort_.keyed = mox::sys::MechanismOn(mox::sys::Mechanism::DrillPositionKeys);
}

bool CExpertDrillVertical::PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro)
{
    // Has to run before the switch, which may itself change the single mark.
    WarnUnsupportedMarks(marks, RuleMark::kSingle);
    switch (variants) {
    case -1:
        Log(3, IDS_CONT_DATA_IGNORED);
        break;
    case 0:
        break;
    case 5:
    case 9:
        // Build reads this mark to tell InsertHole whether the hole is to stay single. It is set
        // or cleared even when there is no rule query to receive the tags.
        if (variants == 5)
            marks |= RuleMark::kSingle;
        else
            marks &= ~RuleMark::kSingle;
        if (RuleQuery())
            QueryEntitiesProxy(RuleQuery())
                .TemplateXOLVVariants(std::string(kAliasList),
                                      std::string(variants == 5 ? kSingleVarTags : kRowVarTags), std::string());
        break;
    default:
        // An unknown number is reported but does not stop the conversion: the result is still
        // true.
        ReportBadVariants(macro, variants);
        break;
    }
    return true;
}

void CExpertDrillVertical::Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks)
{
    if (LeftOutAsOval() || !HasDiameter())
        return;
    std::unique_ptr<CMacroDrillVertical> made =
        CMacro::Make<CMacroDrillVertical>(connection_, macro, kAliasList, kFieldList, nameId_, macro, priority);
    if (!made)
        return;
    CMacroDrillVertical* m = made.get();
    // Sizes are scaled by the widening like the positions, so that the
    // diameter agrees with XA and YA on the machine.
    const double widening = Widening();
    double d = 0.0;
    switch (connection_.EntityType()) {
    case EntityKind::kCircle:
    case EntityKind::kArc:
        m->SetFromSelected("XA,YA", connection_, RuleValue::kMidPoint);
        // The value read is doubled: 4 with a widening of 1.5 gives DU 12. If it is missing or not
        // finite, DU is left as it was.
        if (connection_.SelectedDouble(d, -40) && std::isfinite(d))
            m->SetDouble(kDu, 2.0 * d * widening, 0, connection_);
        break;
    case EntityKind::kLine:
        m->SetFromSelected("XA,YA", connection_, RuleValue::kMidPoint);
        m->SetFromSelected("DU", connection_, RuleValue::kLength);
        break;
    case EntityKind::kInsert:
        m->SetFromSelected("XA,YA", connection_, RuleValue::kStartPoint);
        // Unlike the circle's value, this one is already the full diameter and is not doubled.
        if (connection_.SelectedDouble(d, 41) && std::isfinite(d))
            m->SetDouble(kDu, d * widening, 0, connection_);
        break;
    default:
        break;
    }
    m->AttachPending(connection_, pending, connection_.SelectedHandle());
    m->Dump(connection_, {});
    // Ownership passes on here, so m must not be used afterwards; attaching and dumping come first
    // for that reason.
    InsertHole(std::move(made), (marks & RuleMark::kSingle) != 0);
}

void CExpertDrillVertical::Finish()
{
    // Tracing keeps the grouping on the calling thread, which is why the pool task can pass false.
    const bool trace = connection_.Log().Logging("0600");
    // A few holes are grouped here at once: a thread would cost more than it saves.
    const bool few = rows_.getCount() + getCount() < holesForAThread;
    // Many holes are grouped on a pool thread (the mechanism
    // drill-grouping-thread), otherwise on the calling thread.
    if (!mox::sys::MechanismOn(mox::sys::Mechanism::DrillGroupingThread) || trace || few
        || !grouping_.TryStart([this] { Group(false); }))
        Group(trace);
}

void CExpertDrillVertical::HandFinished(CMacroList& collection)
{
    grouping_.Wait();
    collection.Merge(rows_);
    collection.Merge(singles_);
}

void CExpertDrillVertical::Group(bool trace)
{
    if (trace)
        TraceLists("Unsorted", true);
    // The first two passes supply the numbers nx and ny for the choice below; the last pass runs
    // with true on the chosen key.
    std::int32_t nx = 0, ny = 0;
    // The zero point may have moved the positions since the holes were placed.
    PrepareGrouping(Keys::X, sort_.keyed ? Prepare::Keys : Prepare::Nothing);
    GroupRows(nx, false);
    if (trace)
        TraceLists("X-Sorted", false);
    PrepareGrouping(Keys::Y, Prepare::Nothing);
    GroupRows(ny, false);
    if (trace)
        TraceLists("Y-Sorted", false);
    // The key with the smaller number wins and a tie goes to Y: 2 and 3 give X, 3 and 3 give Y.
    const Keys keys = nx >= ny ? Keys::Y : Keys::X;
    // The lists were last prepared for Y, so they must be prepared again when X is chosen.
    PrepareGrouping(keys, Prepare::Nothing);
    std::int32_t n = 0;
    GroupRows(n, true);
}
