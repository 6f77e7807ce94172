#include "app/conversion/ExpertDrilling.h"

#include "app/conversion/DocConnection.h"
#include "app/res/Mox5Ids.h"
#include "cad/EntityIds.h"

#include <cmath>

namespace {
const std::vector<std::uint16_t> kXSorted{0, 1};
const std::vector<std::uint16_t> kYSorted{1, 0};

CMacroDrilling* Drill(CListNode* n) { return static_cast<CMacroDrilling*>(n); }
} // namespace

CExpertDrilling::~CExpertDrilling()
{
    singles_.deleteAll();
    rows_.deleteAll();
}

void CExpertDrilling::ResetLists()
{
    rows_.deleteAll();
    singles_.deleteAll();
    rowsIndex_.reset();
    singlesIndex_.reset();
}

void CExpertDrilling::SetSortKeys(Keys keys)
{
    sort_.indexes = keys == Keys::X ? kXSorted : kYSorted;
    rowsIndex_.reset();
    singlesIndex_.reset();
}

void CExpertDrilling::PrepareGrouping(Keys keys, Prepare prepare)
{
    if (prepare == Prepare::Counts) {
        for (CListNode* n = rows_.getHead(); n; n = n->getNext())
            Drill(n)->count = 1;
        for (CListNode* n = getHead(); n; n = n->getNext())
            Drill(n)->count = 1;
    }
    // The absorbed holes follow the others in their order, as one chain.
    rows_.last();
    moveAllTo(rows_, 1);
    SetSortKeys(keys);
    // The keys are noted as the sort places each hole, in the walk it makes anyway.
    void (*noteKeys)(CListNode*) = [](CListNode* n) { Drill(n)->NoteKeys(); };
    rows_.sort(sort_, prepare == Prepare::Keys ? noteKeys : nullptr);
    rowsIndex_.reset(); // the grouping moves holes between the lists
}

namespace {
// The deviations of a row's holes from where a machine puts them: each one
// must lie within the tolerance; the box of them is kept for a row that a
// hole before its head takes over.
struct Deviations {
    CPoint2D low{HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL};
    double t;
    bool ok = true;
    explicit Deviations(double tolerance) : t(tolerance) {}
    void Add(const CPoint2D& e)
    {
        // Within the tolerance as a distance (a NaN never is).
        if (!(e.Length() <= t))
            ok = false;
        low = {std::fmin(low.x, e.x), std::fmin(low.y, e.y)};
        high = {std::fmax(high.x, e.x), std::fmax(high.y, e.y)};
    }
    // Every point of a box, widened by a margin, lies within the tolerance.
    void AddBox(const CPoint2D& lo, const CPoint2D& hi, double margin)
    {
        const double x = std::fmax(std::fabs(lo.x), std::fabs(hi.x));
        const double y = std::fmax(std::fabs(lo.y), std::fabs(hi.y));
        if (!(std::hypot(x, y) + margin <= t))
            ok = false;
        low = {std::fmin(low.x, lo.x - margin), std::fmin(low.y, lo.y - margin)};
        high = {std::fmax(high.x, hi.x + margin), std::fmax(high.y, hi.y + margin)};
    }
    // The kept box of the holes checked before.
    void Merge(const CPoint2D& lo, const CPoint2D& hi)
    {
        low = {std::fmin(low.x, lo.x), std::fmin(low.y, lo.y)};
        high = {std::fmax(high.x, hi.x), std::fmax(high.y, hi.y)};
    }
    void Keep(CMacroDrilling& m) const
    {
        m.deviationLow = low;
        m.deviationHigh = high;
    }
};
} // namespace

int CExpertDrilling::JoinRow(CMacroDrilling& head, CMacroDrilling& candidate, bool moveSubItems)
{
    const CPrecision& precision = connection_.JoinPrecision();
    const double t = precision.getTolerance();
    // The writer rounds to the join precision's decimals.
    const CPrecision written(precision.getDecimals());
    const bool keyed = sort_.keyed;
    const std::int32_t n = head.count;
    CPoint2D d;
    const int r = head.DeltaTo(d, candidate, connection_, keyed);
    // A row is written from its head's XA, YA and the step's AB and WI as
    // written: a machine puts hole i at the head's written position plus i
    // written steps. Each hole must lie there within the tolerance.
    auto deviation = [](const CPoint2D& offset, double i, const CPoint2D& stepW, const CPoint2D& rounding) {
        return offset - stepW * i - rounding;
    };
    // The written places are worked out only for a candidate that passes the
    // cheap tests: most candidates of a grouping are no part of the row.
    int result = 0;
    if (r == 1) {
        const auto headOffset = [&] { return head.WrittenOffset(keyed, written); };
        if (n == 1) {
            if (!precision.isZero(d.Length())) {
                const CPoint2D rh = headOffset();
                const CPoint2D sw = head.WrittenStep(d, connection_, written);
                Deviations e(t);
                e.Add(deviation({}, 0, sw, rh));
                e.Add(deviation(d, 1, sw, rh));
                if (e.ok) {
                    head.step = d;
                    head.count = 2;
                    e.Keep(head);
                    result = 1;
                }
            }
        } else {
            if (n == 2 && (head.step * 0.5).IsEqual(d, t)) {
                // The candidate lies half-way: the row 0, s becomes 0, s/2, s.
                const CPoint2D rh = headOffset();
                const CPoint2D sw = head.WrittenStep(d, connection_, written);
                Deviations e(t);
                e.Add(deviation({}, 0, sw, rh));
                e.Add(deviation(d, 1, sw, rh));
                e.Add(deviation(head.step, 2, sw, rh));
                if (e.ok) {
                    head.step = d;
                    head.count = 3;
                    e.Keep(head);
                    result = 1;
                }
            } else if ((head.step * double(n)).IsEqual(d, t)) {
                Deviations e(t);
                e.Add(deviation(d, double(n), head.WrittenStep(head.step, connection_, written), headOffset()));
                if (e.ok) {
                    e.Merge(head.deviationLow, head.deviationHigh);
                    head.count = n + 1;
                    e.Keep(head);
                    result = 1;
                }
            }
        }
    } else if (r == -1) {
        d = d * -1.0;
        if (n == 1) {
            if (!precision.isZero(d.Length())) {
                const CPoint2D rc = candidate.WrittenOffset(keyed, written);
                const CPoint2D sw = candidate.WrittenStep(d, connection_, written);
                Deviations e(t);
                e.Add(deviation({}, 0, sw, rc));
                e.Add(deviation(d, 1, sw, rc));
                if (e.ok) {
                    candidate.step = d;
                    candidate.count = 2;
                    e.Keep(candidate);
                    result = -1;
                }
            }
        } else if (head.step.IsEqual(d, t)) {
            // The candidate heads the row now: every hole one written step
            // further from the new head's written position.
            const CPoint2D rc = candidate.WrittenOffset(keyed, written);
            const CPoint2D sw = candidate.WrittenStep(head.step, connection_, written);
            Deviations e(t);
            e.Add(deviation({}, 0, sw, rc));
            if (n == 2) {
                e.Add(deviation(d, 1, sw, rc));
                e.Add(deviation(d + head.step, 2, sw, rc));
            } else {
                // Hole i of the old row deviated by e_i from the old head's
                // rebuilt place; from the new head by e_i + shift + i (old - new
                // written step): the kept box, moved and widened by the last.
                const CPoint2D rh = head.WrittenOffset(keyed, written);
                const CPoint2D old = head.WrittenStep(head.step, connection_, written);
                const CPoint2D shift = rh + d - sw - rc;
                const double margin = (old - sw).Length() * double(n - 1);
                e.AddBox(head.deviationLow + shift, head.deviationHigh + shift, margin);
            }
            if (e.ok) {
                candidate.step = head.step;
                candidate.count = n + 1;
                e.Keep(candidate);
                result = -1;
            }
        }
    }
    if (result != 0 && moveSubItems) {
        if (result == 1)
            head.TakeSubItems(candidate);
        else
            candidate.TakeSubItems(head);
    }
    return result;
}

void CExpertDrilling::GroupRows(std::int32_t& counter, bool moveSubItems)
{
    // The list is sorted by macro number, priority and then the primary key
    // ascending. Once a head has a step, the next hole of its row lies at a
    // known primary key; holes beyond it (or of another macro number or
    // priority) cannot join, so the sweep stops there instead of visiting
    // every pair.
    const double t = connection_.JoinPrecision().getTolerance();
    const std::uint16_t key = sort_.indexes.empty() ? 0 : sort_.indexes.front();
    const bool keyed = sort_.keyed;
    auto primary = [key, keyed](const CMacroDrilling& m, double& out) { return m.KeyDouble(key, keyed, out); };
    // Each hole's count is set where the sweep first reaches it, as the hole
    // that heads the next group or as one absorbed into a row (before that
    // only a head's count is read), so that the counts of an earlier grouping
    // need no walk of their own.
    CListNode* a = rows_.getHead();
    while (a) {
        ++counter;
        Drill(a)->count = 1;
        CListNode* nextHead = nullptr;
        CListNode* b = a->getNext();
        while (b) {
            CMacroDrilling& head = *Drill(a);
            CMacroDrilling& cand = *Drill(b);
            if (cand.Number() != head.Number() || cand.Priority() != head.Priority())
                break;
            double ka = 0.0, kb = 0.0;
            if (head.count > 1 && primary(head, ka) && primary(cand, kb)) {
                // A row continues at its far end (count steps ahead) or, when its
                // step points back, one step before its head.
                const double s = head.step.Coord(key);
                const double reach = std::fmax(s * double(head.count), -s);
                if (kb > ka + reach + 2.0 * t)
                    break;
            }
            CListNode* following = b->getNext();
            const int r = JoinRow(head, cand, moveSubItems);
            if (r == -1) {
                rows_.remove(a);
                add(a, 1);
                a = b;
            } else if (r == 1) {
                cand.count = 1;
                rows_.remove(b);
                add(b, 1);
            } else if (!nextHead) {
                nextHead = b;
            }
            b = following;
        }
        if (!nextHead)
            nextHead = b;
        a = nextHead;
    }
}

void CExpertDrilling::MirrorDirections(CListNode* first)
{
    for (CListNode* n = first; n; n = n->getNext()) {
        CPoint3D v(Drill(n)->step.x, Drill(n)->step.y, 0.0);
        connection_.ZeroDirection(v);
        Drill(n)->step = CPoint2D(v.x, v.y);
    }
}

void CExpertDrilling::InsertHole(std::unique_ptr<CMacroDrilling> macro, bool single)
{
    CSortedListIndex& target = single ? singlesIndex_ : rowsIndex_;
    if (sort_.keyed)
        macro->NoteKeys();
    // Placed, the list owns it; an identical hole listed already: it goes.
    if (target.insertSorted(macro.get(), sort_) == macro.get())
        macro.release();
}

double CExpertDrilling::Widening() const
{
    mox::com::Variant v;
    double d = 0.0;
    if (connection_.GetOption(9, v) && v.toDouble(d) == mox::com::S_OK && std::isfinite(d) && d > 0.0)
        return d;
    return 1.0;
}

bool CExpertDrilling::LeftOutAsOval() const
{
    const std::int32_t kind = connection_.EntityType();
    if (kind != EntityKind::kCircle && kind != EntityKind::kArc)
        return false;
    // The placement's record holds the axis scales of all the inserts on
    // the way; scales of the same size keep a circle round.
    mox::com::Variant v;
    if (!connection_.SelectedValue(v, RuleValue::kCoordRecord))
        return false;
    const std::vector<double>* record = v.deref().doubles();
    if (!record || record->size() < 12)
        return false;
    const double sx = std::fabs((*record)[9]), sy = std::fabs((*record)[10]);
    if (!(std::fabs(sx - sy) > 1e-9 * (sx + sy)))
        return false;
    mox::com::Variant layer;
    const std::string* name = connection_.SelectedValue(layer, 8) ? layer.deref().text() : nullptr;
    const std::int32_t handle = connection_.SelectedHandle();
    connection_.Log().LogSourceEntity(2, IDS_DRILL_NOT_ROUND, connection_.Rule(), 1, handle,
                                      {connection_.EntityPlace(handle), kind == EntityKind::kCircle ? "Kreis" : "Bogen",
                                       name ? name->c_str() : "", (*record)[9], (*record)[10]});
    return true;
}

bool CExpertDrilling::HasDiameter() const
{
    const std::int32_t kind = connection_.EntityType();
    double r = 0.0;
    if ((kind != EntityKind::kCircle && kind != EntityKind::kArc) || !connection_.SelectedDouble(r, -40)
        || !std::isfinite(r) || r > 0.0)
        return true;
    const std::int32_t handle = connection_.SelectedHandle();
    Log(2, IDS_DRILL_NO_DIAMETER,
        {connection_.EntityPlace(handle), kind == EntityKind::kCircle ? "Kreis" : "Bogen", SelectedLayer(),
         ShortNumber(r), long(handle)});
    return false;
}

void CExpertDrilling::TraceLists(const char* title, bool withSingles) const
{
    DumpList(nullptr, title, '=');
    DumpList(getHead(), "Excluded", 0);
    DumpList(rows_.getHead(), "Rows", 0);
    if (withSingles)
        DumpList(singles_.getHead(), "Singles", 0);
}
