/*
 * Stores drawing entities as plain copies of their prototypes' values and answers group codes from
 * those copies. A Create method asks NewEntity for the stored object, passes a null result on, and
 * otherwise copies the fields over. After that GetValue looks a code up among the entity's own
 * fields, and codes it does not handle mostly go on to CEntityAttributes. For extents, ExtendBox
 * lets the entity's ExtendPoints fill a scratch box and then merges that into the drawing's box.
 */
#include "cad/testing/PlainDrawing.h"

#include "cad/ArcEntity.h"
#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/BoundingBox.h"
#include "cad/CircleEntity.h"
#include "cad/DimensionEntity.h"
#include "cad/EllipseEntity.h"
#include "cad/InsertEntity.h"
#include "cad/LineEntity.h"
#include "cad/PolylineEntity.h"
#include "cad/SolidEntity.h"
#include "cad/SplineEntity.h"

namespace {

// Answers one coordinate of a point whose x, y and z codes lie ten apart: with base 11, code 11
// gives x, 21 gives y and 31 gives z. On any other code it returns false and leaves the value
// untouched, so callers can chain several attempts.
bool PointValue(int code, int base, const CPoint3D& p, CAttributeValue& value)
{
    if (code == base)
        value.SetDouble(p.x);
    else if (code == base + 10)
        value.SetDouble(p.y);
    else if (code == base + 20)
        value.SetDouble(p.z);
    else
        return false;
    return true;
}

} // namespace

bool CPlainEntity::ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch)
{
    // The caller lends the scratch box, which may still hold another entity's points, so it is
    // emptied first.
    scratch.Reset();
    ExtendPoints(scratch);
    // An entity that added no points, such as a spline or a polyline without vertices, stops here
    // and leaves the drawing's box as it was.
    if (!scratch.IsValidXY())
        return false;
    return drawingBox.ExtendByBox(scratch);
}

bool CPlainCurve::GetValue(int code, CAttributeValue& value) const
{
    // The base point is tried before the kind is looked at, since codes 10, 20 and 30 mean the
    // same for all curves here.
    if (PointValue(code, 10, base, value))
        return true;
    switch (Kind()) {
    case CDxfEntity::kLine:
        return PointValue(code, 11, second, value) || CEntityAttributes::GetValue(code, value);
    case CDxfEntity::kEllipse:
        if (PointValue(code, 11, second, value))
            return true;
        // For an ellipse r holds the axis ratio, and the start and end parameters answer to 41 and
        // 42, not to 50 and 51 as an arc's angles do.
        if (code == 40) {
            value.SetDouble(r);
            return true;
        }
        if (code == 41) {
            value.SetDouble(s);
            return true;
        }
        if (code == 42) {
            value.SetDouble(e);
            return true;
        }
        break;
    default:
        if (code == 40) {
            value.SetDouble(r);
            return true;
        }
        // A circle shares this branch but has no start or end, so its 50 and 51 fall through to
        // the base class instead of reporting the zeros stored at creation.
        if (Kind() == CDxfEntity::kArc && code == 50) {
            value.SetDouble(s);
            return true;
        }
        if (Kind() == CDxfEntity::kArc && code == 51) {
            value.SetDouble(e);
            return true;
        }
        break;
    }
    return CEntityAttributes::GetValue(code, value);
}

void CPlainCurve::ExtendPoints(CBoundingBox& box) const
{
    if (Kind() == CDxfEntity::kLine) {
        box.ExtendPoint(base);
        box.ExtendPoint(second);
    } else {
        // The box is a square around the centre that ignores start and end: a quarter arc of
        // radius 2 about the origin still gives -2 to 2 both ways. An ellipse reaches as far as
        // its major axis vector is long, because r is a ratio there.
        const double reach = Kind() == CDxfEntity::kEllipse ? second.Length() : r;
        box.ExtendPoint(base - CPoint3D(reach, reach, 0));
        box.ExtendPoint(base + CPoint3D(reach, reach, 0));
    }
}

bool CPlainPolyline::GetValue(int code, CAttributeValue& value) const
{
    // Just the closed state goes into the flags, as 1 or 0; other bits are not kept.
    if (code == 70) {
        value.SetLong(closed ? 1 : 0);
        return true;
    }
    if (code == 90) {
        value.SetLong(int(vertices.size()));
        return true;
    }
    return CEntityAttributes::GetValue(code, value);
}

void CPlainPolyline::ExtendPoints(CBoundingBox& box) const
{
    for (const CBulgeVertex& v : vertices)
        box.ExtendPoint(v);
}

// Answers from the numbers copied at creation, not by counting what the curve holds.
bool CPlainSpline::GetValue(int code, CAttributeValue& value) const
{
    switch (code) {
    case 70:
        value.SetLong(int(flags));
        return true;
    case 71:
        value.SetLong(degree);
        return true;
    case 72:
        value.SetLong(knotCount);
        return true;
    case 73:
        value.SetLong(controlCount);
        return true;
    case 74:
        value.SetLong(fitCount);
        return true;
    default:
        return CEntityAttributes::GetValue(code, value);
    }
}

// The curve is not evaluated here (that is the drawing module's entity view):
// a spline does not extend this drawing's box.
void CPlainSpline::ExtendPoints(CBoundingBox&) const {}

bool CPlainInsert::GetValue(int code, CAttributeValue& value) const
{
    if (PointValue(code, 10, base, value))
        return true;
    switch (code) {
    case 2:
        // Without a named block this fails at once and does not ask the base class, unlike the
        // default case below.
        if (!block || !block->Name())
            return false;
        value.SetString(block->Name());
        return true;
    case 41:
        value.SetDouble(scale.x);
        return true;
    case 42:
        value.SetDouble(scale.y);
        return true;
    case 43:
        value.SetDouble(scale.z);
        return true;
    case 44:
        value.SetDouble(columnSpacing);
        return true;
    case 45:
        value.SetDouble(rowSpacing);
        return true;
    case 50:
        value.SetDouble(rotation);
        return true;
    case 70:
        value.SetLong(columns);
        return true;
    case 71:
        value.SetLong(rows);
        return true;
    default:
        return CEntityAttributes::GetValue(code, value);
    }
}

// Counts the insertion point alone; the block's contents, the scale and the rows and columns play
// no part.
void CPlainInsert::ExtendPoints(CBoundingBox& box) const { box.ExtendPoint(base); }

bool CPlainOther::GetValue(int code, CAttributeValue& value) const
{
    if (Kind() == CDxfEntity::kSolid) {
        // Corner i answers to 10 + i, 20 + i and 30 + i, so the last corner has 13, 23 and 33.
        // With four corners the ranges cannot overlap.
        for (int i = 0; i < 4; ++i) {
            if (PointValue(code, 10 + i, points[i], value))
                return true;
        }
    } else {
        if (PointValue(code, 10, points[0], value))
            return true;
        if (code == 1) {
            value.SetString(text.c_str());
            return true;
        }
        // A missing block or name is no failure here: the code goes on to the base class.
        if (code == 2 && block && block->Name()) {
            value.SetString(block->Name());
            return true;
        }
        if (code == 42) {
            value.SetDouble(number);
            return true;
        }
        if (code == 70) {
            value.SetLong(type);
            return true;
        }
    }
    return CEntityAttributes::GetValue(code, value);
}

void CPlainOther::ExtendPoints(CBoundingBox& box) const
{
    for (const CPoint3D& p : points)
        box.ExtendPoint(p);
}

// Texts are not stored in this drawing; the null result says that no entity was made.
CEntityAttributes* CPlainDrawing::CreateText(CTextEntity&) { return nullptr; }

CEntityAttributes* CPlainDrawing::CreateSolid(CSolidEntity& p)
{
    auto* e = NewEntity<CPlainOther>(p);
    if (!e)
        return nullptr;
    for (int i = 0; i < 4; ++i)
        e->points[i] = p.Corner(i);
    return e;
}

CEntityAttributes* CPlainDrawing::CreateDimension(CDimensionEntity& p)
{
    auto* e = NewEntity<CPlainOther>(p);
    if (!e)
        return nullptr;
    e->points[0] = p.BasePoint();
    e->points[1] = p.DefinitionPoint();
    e->points[2] = p.TextMiddle();
    e->number = p.Measurement();
    e->type = p.DimensionType();
    e->block = p.Block();
    // The text may be null, and a std::string must not be assigned from a null pointer. The stored
    // text then stays empty, and code 1 answers an empty string.
    if (p.Text())
        e->text = p.Text();
    return e;
}

CEntityAttributes* CPlainDrawing::CreateSpline(CSplineEntity& p)
{
    auto* e = NewEntity<CPlainSpline>(p);
    if (!e)
        return nullptr;
    // The curve is handed over only after the null check, so a failed creation does not reach the
    // transfer.
    p.Curve().TransferTo(e->curve);
    e->degree = p.Degree();
    e->controlCount = p.ControlPointCount();
    e->knotCount = p.KnotCount();
    e->fitCount = p.FitPointCount();
    e->controlRead = p.ControlPointsRead();
    e->flags = p.Flags();
    return e;
}

CEntityAttributes* CPlainDrawing::CreateLine(CLineEntity& p)
{
    return NewEntity<CPlainCurve>(p, p.BasePoint(), p.EndPoint(), 0, 0, 0);
}

CEntityAttributes* CPlainDrawing::CreatePolyline(CPolylineEntity& p)
{
    auto* e = NewEntity<CPlainPolyline>(p);
    if (!e)
        return nullptr;
    e->vertices.assign(p.Vertices().begin(), p.Vertices().end()); // exactly sized
    e->closed = p.IsClosed();
    e->lightWeight = p.IsLightWeight();
    e->elevation = p.Elevation();
    return e;
}

CEntityAttributes* CPlainDrawing::CreateInsert(CInsertEntity& p)
{
    auto* e = NewEntity<CPlainInsert>(p);
    if (!e)
        return nullptr;
    // The block is held by pointer and not owned. It must outlive the insert, since a later
    // request for code 2 reads its name.
    e->block = p.Block();
    e->base = p.BasePoint();
    e->scale = p.Scale();
    e->rotation = p.Rotation();
    e->columnSpacing = p.ColumnSpacing();
    e->rowSpacing = p.RowSpacing();
    e->rows = p.RowCount();
    e->columns = p.ColumnCount();
    return e;
}

CEntityAttributes* CPlainDrawing::CreateEllipse(CEllipseEntity& p)
{
    return NewEntity<CPlainCurve>(p, p.BasePoint(), p.MajorAxis(), p.Ratio(), p.StartParameter(), p.EndParameter());
}

CEntityAttributes* CPlainDrawing::CreateCircle(CCircleEntity& p)
{
    // The second point and both angles are fillers: neither GetValue nor ExtendPoints reads them
    // for a circle.
    return NewEntity<CPlainCurve>(p, p.BasePoint(), CPoint3D(), p.Radius(), 0, 0);
}

CEntityAttributes* CPlainDrawing::CreateArc(CArcEntity& p)
{
    return NewEntity<CPlainCurve>(p, p.BasePoint(), CPoint3D(), p.Radius(), p.StartAngle(), p.EndAngle());
}
