#include "app/conversion/ExpertSaw.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/MacroSaw.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

using namespace mox;
using namespace mox::conversion;

namespace {

constexpr const char* kAlias = "T_,NB,RK,TI,EM";
constexpr const char* kFields = "XA,YA,XE,YE,TI";
constexpr const char* kVarTags9 = "XA,YA,XE,YE,TI,RK,LM,EM,??";
constexpr const char* kVarTags10 = "XA,YA,XE,YE,TV,TI,LM,EM,RK,??";

// Index of the double lines for the pairing. A partner's vector equals the
// line's vector (or its opposite) within the pair tolerance, so it lies in
// the same or a neighbouring cell of the vector grid; its facing end lies at
// right angles beside the line's start, so its projection on the direction
// lies in the same or a neighbouring projection cell. Candidates found there
// are checked by the full double-line test; short lines, whose directions are
// too uncertain for projection cells, share one bucket per vector cell.
constexpr double kVectorCell = 1e-6;
constexpr double kProjectionCell = 10.0;
constexpr double kShort = 0.02;

struct Key {
    std::int64_t x, y, p;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const
    {
        std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(k.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= std::uint64_t(k.p) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
        return std::size_t(h);
    }
};
constexpr std::int64_t kShortBucket = INT64_MIN;

std::int64_t Cell(double v, double size) { return std::int64_t(std::clamp(std::floor(v / size), -1e15, 1e15)); }

} // namespace

CExpertSaw::CExpertSaw(CDocConnection& connection) : CExpert(IDS_EXPERT_SAW, connection) { Reset(); }

CExpertSaw::~CExpertSaw() = default;

void CExpertSaw::Reset()
{
    CExpert::Reset();
    sort_.indexes = {CMacroSaw::kXA, CMacroSaw::kXE, CMacroSaw::kYA, CMacroSaw::kYE, CMacroSaw::kTI};
    doubleLines_.deleteAll();
    cutsIndex_.reset();
    doubleLinesIndex_.reset();
    walkIndex_.reset();
    keySort_ = sort_;
    keySort_.criteria &= ~std::uint32_t(CMacroSortContext::kIdentical);
    unsortedCuts_ = !isEmpty();
}

void CExpertSaw::Clear()
{
    doubleLines_.deleteAll();
    doubleLinesIndex_.reset();
    walkIndex_.reset();
}

bool CExpertSaw::PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro)
{
    WarnUnsupportedMarks(marks, RuleMark::kDoubleLine);
    if (variants == -1)
        Log(3, IDS_CONT_DATA_IGNORED);
    else if (variants == 9 || variants == 10) {
        if (RuleQuery())
            QueryEntitiesProxy(RuleQuery())
                .TemplateXOLVVariants(std::string(kAlias), std::string(variants == 9 ? kVarTags9 : kVarTags10),
                                      std::string());
    } else if (variants != 0)
        ReportBadVariants(macro, variants);
    return true;
}

std::unique_ptr<CMacroSaw> CExpertSaw::Make(std::int32_t macro, std::int32_t priority)
{
    return CMacro::Make<CMacroSaw>(connection_, macro, kAlias, kFields, nameId_, macro, priority);
}

void CExpertSaw::Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks)
{
    switch (connection_.EntityType()) {
    case EntityKind::kLine:
        if (!LineHasLength())
            break;
        BuildLine(pending, macro, priority, marks);
        break;
    case EntityKind::kPolyline:
        BuildPolyline(pending, macro, priority);
        break;
    default:
        break;
    }
}

bool CExpertSaw::HasLength(double length) const
{
    return !std::isfinite(length) || (length > 0.0 && !connection_.JoinPrecision().isZero(length));
}

void CExpertSaw::LogNoLength(double length) const
{
    const std::int32_t handle = connection_.SelectedHandle();
    Log(2, IDS_SAW_LINE_EMPTY, {connection_.EntityPlace(handle), SelectedLayer(), ShortNumber(length), long(handle)});
}

bool CExpertSaw::LineHasLength() const
{
    // A line shorter than the join tolerance would be a plunge cut where
    // nothing is drawn: it is left out and named.
    com::Variant v;
    if (!connection_.SelectedValue(v, RuleValue::kStartEnd))
        return true;
    const std::vector<double>* p = v.deref().doubles();
    if (!p || p->size() < 6)
        return true;
    const double length = std::hypot((*p)[3] - (*p)[0], (*p)[4] - (*p)[1]);
    if (HasLength(length))
        return true;
    LogNoLength(length);
    return false;
}

void CExpertSaw::BuildLine(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks)
{
    std::unique_ptr<CMacroSaw> made = Make(macro, priority);
    if (!made)
        return;
    CMacroSaw* m = made.get();
    m->SetFromSelected("XA,YA,,XE,YE", connection_, RuleValue::kStartEnd);
    const bool doubleLine = (marks & RuleMark::kDoubleLine) != 0;
    if (!doubleLine && isEmpty())
        unsortedCuts_ = false;
    CListNode* placed = doubleLine      ? doubleLinesIndex_.insertSorted(m, sort_)
                        : unsortedCuts_ ? (walkByList ? insertSorted(m, sort_) : walkIndex_.insertSorted(m, sort_))
                                        : cutsIndex_.insertSorted(m, sort_);
    if (placed != m)
        return; // an identical cut is there already: the new one goes
    made.release(); // the list's now
    m->AttachPending(connection_, pending, connection_.SelectedHandle());
}

void CExpertSaw::BuildPolyline(CNodeList& pending, std::int32_t macro, std::int32_t priority)
{
    // Segment layout: start at 3-5, bulge at 6, end at 7-9. The bulge is
    // ignored: an arc segment is cut straight between its end points. The
    // segments are read first: filling a macro asks the drawing for values
    // of the entity, which may move its segment cursor.
    struct Segment {
        double x0, y0, x1, y1;
    };
    std::vector<Segment> segments;
    com::Variant v;
    for (short id = RuleValue::kFirstSegment; connection_.SelectedValue(v, id);
         id = RuleValue::kNextSegment, v = com::Variant()) {
        const std::vector<double>* d = v.deref().doubles();
        if (!d || d->size() < 10)
            break;
        segments.push_back({(*d)[3], (*d)[4], (*d)[7], (*d)[8]});
    }
    // A segment shorter than the join tolerance (a repeated vertex, the one
    // vertex of a stray click closed on itself) would be a plunge cut where
    // nothing is drawn, as a line without length: it is left out, and the
    // polyline named once; so is a polyline of no segment (one vertex).
    if (segments.empty())
        LogNoLength(0.0);
    bool named = false;
    for (const Segment& s : segments) {
        const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        if (!HasLength(length)) {
            if (!named)
                LogNoLength(length);
            named = true;
            continue;
        }
        std::unique_ptr<CMacroSaw> made = Make(macro, priority);
        if (!made)
            return;
        CMacroSaw* m = made.get();
        m->SetDouble(CMacroSaw::kXA, s.x0, CParaValue::kMarkX, connection_);
        m->SetDouble(CMacroSaw::kYA, s.y0, CParaValue::kMarkY, connection_);
        m->SetDouble(CMacroSaw::kXE, s.x1, CParaValue::kMarkX, connection_);
        m->SetDouble(CMacroSaw::kYE, s.y1, CParaValue::kMarkY, connection_);
        m->AttachPending(connection_, pending, connection_.SelectedHandle());
        if (!unsortedCuts_)
            walkIndex_.reset(); // lines were placed by the sorted index until now
        walkIndex_.append(made.release());
        unsortedCuts_ = true;
    }
}

void CExpertSaw::PairDoubleLines(CNodeList& target)
{
    struct Line {
        CMacroSaw* macro;
        bool alive;
    };
    std::vector<Line> lines;
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> index;
    auto add = [&](double vx, double vy, double px, double py, std::uint32_t i) {
        const double length = std::hypot(vx, vy);
        const std::int64_t cx = Cell(vx, kVectorCell), cy = Cell(vy, kVectorCell);
        if (length < kShort)
            index[{cx, cy, kShortBucket}].push_back(i);
        if (length > 0)
            index[{cx, cy, Cell((px * vx + py * vy) / length, kProjectionCell)}].push_back(i);
    };
    for (CListNode* n = doubleLines_.getHead(); n; n = n->getNext()) {
        auto* m = static_cast<CMacroSaw*>(n);
        const auto i = std::uint32_t(lines.size());
        lines.push_back({m, true});
        double x = 0, y = 0, vx = 0, vy = 0;
        if (!m->Points(connection_, x, y, vx, vy))
            continue;
        // As the partner of an equal line (from its start) and of an opposite one (from its end).
        add(vx, vy, x, y, i);
        add(-vx, -vy, x + vx, y + vy, i);
    }

    bool left = false;
    std::vector<std::uint32_t> candidates;
    // The pairs go into target in order; an index finds their places unless
    // target is the expert's own list holding polyline cuts out of order.
    const bool unsortedTarget = &target == this && (unsortedCuts_ && !isEmpty());
    CSortedListIndex targetIndex(target);
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].alive)
            continue;
        CMacroSaw* a = lines[i].macro;
        lines[i].alive = false;
        doubleLines_.remove(a);
        candidates.clear();
        double x = 0, y = 0, vx = 0, vy = 0;
        if (a->Points(connection_, x, y, vx, vy)) {
            const double length = std::hypot(vx, vy);
            const std::int64_t cx = Cell(vx, kVectorCell), cy = Cell(vy, kVectorCell);
            const std::int64_t p = length > 0 ? Cell((x * vx + y * vy) / length, kProjectionCell) : 0;
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    auto collect = [&](std::int64_t key) {
                        auto it = index.find({cx + dx, cy + dy, key});
                        if (it != index.end())
                            for (std::uint32_t j : it->second)
                                if (lines[j].alive)
                                    candidates.push_back(j);
                    };
                    if (length < 2 * kShort)
                        collect(kShortBucket);
                    if (length > 0)
                        for (std::int64_t dp = -1; dp <= 1; ++dp)
                            collect(p + dp);
                }
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }
        CMacroSaw* partner = nullptr;
        for (std::uint32_t j : candidates)
            if (a->Mergeable(*lines[j].macro, connection_)) {
                partner = lines[j].macro;
                lines[j].alive = false;
                break;
            }
        if (!partner) {
            delete a;
            left = true;
            continue;
        }
        a->TakeSubItems(*partner);
        doubleLines_.deleteNode(partner);
        CListNode* placed = !unsortedTarget ? targetIndex.insertSorted(a, sort_)
                            : walkByList    ? target.insertSorted(a, sort_)
                                            : walkIndex_.insertSorted(a, sort_);
        if (placed != a)
            delete a;
    }
    if (left)
        Log(3, IDS_DBLLINE_LEFT);
}

void CExpertSaw::Finish() { PairDoubleLines(*this); }

void CExpertSaw::HandFinished(CMacroList& collection)
{
    collection.Merge(*this);
    doubleLines_.deleteAll();
    cutsIndex_.reset();
    doubleLinesIndex_.reset();
    walkIndex_.reset();
    unsortedCuts_ = false;
}
