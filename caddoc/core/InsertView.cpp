#include "caddoc/core/InsertView.h"

#include "cad/Angle.h"
#include "cad/Block.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/ExtrusionPool.h"
#include "cad/InsertEntity.h"
#include "cad/Layer.h"
#include "caddoc/core/PickContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kDegreesPerRadian = 57.29577951307999939;

class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

CInsertView::CInsertView(CInsertEntity& p)
    : CEntityView(p), insertion(p.BasePoint()), block(p.Block()), scale(p.Scale()), columnSpacing(p.ColumnSpacing()),
      rowSpacing(p.RowSpacing()), rotation(p.Rotation()), rows(p.RowCount()), columns(p.ColumnCount())
{}

bool CInsertView::HasEntities() const { return block && block->Entities().getHead(); }

bool CInsertView::MayHoldSelected() const
{
    for (CListNode* n = block->Entities().getHead(); n; n = n->getNext()) {
        const CEntityView* e = From(n);
        if (e->State().IsSelected() || e->Kind() == CDxfEntity::kInsert)
            return true;
    }
    return false;
}

int CInsertView::LeftOutReason(const CCoordSystem&)
{
    return !block || !block->IsDefined() || block->IsExternal() ? -1 : 0;
}

bool CInsertView::Tilted() const
{
    const CExtrusionEntry* e = Extrusion();
    if (!e)
        return false;
    const CPoint3D& n = e->Direction();
    return !(std::hypot(n.x, n.y) <= 1e-6 * n.Length());
}

bool CInsertView::Mirrored() const
{
    const CExtrusionEntry* e = Extrusion();
    return e && std::fabs(e->Direction().x) < 1e-9 && std::fabs(e->Direction().y) < 1e-9 && e->Direction().z < 0;
}

int CInsertView::CopyCount() const
{
    // The reader refuses more copies than a block may place; only an empty
    // block's count could pass the largest int, and no walk goes into it.
    const std::int64_t c = columns > 1 ? columns : 1;
    const std::int64_t r = rows > 1 ? rows : 1;
    return int(std::min<std::int64_t>(c * r, std::numeric_limits<int>::max()));
}

bool CInsertView::Enters() const
{
    if (!HasEntities())
        return false;
    const CBlock* owner = Block();
    return !owner || owner->CycleGroup() == 0 || owner->CycleGroup() != block->CycleGroup();
}

void CInsertView::Compose(CCoordSystem& system, int cell) const
{
    system.ClearOcs();
    double angle = rotation / kDegreesPerRadian;
    CPoint3D s = scale;
    CPoint3D at = insertion;
    if (cell > 0) {
        // A MINSERT copy: its column and row spacing, turned with the insert,
        // in the insert's own plane.
        const int c = columns > 1 ? columns : 1;
        CPoint2D offset((cell % c) * columnSpacing, (cell / c) * rowSpacing);
        offset.Rotate(angle);
        at.x += offset.x;
        at.y += offset.y;
    }
    if (Mirrored()) {
        // The object coordinate system of (0, 0, -1) turns x and z: it mirrors
        // the insertion point, the scales and the sense of the rotation.
        at.x = -at.x;
        at.z = -at.z;
        s.x = -s.x;
        s.z = -s.z;
        angle = -angle;
    }
    const CPoint3D base = block ? block->BasePoint() : CPoint3D();
    CPoint2D scaledBase(base.x * s.x, base.y * s.y);
    scaledBase.Rotate(angle);
    system.MoveOrigin(CPoint3D(at.x - scaledBase.x, at.y - scaledBase.y, at.z - base.z * s.z));
    // One linear map for all the levels: a block turned inside a stretched
    // one comes out skewed, as drawn.
    system.TurnAndScale(angle, s);
}

bool CInsertView::ExtendCopy(CBoundingBox* box, const CCoordSystem* system)
{
    CCoordSystem placed = system ? *system : CCoordSystem();
    Compose(placed);
    bool any = false;
    for (CListNode* n = block->Entities().getHead(); n; n = n->getNext())
        any |= From(n)->ExtendBox(box, &placed);
    return any;
}

bool CInsertView::ExtendBox(CBoundingBox* box, const CCoordSystem* system)
{
    if (!Enters() || busy_)
        return false;
    BusyScope scope(busy_);
    const int copies = CopyCount();
    if (copies == 1)
        return ExtendCopy(box, system);
    // The copies of a MINSERT differ from the first by a shift alone: their
    // box is the first copy's, stretched by the shifts of the grid's corners
    // (a shift grows linearly with column and row), whatever their number.
    CBoundingBox first;
    if (!ExtendCopy(&first, system))
        return false;
    const int c = columns > 1 ? columns : 1;
    const int corners[4] = {0, c - 1, copies - c, copies - 1};
    CCoordSystem origin = system ? *system : CCoordSystem();
    Compose(origin);
    CPoint3D low, high;
    for (int i = 0; i < 4; ++i) {
        CCoordSystem placed = system ? *system : CCoordSystem();
        Compose(placed, corners[i]);
        const CPoint3D shift(placed.Origin().x - origin.Origin().x, placed.Origin().y - origin.Origin().y,
                             placed.Origin().z - origin.Origin().z);
        low = i == 0 ? shift : CPoint3D(std::min(low.x, shift.x), std::min(low.y, shift.y), std::min(low.z, shift.z));
        high =
            i == 0 ? shift : CPoint3D(std::max(high.x, shift.x), std::max(high.y, shift.y), std::max(high.z, shift.z));
    }
    if (first.IsValidX()) {
        box->ExtendX(first.Min().x + low.x);
        box->ExtendX(first.Max().x + high.x);
    }
    if (first.IsValidY()) {
        box->ExtendY(first.Min().y + low.y);
        box->ExtendY(first.Max().y + high.y);
    }
    if (first.IsValidZ()) {
        box->ExtendZ(first.Min().z + low.z);
        box->ExtendZ(first.Max().z + high.z);
    }
    return true;
}

void CInsertView::Draw(CCadRenderer& renderer)
{
    renderer.DrawMarker(insertion, 3, 3);
    if (!Enters() || busy_)
        return;
    BusyScope scope(busy_);
    CEntityView* previous = renderer.SetCurrentInsert(this);
    const CCoordSystem saved = renderer.System();
    Compose(renderer.System());
    DrawBlockEntities(renderer, block);
    renderer.System() = saved;
    renderer.SetCurrentInsert(previous);
}

// Hitting an insert selects the hit entities of its block, not the insert.
bool CInsertView::HitTest(const CPickContext& pick)
{
    if (!Enters() || busy_)
        return false;
    BusyScope scope(busy_);
    const CCoordSystem saved = pick.renderer.System();
    Compose(pick.renderer.System());
    bool any = false;
    for (CListNode* n = block->Entities().getHead(); n; n = n->getNext())
        any |= From(n)->SelectIfHit(pick);
    pick.renderer.System() = saved;
    return any;
}

CEntityView* CInsertView::Next(CWalkState& state)
{
    // An insert that closes a cycle of blocks is passed over like an empty
    // one: no insert is then met again on its own path.
    if (!Enters() || (state.selectedOnly && !MayHoldSelected()))
        return From(getNext());
    state.frames.push_back(mox::caddoc::CWalkFrame{this, state.coordSystem, 0});
    state.parent = this;
    Compose(state.coordSystem);
    return From(block->Entities().getHead());
}

namespace {

// The frame of the walk that entered insert: the innermost one, or null when
// the walk is not inside that insert's block.
mox::caddoc::CWalkFrame* FrameOf(mox::caddoc::CWalkState& state, const CEntityAttributes* insert)
{
    return !state.frames.empty() && state.frames.back().insert == insert ? &state.frames.back() : nullptr;
}

} // namespace

CEntityView* CInsertView::NextCopy(CWalkState& state)
{
    mox::caddoc::CWalkFrame* frame = FrameOf(state, this);
    if (!frame || !Enters() || frame->cell + 1 >= CopyCount())
        return nullptr;
    ++frame->cell;
    state.coordSystem = frame->outer;
    Compose(state.coordSystem, frame->cell);
    return From(block->Entities().getHead());
}

void CInsertView::LeaveBlock(CWalkState& state)
{
    mox::caddoc::CWalkFrame* frame = FrameOf(state, this);
    if (!frame) {
        state.parent = nullptr;
        return;
    }
    state.coordSystem = frame->outer;
    state.frames.pop_back();
    state.parent = state.frames.empty() ? nullptr : state.frames.back().insert;
}

std::uint32_t CEntityView::PathStatus(const CWalkState& state, std::uint32_t mask) const
{
    std::uint32_t flags = LayerFlags(mask);
    for (const mox::caddoc::CWalkFrame& frame : state.frames)
        flags |= frame.insert->LayerFlags(mask);
    return flags;
}

int CInsertView::CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance)
{
    if (!Near(insertion, point, system, tolerance))
        return 0;
    return RuleValue::kStartPoint;
}

CEntityView::Answer CInsertView::WorldValue(Variant& r, short id, const CCoordSystem& s)
{
    bool ok;
    switch (id) {
    case RuleValue::kStartPoint:
        ok = PutPoint(r, &s, insertion);
        break;
    case -10:
        ok = PutCoordinate(r, &s, insertion, 0);
        break;
    case -20:
        ok = PutCoordinate(r, &s, insertion, 1);
        break;
    case -30:
        ok = PutCoordinate(r, &s, insertion, 2);
        break;
    case -41:
        ok = PutNumber(r, scale.x * s.ScaleX());
        break;
    case -42:
        ok = PutNumber(r, scale.y * s.ScaleY());
        break;
    case -43:
        ok = PutNumber(r, scale.z * s.ScaleZ());
        break;
    case -50: {
        // The rotation in the system: the direction angle, in degrees, of the
        // insert's turned X axis once placed.
        const double a = rotation / kDegreesPerRadian;
        const CPoint3D d = s.DirToWorld(CPoint3D(std::cos(a), std::sin(a), 0.0));
        ok = PutNumber(r, CPoint2D(d).Angle() * kDegreesPerRadian);
        break;
    }
    default:
        return kNotHandled;
    }
    return ok ? kDelivered : kNothing;
}

CEntityView::Answer CInsertView::RawValue(Variant& r, short id)
{
    bool ok;
    switch (std::abs(id)) {
    case 2:
        if (!block || !block->Name())
            return kNothing;
        ok = PutText(r, block->Name());
        break;
    case 10:
        ok = PutNumber(r, insertion.x);
        break;
    case 20:
        ok = PutNumber(r, insertion.y);
        break;
    case 30:
        ok = PutNumber(r, insertion.z);
        break;
    case 41:
        ok = PutNumber(r, scale.x);
        break;
    case 42:
        ok = PutNumber(r, scale.y);
        break;
    case 43:
        ok = PutNumber(r, scale.z);
        break;
    case 50:
        ok = PutNumber(r, rotation);
        break;
    case RuleValue::kBlockBox: {
        CBoundingBox box;
        if (block) {
            CCoordSystem scaled;
            scaled.SetScale(scale);
            for (CListNode* n = block->Entities().getHead(); n; n = n->getNext())
                From(n)->ExtendBox(&box, &scaled);
        }
        ok = PutBox(r, box);
        break;
    }
    default:
        return kNotHandled;
    }
    return ok ? kDelivered : kNothing;
}
