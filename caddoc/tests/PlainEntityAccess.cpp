/*
 * Plugs free functions into the CEntityAccess table, so a walk steps through stored entities and
 * asks each for values, hit points, layer flags and extents. The functions share one static map:
 * entering a block stores the enclosing parent and placement there, and leaving it puts them back
 * into the walk state. Layer flags follow the same map up the chain of parents, so they must be
 * read before the block is left. The map is shared by the whole process, with no locking.
 */
#include "caddoc/tests/PlainEntityAccess.h"

#include "cad/Block.h"
#include "cad/Layer.h"
#include "cad/testing/PlainDrawing.h"

#include <cmath>
#include <map>

namespace mox::caddoc::testing {

namespace {

// Degrees per radian: dividing by it turns a stored rotation of 90 into about 1.5708.
constexpr double kDegree = 57.29577951307999939;

// Parent and placement saved by each insert while its block is walked.
std::map<CEntityAttributes*, std::pair<CEntityAttributes*, CCoordSystem>>& saved()
{
    static std::map<CEntityAttributes*, std::pair<CEntityAttributes*, CCoordSystem>> m;
    return m;
}

CPoint3D place(const CPoint3D& p, const CCoordSystem* system) { return system ? system->ToWorld(p) : p; }

// Flattens the points into x, y, z triples, so two points give six doubles. The constant true lets
// a case answer and return in one statement.
bool points(mox::com::Variant* r, std::initializer_list<CPoint3D> pts)
{
    std::vector<double> v;
    for (const auto& p : pts)
        v.insert(v.end(), {p.x, p.y, p.z});
    *r = mox::com::Variant(std::move(v));
    return true;
}

CEntityAttributes* next(CEntityAttributes& e, CWalkState& state)
{
    auto* insert = dynamic_cast<CPlainInsert*>(&e);
    // An insert with no block or an empty one is stepped over like a plain entity, so nothing is
    // saved for it.
    if (insert && insert->block && insert->block->Entities().getHead()) {
        saved()[&e] = {state.parent, state.coordSystem};
        state.parent = &e;
        const CPoint3D b = insert->block->BasePoint();
        const double r = insert->rotation / kDegree;
        const double bx = b.x * insert->scale.x, by = b.y * insert->scale.y;
        CCoordSystem& cs = state.coordSystem;
        // The block's base point must land on the insertion point, so its scaled and rotated
        // offset is subtracted first. With insertion (10,0), block base (1,0), scale 2 and
        // rotation 90, the offset is (0,2) and the origin becomes (10,-2). The offset already
        // holds scale and rotation, hence the move comes before both.
        cs.MoveOrigin(CPoint3D{insert->base.x - (bx * std::cos(r) - by * std::sin(r)),
                               insert->base.y - (bx * std::sin(r) + by * std::cos(r)),
                               insert->base.z - b.z * insert->scale.z});
        cs.Scale(insert->scale);
        cs.RotateZ(r);
        return static_cast<CEntityAttributes*>(insert->block->Entities().getHead());
    }
    return static_cast<CEntityAttributes*>(e.getNext());
}

void leaveBlock(CEntityAttributes& parent, CWalkState& state)
{
    auto it = saved().find(&parent);
    // A parent with no saved entry ends the chain; the coordinate system is then left as it is.
    if (it == saved().end()) {
        state.parent = nullptr;
        return;
    }
    state.parent = it->second.first;
    state.coordSystem = it->second.second;
    saved().erase(it);
}

// Returns false for an unsupported id or entity and leaves the result untouched. A null system
// yields the entity's own coordinates.
bool getValue(CEntityAttributes& e, mox::com::Variant* r, short id, const CCoordSystem* system)
{
    if (id == 8) {
        *r = mox::com::Variant(std::string(e.Layer() && e.Layer()->Name() ? e.Layer()->Name() : ""));
        return true;
    }
    auto* c = dynamic_cast<CPlainCurve*>(&e);
    if (!c)
        return false;
    if (e.Kind() == 3) { // LINE
        CPoint3D a = place(c->base, system), b = place(c->second, system);
        switch (id) {
        case 10001:
            return points(r, {a});
        case 10002:
            return points(r, {(a + b) * 0.5});
        case 10003:
            return points(r, {b});
        case 10008:
            *r = mox::com::Variant::boolValue(0);
            return true;
        case 10011:
            return points(r, {a, b});
        // Measured between placed ends, so the scale of enclosing inserts counts.
        case 10013:
            *r = mox::com::Variant(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z));
            return true;
        case 10015:
            *r = mox::com::Variant(std::vector<double>{0, 0, 1, a.x, a.y, a.z, 0, b.x, b.y, b.z});
            return true;
        case 10018:
            *r = mox::com::Variant(std::vector<double>{0, 0, 1, b.x, b.y, b.z, 0, a.x, a.y, a.z});
            return true;
        default:
            return false;
        }
    }
    if (e.Kind() == 0) { // CIRCLE
        switch (id) {
        case 10002:
            return points(r, {place(c->base, system)});
        // A circle starts and ends at one point, a radius along its own x axis, placed afterwards
        // so that it turns with the insert.
        case 10001:
        case 10003:
            return points(r, {place(c->base + CPoint3D{c->r, 0, 0}, system)});
        case 40:
            *r = mox::com::Variant(c->r);
            return true;
        // Unlike 40, this radius follows the placement: a stored 5 under a plane scale of 2 gives
        // 10.
        case -40:
            *r = mox::com::Variant(c->r * (system ? system->PlaneScale() : 1.0));
            return true;
        case 10008:
            *r = mox::com::Variant::boolValue(1);
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Returns the value id of the point hit, or 0. A null tolerance demands exact equality.
long characteristicPoint(CEntityAttributes& e, const CPoint3D& p, const CWalkState& state, double* tolerance)
{
    auto* c = dynamic_cast<CPlainCurve*>(&e);
    if (!c)
        return 0;
    double t = tolerance ? *tolerance : 0.0;
    auto near = [&](const CPoint3D& q) {
        CPoint3D w = state.coordSystem.ToWorld(q);
        // Compared per axis, not by distance: at tolerance 1 an offset of (0.9,0.9) still matches.
        return std::fabs(w.x - p.x) <= t && std::fabs(w.y - p.y) <= t && std::fabs(w.z - p.z) <= t;
    };
    if (e.Kind() == 0)
        return near(c->base) ? 10002 : near(c->base + CPoint3D{c->r, 0, 0}) ? 10001 : 0;
    // Ends are tried before the midpoint, so a zero-length line reports 10001.
    if (near(c->base))
        return 10001;
    if (near(c->second))
        return 10003;
    return near((c->base + c->second) * 0.5) ? 10002 : 0;
}

std::uint32_t pathStatus(CEntityAttributes& e, const CWalkState& state, std::uint32_t mask)
{
    std::uint32_t flags = e.LayerFlags(mask);
    // The count check keeps operator[] from adding an empty entry for an unknown parent.
    for (CEntityAttributes* p = state.parent; p; p = saved().count(p) ? saved()[p].first : nullptr)
        flags |= p->LayerFlags(mask);
    return flags;
}

void extendBox(CEntityAttributes& e, CBoundingBox& box, const CCoordSystem& system)
{
    if (auto* c = dynamic_cast<CPlainCurve*>(&e)) {
        box.ExtendPoint(system.ToWorld(c->base - CPoint3D{c->r, c->r, 0}));
        // A circle gives opposite corners of its square: centre (3,4) and radius 2 give (1,2) and
        // (5,6) before placement.
        box.ExtendPoint(system.ToWorld(e.Kind() == 3 ? c->second : c->base + CPoint3D{c->r, c->r, 0}));
    }
}

} // namespace

ScopedPlainEntityAccess::ScopedPlainEntityAccess()
{
    CEntityAccess access;
    access.makeDrawing = []() -> std::unique_ptr<CDrawing> { return std::make_unique<CPlainDrawing>(); };
    access.next = next;
    access.leaveBlock = leaveBlock;
    access.getValue = getValue;
    access.characteristicPoint = characteristicPoint;
    access.pathStatus = pathStatus;
    access.extendBox = extendBox;
    // Keeps the replaced table for the destructor, so nested scopes must end in reverse order.
    previous_ = setEntityAccess(access);
}

ScopedPlainEntityAccess::~ScopedPlainEntityAccess()
{
    setEntityAccess(previous_);
    // A walk stopped inside a block leaves entries keyed by raw entity pointers, which must not
    // outlive the scope.
    saved().clear();
}

} // namespace mox::caddoc::testing
