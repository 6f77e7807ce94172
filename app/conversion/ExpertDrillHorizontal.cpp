#include "app/conversion/ExpertDrillHorizontal.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "cad/Angle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <strings.h>
#include <tuple>
#include <utility>
#include <vector>

using namespace mox;
using namespace mox::conversion;

namespace {
constexpr const char* kAliasList = "T_,DU,,TI,BM";
constexpr const char* kFieldList = "XA,YA,ZA,DU,BM,TI";
constexpr const char* kVarTags = "XA,YA,ZA,DU,XR,YR,TI,??";
constexpr const char* kDir2Angle = "1:WI(XR,YR)";
constexpr double kDegrees = 57.29577951308;
// Components of a direction vector below this are taken as 0.
constexpr double kSnap = 1e-8;

CMacroDrillHorizontal* Hole(CListNode* n) { return static_cast<CMacroDrillHorizontal*>(n); }

// The angle of the left normal of a step; a zero step (a circle) points along +X.
double NormalAngleOf(const CPoint2D& step)
{
    if (step.x == 0.0 && step.y == 0.0)
        return 0.0;
    return step.NormalAngle();
}

// A segment of a polyline: start point, vector to its end, straight or not.
struct Segment {
    CPoint3D p;
    CPoint3D f;
    bool straight;
    CPoint2D P() const { return {p.x, p.y}; }
    CPoint2D F() const { return {f.x, f.y}; }
};

bool ReadSegment(const mox::com::Variant& v, Segment& s)
{
    const std::vector<double>* d = v.deref().doubles();
    if (!d || d->size() < 10)
        return false;
    for (double x : *d)
        if (!std::isfinite(x))
            return false;
    s.p = CPoint3D((*d)[3], (*d)[4], (*d)[5]);
    s.f = CPoint3D((*d)[7] - (*d)[3], (*d)[8] - (*d)[4], (*d)[9] - (*d)[5]);
    s.straight = (*d)[6] == 0.0;
    return true;
}

double Length3(const CPoint3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

// --- CMacroDrillHorizontal -------------------------------------------------------

void CMacroDrillHorizontal::DefaultDirection(CDocConnection& c)
{
    if (!IsValid(kBM) || HasValue(kBM))
        return;
    if (SetLong(kBM, kFree, c))
        entries_[kBM].flags |= kFailed; // written by Write as "C", not by the parameter writer
}

std::int32_t CMacroDrillHorizontal::DirectionCode(CDocConnection& c) const
{
    const CParaValue* v = Value(kBM);
    if (!v)
        return kFree;
    if (v->Type() == CParaValue::kLong)
        return v->integer;
    if (v->Type() == CParaValue::kDouble && std::isfinite(v->real) && v->real == std::floor(v->real)
        && std::fabs(v->real) < 1e9)
        return std::int32_t(v->real);
    std::string text;
    if ((v->Type() == CParaValue::kString || v->Type() == CParaValue::kText) && ValueText(v, c, text, false)) {
        static const char* const names[4] = {"XP", "XM", "YP", "YM"};
        for (std::int32_t i = 0; i < 4; ++i)
            if (strcasecmp(text.c_str(), names[i]) == 0)
                return i;
    }
    return kFree;
}

bool CMacroDrillHorizontal::ReadNumber(std::uint16_t index, CDocConnection& c, double& out) const
{
    const CParaValue* v = Value(index);
    if (!v)
        return false;
    if (v->AsDouble(out))
        return std::isfinite(out);
    std::string text;
    if ((v->Type() != CParaValue::kString && v->Type() != CParaValue::kText) || !ValueText(v, c, text, false)
        || !c.RuleQuery())
        return false;
    std::int32_t errPos = 0, err = 0, isConst = 0;
    double d = 0.0;
    QueryEntitiesProxy(c.RuleQuery()).ParserCheck(text, &errPos, &err, &d, &isConst);
    if (err != 0 || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

bool CMacroDrillHorizontal::DirectionAngle(CDocConnection& c, double& radians) const
{
    static const TagKey kWi = Key("WI");
    std::uint16_t wi = 0;
    if (IndexOf(kWi, wi) && HasValue(wi)) {
        double degrees = 0.0;
        if (!ReadNumber(wi, c, degrees))
            return false;
        radians = CAngle(degrees / kDegrees).Value();
        return true;
    }
    radians = NormalAngleOf(step);
    return true;
}

bool CMacroDrillHorizontal::DrillVector(CDocConnection& c, CPoint2D& v) const
{
    double depth = 0.0, angle = 0.0;
    if (!ReadNumber(kTI, c, depth) || !DirectionAngle(c, angle))
        return false;
    v.SetPolar(depth, angle, kSnap);
    return true;
}

void CMacroDrillHorizontal::Put(std::uint16_t index, double value, std::uint16_t mark, CDocConnection& c)
{
    if (!IsValid(index) || !(entries_[index].flags & kNamed))
        return;
    if (const CParaValue* p = c.Pool().InternDouble(value, mark)) {
        entries_[index].value = p;
        entries_[index].flags &= std::uint16_t(~kFailed);
    }
}

bool CMacroDrillHorizontal::Mergeable(const CMacro& other, CDocConnection& c) const
{
    const auto* b = dynamic_cast<const CMacroDrillHorizontal*>(&other);
    if (!b || b->Number() != Number() || b->Priority() != Priority() || b->Value(kZA) != Value(kZA)
        || b->Value(kTI) != Value(kTI))
        return false;
    double ax = 0, ay = 0, bx = 0, by = 0;
    CPoint2D f, g;
    if (!ReadNumber(kXA, c, ax) || !ReadNumber(kYA, c, ay) || !b->ReadNumber(kXA, c, bx) || !b->ReadNumber(kYA, c, by)
        || !DrillVector(c, f) || !b->DrillVector(c, g))
        return false;
    if (f.Length() == 0.0)
        return false; // a line without length has no side to pair with
    const double t = c.JoinPrecision().getTolerance();
    const CPoint2D p(ax, ay), q(bx, by);
    double w = 0.0;
    bool opposite = false;
    if (!f.IsRectanglePair(p, q, g, &w, &opposite, t))
        return false;
    const CPoint2D facing = opposite ? q + g : q;
    const CPoint2D mid = (p + facing) * 0.5;
    // The pairing turns this macro (the earlier of the two) into the hole between both lines.
    auto& self = const_cast<CMacroDrillHorizontal&>(*this);
    self.Put(kXA, mid.x, CParaValue::kMarkX, c);
    self.Put(kYA, mid.y, CParaValue::kMarkY, c);
    self.Put(kDU, w, 0, c);
    return true;
}

int CMacroDrillHorizontal::DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection& c, bool keyed) const
{
    if (CMacroDrilling::DeltaTo(d, other, c, keyed) != 1)
        return 0;
    const auto* b = dynamic_cast<const CMacroDrillHorizontal*>(&other);
    if (!b || Value(kZA) != b->Value(kZA) || Value(kDU) != b->Value(kDU) || Value(kTI) != b->Value(kTI))
        return 0;
    const std::int32_t code = DirectionCode(c);
    if (code != b->DirectionCode(c))
        return 0;
    const double t = c.JoinPrecision().getTolerance();
    const CAngle a(d.Angle());
    switch (code) {
    case kXP:
    case kXM:
        return a.IsEqual(HalfPi(), t) ? 1 : a.IsEqual(ThreeHalfPi(), t) ? -1 : 0;
    case kYP:
    case kYM:
        return a.IsEqual(0.0, t) ? 1 : a.IsEqual(Pi(), t) ? -1 : 0;
    default: {
        double mine = 0.0, theirs = 0.0;
        if (!DirectionAngle(c, mine) || !b->DirectionAngle(c, theirs) || !CAngle(mine).IsEqual(theirs, t))
            return 0;
        if (CAngle(mine).IsEqual(a.Value() + HalfPi(), t))
            return 1;
        if (CAngle(mine).IsEqual(a.Value() - HalfPi(), t))
            return -1;
        return 0;
    }
    }
}

CPoint2D CMacroDrillHorizontal::WrittenStep(const CPoint2D& s, CDocConnection& c, const CPrecision& written) const
{
    // WI as Write puts it: the entry's own value (a double rounded by the
    // writer, a formula as the machine works it out), else the step's normal.
    static const TagKey kWi = Key("WI");
    std::uint16_t wi = 0;
    double degrees = 0.0;
    if (IndexOf(kWi, wi) && HasValue(wi)) {
        const CParaValue* v = Value(wi);
        if (!ReadNumber(wi, c, degrees))
            degrees = NormalAngleOf(s) * kDegrees;
        else if (v && v->Type() == CParaValue::kDouble)
            CMprFile::NumberValue(degrees, written, degrees);
    } else if (!CMprFile::NumberValue(NormalAngleOf(s) * kDegrees, written, degrees)) {
        return s;
    }
    double ab = 0.0;
    if (!CMprFile::NumberValue(s.Length(), written, ab))
        return s;
    const double radians = (degrees - 90.0) * (M_PI / 180.0);
    return {ab * std::cos(radians), ab * std::sin(radians)};
}

void CMacroDrillHorizontal::Write(CMprFile& mpr, CDocConnection& c)
{
    WriteParameters(mpr, c);
    if (IsValid(kBM) && (!HasValue(kBM) || (entries_[kBM].flags & kFailed))) {
        const CParaValue* v = Value(kBM);
        if (v && v->Type() == CParaValue::kLong) {
            static const char* const names[4] = {"XP", "XM", "YP", "YM"};
            mpr.WriteText("BM", v->integer >= 0 && v->integer < 4 ? names[v->integer] : "C", false, true);
        } else if (v) {
            entries_[kBM].flags &= std::uint16_t(~kFailed);
            WriteEntry(kBM, c, mpr, false, true);
        }
    }
    static const TagKey kWi = Key("WI");
    std::uint16_t wi = 0;
    if (!IndexOf(kWi, wi) || !HasValue(wi))
        mpr.WriteDouble("WI", NormalAngleOf(step) * kDegrees, true, false, true);
    if (count > 1) {
        mpr.WriteLong("AN", count, false, true);
        mpr.WriteDouble("AB", step.Length(), true, false, true);
    }
    NotifySubItems(mpr, c);
}

// --- CExpertDrillHorizontal ------------------------------------------------------

CExpertDrillHorizontal::CExpertDrillHorizontal(CDocConnection& connection)
    : CExpertDrilling(IDS_EXPERT_DRILL_HORIZONTAL, connection)
{
    CExpertDrillHorizontal::Reset();
}

CExpertDrillHorizontal::~CExpertDrillHorizontal()
{
    doubleRows_.deleteAll();
    doubleSingles_.deleteAll();
}

void CExpertDrillHorizontal::Reset()
{
    CExpert::Reset();
    ResetLists();
    doubleRows_.deleteAll();
    doubleSingles_.deleteAll();
    // The holes are kept in X order from the start: the grouping sorts them
    // so anyway, and without key order every insertion would look through
    // the whole list for an identical hole.
    SetSortKeys(Keys::X);
}

void CExpertDrillHorizontal::Clear()
{
    doubleRows_.deleteAll();
    doubleSingles_.deleteAll();
}

bool CExpertDrillHorizontal::PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro)
{
    WarnUnsupportedMarks(marks, RuleMark::kSingle | RuleMark::kDoubleLine);
    if (variants == 0)
        return true;
    if (variants == 8) {
        marks &= ~RuleMark::kSingle;
        if (RuleQuery())
            QueryEntitiesProxy(RuleQuery())
                .TemplateXOLVVariants(std::string(kAliasList), std::string(kVarTags), std::string(kDir2Angle));
        return true;
    }
    ReportBadVariants(macro, variants);
    return true;
}

void CExpertDrillHorizontal::Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks)
{
    if (LeftOutAsOval() || !HasDiameter())
        return;
    std::unique_ptr<CMacroDrillHorizontal> made =
        CMacro::Make<CMacroDrillHorizontal>(connection_, macro, kAliasList, kFieldList, nameId_, macro, priority);
    if (!made)
        return;
    CMacroDrillHorizontal* m = made.get();
    m->DefaultDirection(connection_);
    if (!TakeEntityValues(*m))
        return;
    m->AttachPending(connection_, pending, connection_.SelectedHandle());
    const bool single = (marks & RuleMark::kSingle) != 0;
    CNodeList* target = single ? &singles_ : &rows_;
    if (connection_.EntityType() == EntityKind::kLine && (marks & RuleMark::kDoubleLine))
        target = single ? &doubleSingles_ : &doubleRows_;
    // Placed, the list owns it; an identical hole listed already: it goes.
    if (target->insertSorted(m, sort_) == m)
        made.release();
}

bool CExpertDrillHorizontal::TakeEntityValues(CMacroDrillHorizontal& m)
{
    using K = CMacroDrillHorizontal;
    const double widening = Widening();
    double d = 0.0;
    switch (connection_.EntityType()) {
    case EntityKind::kCircle:
        m.SetFromSelected("XA,YA,ZA", connection_, RuleValue::kMidPoint);
        // The radius comes unscaled: sizes are widened like the positions.
        if (connection_.SelectedDouble(d, -40) && std::isfinite(d))
            m.SetDouble(K::kDU, 2.0 * d * widening, 0, connection_);
        return true;
    case EntityKind::kLine: {
        com::Variant v;
        if (!connection_.SelectedValue(v, RuleValue::kStartEnd))
            return true;
        const std::vector<double>* p = v.deref().doubles();
        if (!p || p->size() < 6)
            return true;
        for (double x : *p)
            if (!std::isfinite(x))
                return true;
        m.SetFromSelected("XA,YA,ZA", connection_, RuleValue::kStartEnd);
        const CPoint2D delta((*p)[3] - (*p)[0], (*p)[4] - (*p)[1]);
        m.SetDouble(K::kTI, delta.Length(), 0, connection_);
        m.step = CPoint2D(delta.y, -delta.x);
        return true;
    }
    case EntityKind::kInsert: {
        m.SetFromSelected("XA,YA,ZA", connection_, RuleValue::kStartPoint);
        double rotation = 0.0;
        if (!connection_.SelectedDouble(rotation, 50) || !std::isfinite(rotation))
            rotation = 0.0;
        double offset = 0.0;
        if (RuleQuery())
            QueryEntitiesProxy(RuleQuery()).TemplateCOffset(&offset);
        if (!std::isfinite(offset))
            offset = 0.0;
        com::Variant v;
        if (!connection_.SelectedValue(v, RuleValue::kBlockBox))
            return true;
        const std::vector<double>* b = v.deref().doubles();
        if (!b || b->size() < 6)
            return true;
        const double depth = std::fabs((*b)[3] - (*b)[0]) * widening;
        const double diameter = std::fabs((*b)[4] - (*b)[1]) * widening;
        if (!std::isfinite(depth) || !std::isfinite(diameter))
            return true;
        m.SetDouble(K::kTI, depth, 0, connection_);
        m.SetDouble(K::kDU, diameter, 0, connection_);
        m.step.SetPolar(depth, (rotation + offset - 90.0) / kDegrees, kSnap);
        return true;
    }
    case EntityKind::kPolyline:
        return TakePolyline(m);
    default:
        return true;
    }
}

bool CExpertDrillHorizontal::TakePolyline(CMacroDrillHorizontal& m)
{
    using K = CMacroDrillHorizontal;
    std::int32_t n = 0;
    if (!connection_.SelectedLong(n, RuleValue::kVertexCount) || n <= 1)
        return false;
    // All segments first, in drawing order (a closed polyline's closing segment last).
    std::vector<Segment> segments;
    com::Variant v;
    for (short id = RuleValue::kFirstSegment; connection_.SelectedValue(v, id);
         id = RuleValue::kNextSegment, v = com::Variant()) {
        Segment s;
        if (!ReadSegment(v, s))
            break;
        segments.push_back(s);
    }
    if (segments.empty())
        return false;
    const double t = connection_.JoinPrecision().getTolerance();
    auto common = [&](const Segment& s, const CPoint3D& p, double du, bool haveDu) {
        m.SetDouble(K::kXA, p.x, CParaValue::kMarkX, connection_);
        m.SetDouble(K::kYA, p.y, CParaValue::kMarkY, connection_);
        m.SetDouble(K::kZA, p.z, CParaValue::kMarkZ, connection_);
        if (haveDu)
            m.SetDouble(K::kDU, du, 0, connection_);
        m.SetDouble(K::kTI, Length3(s.f), 0, connection_);
        m.step = CPoint2D(s.f.y, -s.f.x);
    };
    if (n == 2) {
        // Without a width the diameter is left to the template.
        double width = 0.0;
        const bool haveWidth = connection_.SelectedDouble(width, 40) && std::isfinite(width) && width > 0.0;
        common(segments[0], segments[0].p, width, haveWidth);
        return true;
    }
    if (n == 3) {
        if (segments.size() < 2)
            return false;
        const CPoint2D f = segments[0].F(), g = segments[1].F();
        const double lf = f.Length();
        if (lf == 0.0)
            return false;
        const double cross = f.x * g.y - f.y * g.x;
        const double du = std::fabs(cross) / lf;
        CPoint2D side = CPoint2D(-f.y, f.x) * (du / 2.0 / lf); // to the left of f
        if (cross < 0)
            side = side * -1.0;
        CPoint3D p = segments[0].p;
        p.x += side.x;
        p.y += side.y;
        common(segments[0], p, du, true);
        return true;
    }
    // Four or more vertices: a side and a parallel side facing it give axis, diameter and depth.
    for (std::size_t i = 0; i + 3 <= std::size_t(n) && i < segments.size(); ++i) {
        std::size_t first = i;
        while (first < segments.size() && !segments[first].straight)
            ++first;
        if (first >= segments.size())
            break;
        const Segment& s1 = segments[first];
        const CPoint2D f = s1.F();
        if (f.Length() == 0.0)
            continue;
        for (std::size_t j = first + 1; j < segments.size(); ++j) {
            const Segment& s2 = segments[j];
            if (!s2.straight)
                continue;
            double w = 0.0;
            bool opposite = false;
            if (!f.IsRectanglePair(s1.P(), s2.P(), s2.F(), &w, &opposite, t))
                continue;
            const CPoint2D facing = opposite ? s2.P() + s2.F() : s2.P();
            const CPoint2D mid = (s1.P() + facing) * 0.5;
            m.SetDouble(K::kXA, mid.x, CParaValue::kMarkX, connection_);
            m.SetDouble(K::kYA, mid.y, CParaValue::kMarkY, connection_);
            m.SetDouble(K::kDU, w, 0, connection_);
            m.step = CPoint2D(f.y, -f.x);
            m.SetDouble(K::kZA, s1.p.z, CParaValue::kMarkZ, connection_);
            m.SetDouble(K::kTI, Length3(s1.f), 0, connection_);
            return true;
        }
    }
    Log(2, IDS_POLYLINE_NO_PARALLEL);
    return false;
}

void CExpertDrillHorizontal::AdjustToEdge(CMacroDrillHorizontal& m, double lx, double ly)
{
    using K = CMacroDrillHorizontal;
    const CPrecision& precision = connection_.JoinPrecision();
    double px = 0, py = 0;
    CPoint2D v;
    if (!m.ReadNumber(K::kXA, connection_, px) || !m.ReadNumber(K::kYA, connection_, py)
        || !m.DrillVector(connection_, v))
        return;
    const CPoint2D e(px + v.x, py + v.y);
    auto setStart = [&](double x, double y) {
        m.Put(K::kXA, x, CParaValue::kMarkX, connection_);
        m.Put(K::kYA, y, CParaValue::kMarkY, connection_);
    };
    // Holes along X (then along Y): one drawn up to an edge, or across it, is drilled from that edge.
    for (int axis = 0; axis < 2; ++axis) {
        const double va = axis == 0 ? v.x : v.y, vo = axis == 0 ? v.y : v.x;
        const double pa = axis == 0 ? px : py, po = axis == 0 ? py : px;
        const double ea = axis == 0 ? e.x : e.y;
        const double la = axis == 0 ? lx : ly, lo = axis == 0 ? ly : lx;
        if (!precision.isEqual(vo, 0.0))
            continue;
        auto start = [&](double a, double o) { axis == 0 ? setStart(a, o) : setStart(o, a); };
        if (precision.isEqual(ea, 0.0) || precision.isEqual(ea, la)) {
            setStart(e.x, e.y);
            m.step = m.step * -1.0;
            return;
        }
        if (po >= 0.0 && po <= lo) {
            if (std::fabs(la - pa) < std::fabs(va) && va > 0) {
                start(la, po);
                m.Put(K::kTI, std::fabs(la - pa), 0, connection_);
                m.step = m.step * -1.0;
                return;
            }
            if (std::fabs(pa) < std::fabs(va) && va < 0) {
                start(0.0, po);
                m.Put(K::kTI, std::fabs(pa), 0, connection_);
                m.step = m.step * -1.0;
                return;
            }
        }
    }
    // A hole drawn lying along an edge (its side on the edge): drilled into that edge instead.
    double du = 0.0;
    if (!m.ReadNumber(K::kDU, connection_, du))
        return;
    const double r = du / 2.0;
    auto alongX = [&](double a) {
        m.Put(K::kDU, std::fabs(v.x), 0, connection_);
        m.Put(K::kTI, std::fabs(a), 0, connection_);
        setStart(px + v.x / 2.0, py - a / 2.0);
        m.step = CPoint2D(a, 0.0);
    };
    auto alongY = [&](double a) {
        m.Put(K::kDU, std::fabs(v.y), 0, connection_);
        m.Put(K::kTI, std::fabs(a), 0, connection_);
        setStart(px - a / 2.0, py + v.y / 2.0);
        m.step = CPoint2D(0.0, -a);
    };
    if (v.x != 0.0 && precision.isEqual(v.y, 0.0)) {
        if (precision.isEqual(py, ly - r))
            alongX(-du);
        else if (precision.isEqual(py, r))
            alongX(du);
    } else if (v.y != 0.0 && precision.isEqual(v.x, 0.0)) {
        if (precision.isEqual(px, lx - r))
            alongY(-du);
        else if (precision.isEqual(px, r))
            alongY(du);
    }
}

namespace {

// Holes that may share a row: equal macro number, priority, ZA, DU, TI
// (pooled records) and direction code. Holes of different groups never
// join, so each group is grouped on its own, in list order.
using GroupKey =
    std::tuple<std::int32_t, std::int32_t, const CParaValue*, const CParaValue*, const CParaValue*, std::int32_t>;
using CellKey = std::pair<std::int64_t, std::int64_t>;

struct IndexedHole {
    CMacroDrillHorizontal* macro;
    std::size_t group = 0;
    enum Kind { kPlaced, kLoose, kAlone } kind = kAlone;
    bool alive = true;
    double x = 0.0, y = 0.0, angle = 0.0;
    CellKey cell{0, 0};
};

// The cells of one group. A row's next hole lies at right angles to the
// drilling direction within the join tolerance taken as an angle; so two
// holes of a row lie across that direction at most |d|·sin t apart, |d|
// being at most the span of the group's holes. Cells of that width (in X
// for rows along Y, in Y for rows along X, across the direction for free
// directions, per angle cell) put every possible partner into the hole's
// own or a neighbouring cell, however near a hole lies to a cell border.
struct HoleGroup {
    std::int32_t code = 0;
    std::vector<std::size_t> members; // the holes (their places in the list), in list order
    std::vector<std::size_t> loose; // those without a usable position
    double width = HUGE_VAL; // cell width across the row
    std::int64_t angleCells = 1; // free directions: cells of the circle
    double angleWidth = TwoPi();
    std::map<CellKey, std::vector<std::size_t>> cells; // places in the list, ascending

    bool Free() const { return code < CMacroDrillHorizontal::kXP || code > CMacroDrillHorizontal::kYM; }
    std::int64_t Slot(double v) const { return std::isfinite(width) ? std::int64_t(std::floor(v / width)) : 0; }
    double Reference(std::int64_t angleCell) const { return (double(angleCell) + 0.5) * angleWidth; }
    double Across(const IndexedHole& h, std::int64_t angleCell) const
    {
        const double r = Reference(angleCell);
        return h.x * std::cos(r) + h.y * std::sin(r);
    }
    void Place(IndexedHole& h) const
    {
        if (code == CMacroDrillHorizontal::kXP || code == CMacroDrillHorizontal::kXM)
            h.cell = {Slot(h.x), 0};
        else if (!Free())
            h.cell = {Slot(h.y), 0};
        else {
            const std::int64_t a =
                angleCells == 1 ? 0 : std::min<std::int64_t>(angleCells - 1, std::int64_t(h.angle / angleWidth));
            h.cell = {a, Slot(Across(h, a))};
        }
    }
    // The cells that can hold a partner of the hole.
    void Neighbourhood(const IndexedHole& h, std::vector<const std::vector<std::size_t>*>& out) const
    {
        out.clear();
        auto take = [&](CellKey k) {
            auto it = cells.find(k);
            if (it != cells.end() && std::find(out.begin(), out.end(), &it->second) == out.end())
                out.push_back(&it->second);
        };
        if (!Free()) {
            for (std::int64_t d = -1; d <= 1; ++d)
                take({h.cell.first + d, 0});
            return;
        }
        for (std::int64_t d = -1; d <= 1; ++d) {
            const std::int64_t a = ((h.cell.first + d) % angleCells + angleCells) % angleCells;
            const std::int64_t s = Slot(Across(h, a));
            for (std::int64_t e = -1; e <= 1; ++e)
                take({a, s + e});
        }
    }
};

} // namespace

void CExpertDrillHorizontal::GroupRowsIndexed()
{
    using K = CMacroDrillHorizontal;
    const double t = connection_.JoinPrecision().getTolerance();
    std::vector<IndexedHole> holes;
    std::map<GroupKey, std::size_t> groupOf;
    std::vector<HoleGroup> groups;
    for (CListNode* n = rows_.getHead(); n; n = n->getNext()) {
        IndexedHole h{Hole(n)};
        K& m = *h.macro;
        const GroupKey key{m.Number(),      m.Priority(),    m.Value(K::kZA),
                           m.Value(K::kDU), m.Value(K::kTI), m.DirectionCode(connection_)};
        auto [it, added] = groupOf.try_emplace(key, groups.size());
        if (added) {
            groups.emplace_back();
            groups.back().code = std::get<5>(key);
        }
        HoleGroup& g = groups[it->second];
        // DeltaTo reads the positions as numbers (or as one pooled record);
        // free directions need the direction angle too.
        const CParaValue* xa = m.Value(K::kXA);
        const CParaValue* ya = m.Value(K::kYA);
        const bool position =
            xa && ya && xa->AsDouble(h.x) && ya->AsDouble(h.y) && std::isfinite(h.x) && std::isfinite(h.y);
        bool angle = true;
        if (g.Free()) {
            angle = m.DirectionAngle(connection_, h.angle) && std::isfinite(h.angle);
            if (angle)
                h.angle = CAngle(h.angle).Value();
        }
        h.kind = !angle ? IndexedHole::kAlone : position ? IndexedHole::kPlaced : IndexedHole::kLoose;
        h.group = it->second;
        if (h.kind == IndexedHole::kLoose)
            g.loose.push_back(holes.size());
        g.members.push_back(holes.size());
        holes.push_back(h);
    }

    for (HoleGroup& g : groups) {
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
        for (std::size_t i : g.members)
            if (holes[i].kind == IndexedHole::kPlaced) {
                x0 = std::min(x0, holes[i].x);
                x1 = std::max(x1, holes[i].x);
                y0 = std::min(y0, holes[i].y);
                y1 = std::max(y1, holes[i].y);
            }
        if (x0 > x1)
            continue; // nothing to index
        const double span = std::hypot(x1 - x0, y1 - y0);
        const double magnitude = 1.0 + std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
        const double slack = 1e-9 * magnitude;
        if (g.Free() && t < 0.5) {
            g.angleCells = std::int64_t(TwoPi() / (t * (1.0 + 1e-9) + 1e-15));
            if (g.angleCells < 4)
                g.angleCells = 1;
            g.angleWidth = TwoPi() / double(g.angleCells);
        }
        // Rows along Y (or X) may stray sideways by |d|·sin t; free rows also
        // by the distance of the cell's reference angle from the hole's.
        double reach = 0.0;
        if (!g.Free())
            reach = t < 1.5 ? span * std::sin(t) : HUGE_VAL;
        else
            reach = g.angleCells > 1 ? span * (std::sin(t) + 1.5 * g.angleWidth) : HUGE_VAL;
        g.width = std::isfinite(reach) && reach < 1e300 ? reach * (1.0 + 1e-9) + slack : HUGE_VAL;
        if (std::isfinite(g.width) && g.width * 1e12 < magnitude)
            g.width = magnitude * 1e-12;
        for (std::size_t p : g.members) {
            IndexedHole& h = holes[p];
            if (h.kind != IndexedHole::kPlaced)
                continue;
            g.Place(h);
            g.cells[h.cell].push_back(p);
        }
    }

    // The sweep of GroupRows: each head in list order visits the later holes
    // that can join it (those of its group in its neighbourhood and the
    // group's loose ones) in list order; every other hole would answer 0.
    std::vector<const std::vector<std::size_t>*> sources;
    std::vector<std::size_t> at;
    auto gather = [&](std::size_t head) {
        sources.clear();
        const IndexedHole& h = holes[head];
        const HoleGroup& g = groups[h.group];
        if (h.kind == IndexedHole::kLoose)
            sources.push_back(&g.members);
        else if (h.kind == IndexedHole::kPlaced) {
            g.Neighbourhood(h, sources);
            if (!g.loose.empty())
                sources.push_back(&g.loose);
        }
        at.assign(sources.size(), 0);
        for (std::size_t s = 0; s < sources.size(); ++s)
            at[s] = std::size_t(std::upper_bound(sources[s]->begin(), sources[s]->end(), head) - sources[s]->begin());
    };
    std::size_t first = 0;
    while (first < holes.size()) {
        std::size_t head = first;
        gather(head);
        for (;;) {
            // The next candidate in list order from all sources.
            std::size_t best = SIZE_MAX, from = 0;
            for (std::size_t s = 0; s < sources.size(); ++s) {
                while (at[s] < sources[s]->size() && !holes[(*sources[s])[at[s]]].alive)
                    ++at[s];
                if (at[s] < sources[s]->size() && (*sources[s])[at[s]] < best) {
                    best = (*sources[s])[at[s]];
                    from = s;
                }
            }
            if (best == SIZE_MAX)
                break;
            ++at[from];
            IndexedHole& a = holes[head];
            IndexedHole& b = holes[best];
            const int r = JoinRow(*a.macro, *b.macro, true);
            if (r == 1) {
                rows_.remove(b.macro);
                add(b.macro, 1);
                b.alive = false;
            } else if (r == -1) {
                rows_.remove(a.macro);
                add(a.macro, 1);
                a.alive = false;
                head = best;
                gather(head);
            }
        }
        // The next head is the first hole of the sweep that answered 0: the
        // first one after this sweep's first head that is left and did not
        // take its row over (a row head taken over this way comes again when
        // holes left lie between).
        std::size_t next = first + 1;
        while (next < holes.size() && (!holes[next].alive || next == head))
            ++next;
        first = next;
    }
}

void CExpertDrillHorizontal::Finish()
{
    MirrorDirections(doubleRows_.getHead());
    MirrorDirections(doubleSingles_.getHead());
    MirrorDirections(rows_.getHead());
    MirrorDirections(singles_.getHead());
    JoinPairs(doubleRows_, rows_);
    JoinPairs(doubleSingles_, singles_);

    const CBoundingBox& box = connection_.Box();
    const double lx = box.Max().x - box.Min().x, ly = box.Max().y - box.Min().y;
    if (std::isfinite(lx) && std::isfinite(ly)) {
        for (CListNode* n = singles_.getHead(); n; n = n->getNext())
            AdjustToEdge(*Hole(n), lx, ly);
        for (CListNode* n = rows_.getHead(); n; n = n->getNext())
            AdjustToEdge(*Hole(n), lx, ly);
    }
    PrepareGrouping(Keys::X);
    GroupRowsIndexed();
}

void CExpertDrillHorizontal::HandFinished(CMacroList& collection)
{
    collection.Merge(rows_);
    collection.Merge(singles_);
}
