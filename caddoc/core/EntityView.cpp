/*
 * Answers value requests, places entities for drawing and picking, and writes information lines,
 * as the common ground of the concrete entity views. A request with a system goes to WorldValue
 * and, if not handled there, to CommonValue; without a system, or without an answer so far,
 * RawValue and then CommonValue are asked for untransformed values. Drawing runs from DrawNormal
 * or DrawMarked through DrawPlaced to the view's own Draw. Placed is the step they share: it joins
 * the caller's system with the entity's extrusion, and whoever puts the outcome into the renderer
 * restores the old system afterwards.
 */
#include "caddoc/core/EntityView.h"

#include "cad/AppName.h"
#include "cad/Arc.h"
#include "cad/AttribRecord.h"
#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/DxfEntity.h"
#include "cad/EedGroup.h"
#include "cad/ExtrusionPool.h"
#include "cad/Layer.h"
#include "cad/TokenMatcher.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/PickContext.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool CEntityView::ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch)
{
    // The scratch box is emptied first, so it holds this entity alone; one without a valid X and Y
    // extent never reaches the drawing's box.
    scratch.Reset();
    if (!ExtendBox(&scratch, nullptr) || !scratch.IsValidXY())
        return false;
    return drawingBox.ExtendByBox(scratch);
}

// The default has no block to descend into: the walk state stays as it is and the list successor
// follows.
CEntityView* CEntityView::Next(CWalkState&) { return From(getNext()); }

CCoordSystem CEntityView::Placed(const CCoordSystem* system) const
{
    CCoordSystem placed = system ? *system : CCoordSystem();
    // The copy may bring along an object coordinate system from the caller. It is replaced by the
    // entity's own or cleared, since otherwise an entity that uses none would be turned by a
    // foreign extrusion.
    if (UsesOcs())
        CExtrusionPool::SetupOcs(placed, Extrusion());
    else
        placed.ClearOcs();
    return placed;
}

namespace {
// Compares representations, not values: 0.0 and -0.0 differ, and a NaN equals a NaN with the same
// bits.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SameBits(const CPoint3D& a, const CPoint3D& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
} // namespace

const CCoordSystem& CEntityView::OwnPlacement()
{
    static const CCoordSystem own = [] {
        CCoordSystem system;
        system.ClearOcs();
        return system;
    }();
    return own;
}

// Demands an exact match in every part. A placement with an X scale of 1.0000000001, or with a
// -0.0 in an axis, already counts as a different one.
bool CEntityView::IsOwnPlacement(const CCoordSystem& s)
{
    const CCoordSystem& own = OwnPlacement();
    return !s.HasOcs() && SameBits(s.Origin(), own.Origin()) && SameBits(s.AxisX(), own.AxisX())
           && SameBits(s.AxisY(), own.AxisY()) && SameBits(s.AxisZ(), own.AxisZ()) && SameBits(s.ScaleX(), own.ScaleX())
           && SameBits(s.ScaleY(), own.ScaleY()) && SameBits(s.ScaleZ(), own.ScaleZ());
}

int CEntityView::TiltedPlaneReason(const CCoordSystem& system) const
{
    return TiltedPlaneReason(system, UsesOcs() ? Extrusion() : nullptr);
}

int CEntityView::TiltedPlaneReason(const CCoordSystem& system, const CExtrusionEntry* extrusion)
{
    // A tilt below a microradian moves no point of the projection measurably
    // (rounding of composed rotations is far below it).
    constexpr double kTilt = 1e-6;
    // Compared squared: a walk asks this of every curve.
    const auto steep = [](const CPoint3D& d) { return !(d.z * d.z <= kTilt * kTilt * (d.x * d.x + d.y * d.y + d.z * d.z)); };
    // Both directions of the plane have to be level. A quarter turn about X leaves X level but
    // sends Y along Z, so only the second test finds it. The limit applies to squares: a turn of
    // 0.001 gives a share of about 1e-6, far above 1e-12, and counts as tilted.
    const auto tilted = [&](const CCoordSystem& placed) {
        return steep(placed.DirToWorld(CPoint3D(1, 0, 0))) || steep(placed.DirToWorld(CPoint3D(0, 1, 0)));
    };
    // Without an object coordinate system on either side the placed system
    // is the system itself: no copy is made (a walk asks this of every curve).
    bool isTilted;
    if (!system.HasOcs() && !extrusion) {
        // Axes without a Z part (every placement that only turns about Z,
        // the drawing's own first of all) keep the plane level.
        isTilted = (system.AxisX().z != 0.0 || system.AxisY().z != 0.0) && tilted(system);
    } else {
        // The extrusion goes into a copy because the caller's system belongs to the walk. An
        // extrusion of (0, 0, -1) turns the plane over but keeps it level, so the answer is still
        // 0.
        CCoordSystem placed = system;
        CExtrusionPool::SetupOcs(placed, extrusion);
        isTilted = tilted(placed);
    }
    return isTilted ? IDS_LEFT_OUT_NOT_PLANAR : 0;
}

bool CEntityView::GetValue(Variant* resultPtr, short id, const CCoordSystem* system)
{
    if (!resultPtr)
        return false;
    Variant& result = *resultPtr;
    if (system) {
        const auto answered = [&](const CCoordSystem& placed) {
            const Answer a = WorldValue(result, id, placed);
            return a == kDelivered || (a == kNotHandled && CommonValue(result, id, &placed, system));
        };
        // Without an object coordinate system on either side the placed
        // system is the system itself: no copy is made.
        if (system->HasOcs() || (UsesOcs() && Extrusion()) ? answered(Placed(system)) : answered(*system))
            return true;
    }
    // Reached without a system, or when the placed attempt delivered nothing. A refusal by
    // RawValue is final; only kNotHandled passes the request on to CommonValue.
    const Answer a = RawValue(result, id);
    if (a != kNotHandled)
        return a == kDelivered;
    return CommonValue(result, id, nullptr, nullptr);
}

CEntityView::Answer CEntityView::WorldValue(Variant&, short, const CCoordSystem&) { return kNotHandled; }

CEntityView::Answer CEntityView::RawValue(Variant&, short) { return kNotHandled; }

bool CEntityView::NumberFromName(Variant& result, short, const char* name, const char* filter)
{
    std::int32_t n = 0;
    const bool isInteger = IntegerSelector(result, &n);
    const std::string* label = TextSelector(result);
    // The request has to say which number it wants, by position or by label. Without either the
    // result is cleared, even when there is no name to search.
    if (!isInteger && !label) {
        result.clear();
        return false;
    }
    if (!name)
        return false;
    std::string pattern = filter && *filter ? filter : "*";
    // A pattern that ends in "*" leaves the reading position where the "*"
    // stands: the numbers are counted from there ("*" counts from the start).
    if (pattern.find("\\#") == std::string::npos && pattern.back() == '*'
        && (pattern.size() < 2 || pattern[pattern.size() - 2] != '\\')) {
        // "WALL_*" becomes "WALL_*\#", while a pattern that already holds "\#" or ends in an
        // escaped "\*" stays as written.
        pattern += "\\#";
    }
    CTokenMatcher matcher;
    matcher.SetSeparator('_');
    const char* cursor = name;
    // An integer selector chooses a number by its position, a text selector by its suffix. The
    // returned kind tells how to deliver it: 1 as an integer, 2 as a double, anything else as no
    // match.
    const int kind = isInteger ? matcher.MatchNumber(&cursor, pattern.c_str(), n)
                               : matcher.MatchNumberSuffix(&cursor, pattern.c_str(), label->c_str());
    if (kind == 1)
        return PutInteger(result, matcher.Integer());
    if (kind == 2)
        return PutNumber(result, matcher.Number());
    result.clear();
    return false;
}

bool CEntityView::CommonValue(Variant& result, short id, const CCoordSystem* placed, const CCoordSystem* plain)
{
    if (placed) {
        if (id == RuleValue::kBox) {
            CBoundingBox box;
            // ExtendBox gets the caller's system, not the placed one that the other values use.
            // Its return value is not tested, so an entity that adds nothing still delivers a box.
            ExtendBox(&box, plain);
            return PutBox(result, box);
        }
        if (id == RuleValue::kCoordRecord)
            return PutCoordRecord(result, *placed);
    }
    switch (id) {
    case RuleValue::kSamplingPrecision:
        return false;
    case RuleValue::kLayerIdx:
    case RuleValue::kLayerTag:
        return NumberFromName(result, id, Layer() ? Layer()->Name() : nullptr,
                              Layer() ? Layer()->MatchedFilter() : nullptr);
    case RuleValue::kBlockIdx:
    case RuleValue::kBlockTag:
        if (!Block()) {
            // Called without a name just for its selector check, which clears the result if the
            // selector is missing; the answer is false either way.
            NumberFromName(result, id, nullptr, nullptr);
            return false;
        }
        return NumberFromName(result, id, Block()->Name(), Block()->MatchedFilter());
    case RuleValue::kBlkLayIdx:
    case RuleValue::kBlkLayTag: {
        CLayer* layer = Block() ? Block()->Layer() : nullptr;
        if (!layer) {
            NumberFromName(result, id, nullptr, nullptr);
            return false;
        }
        return NumberFromName(result, id, layer->Name(), layer->MatchedFilter());
    }
    case RuleValue::kIsContour:
        return PutFlag(result, false);
    default:
        break;
    }

    CAttributeValue value;
    int code = id;
    const std::string* text = TextSelector(result);
    std::int32_t n = 0;
    const bool isInteger = IntegerSelector(result, &n);
    if (id == RuleValue::kEedValue && text) {
        // "<code> <application>": the leading number, then digits, points
        // and blanks skipped, the rest names the application.
        const char* p = text->c_str();
        // For "1040 MYAPP" atoi gives 1040, the loops skip the digits and the blank, and p is left
        // at "MYAPP". An application that is not found is passed on as handle 0.
        code = std::atoi(p);
        while (*p == '-' || *p == '+')
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == ' ')
            ++p;
        const CAppName* app = CAppName::Find(p);
        value.SetLong(app ? std::int32_t(app->Handle()) : 0);
    } else if (id == RuleValue::kAttributeValue && text) {
        const CEntityRecord* cursor = nullptr;
        // Tags are compared exactly, and the first match answers. A matching attribute without a
        // value delivers an empty text, whereas an unknown tag returns false.
        while (NextRecord(CEntityRecord::kAttribute, cursor)) {
            const CAttribRecord* a = static_cast<const CAttribRecord*>(cursor);
            if (a->tag.IsSet() && std::strcmp(a->tag.CStr(), text->c_str()) == 0) {
                return PutText(result, a->value.IsSet() ? a->value.CStr() : "");
            }
        }
        return false;
    } else if (IsEedCode(id) && text) {
        // Here the text names the application, but the lookup below takes its handle, so the name
        // is exchanged for a number first.
        const CAppName* app = CAppName::Find(text->c_str());
        value.SetLong(app ? std::int32_t(app->Handle()) : 0);
    } else if (isInteger) {
        value.SetLong(n);
    } else if (text) {
        value.SetString(text->c_str());
    }
    // The cast selects the base class's lookup by group code, since the GetValue declared in this
    // class hides that name. The selector travels in value, which the answer then replaces.
    if (!static_cast<const CEntityAttributes&>(*this).GetValue(code, value))
        return false;
    switch (value.GetType()) {
    case CAttributeValue::kDouble:
        return PutNumber(result, value.Double());
    case CAttributeValue::kLong:
        return PutInteger(result, value.Long());
    case CAttributeValue::kText:
        return PutText(result, value.String());
    case CAttributeValue::kPoint: {
        const double* p = value.Point();
        const CPoint3D point(p[0], p[1], p[2]);
        // The extrusion is a direction, so moving it like a point would falsify it; abs covers the
        // negative form of the id as well.
        return PutPoint(result, std::abs(code) == RuleValue::kExtrusion ? nullptr : placed, point);
    }
    default:
        return false;
    }
}

int CEntityView::CharacteristicPoint(const CPoint3D&, const CCoordSystem*, double) { return 0; }

bool CEntityView::Near(const CPoint3D& candidate, const CPoint3D& point, const CCoordSystem* system,
                       double tolerance) const
{
    // The candidate is in the entity's coordinates and the point in world coordinates. Comparing
    // after the transform measures the tolerance in world units, whatever the insert's scale.
    const CCoordSystem placed = Placed(system);
    return placed.ToWorld(candidate).IsEqual(point, tolerance);
}

int CEntityView::DrawColour(const CCadRenderer& renderer) const
{
    int how = 0;
    int index = ResolveColour(&how);
    // A result of 1 hands the choice to the insert being drawn, whose own resolved colour is used.
    // Outside an insert the entity's index stands.
    if (how == 1 && renderer.CurrentInsert()) {
        int insertHow = 0;
        index = renderer.CurrentInsert()->ResolveColour(&insertHow);
    }
    return index;
}

void CEntityView::DrawPlaced(CCadRenderer& renderer)
{
    // Has to be a copy, not a reference: the next line overwrites the renderer's system, and the
    // entities that follow need the old one back.
    const CCoordSystem saved = renderer.System();
    renderer.System() = Placed(&saved);
    Draw(renderer);
    renderer.System() = saved;
}

void CEntityView::DrawNormal(CCadRenderer& renderer)
{
    if (LayerFlags(CLayer::kOff))
        return;
    renderer.SelectColour(DrawColour(renderer));
    DrawPlaced(renderer);
}

void CEntityView::DrawMarked(CCadRenderer& renderer, int pass)
{
    if (LayerFlags(CLayer::kOff))
        return;
    const bool selected = State().IsSelected();
    if (pass == 0 && !selected) {
        renderer.SelectColour(CCadRenderer::kDimmed);
        DrawPlaced(renderer);
    } else if (pass == 1 && selected) {
        renderer.SelectColour(7);
        DrawPlaced(renderer);
    }
}

void CEntityView::DrawBlockEntities(CCadRenderer& renderer, CBlock* block)
{
    if (!block)
        return;
    if (renderer.Mode() & CCadRenderer::kSelectionMarking) {
        // Each pass covers the whole block before the next begins, so the selected entities are
        // painted after the dimmed ones and lie on top of them.
        for (int pass = 0; pass < 2; ++pass) {
            for (CListNode* n = block->Entities().getHead(); n; n = n->getNext())
                From(n)->DrawMarked(renderer, pass);
        }
    } else {
        for (CListNode* n = block->Entities().getHead(); n; n = n->getNext())
            From(n)->DrawNormal(renderer);
    }
}

bool CEntityView::SelectIfHit(const CPickContext& pick)
{
    if (LayerFlags(CLayer::kFrozen))
        return false;
    const CCoordSystem saved = pick.renderer.System();
    // HitTest works in the renderer's system, so the entity is placed there just as for drawing,
    // and the old system returns whether or not it was hit.
    pick.renderer.System() = Placed(&saved);
    const bool hit = HitTest(pick);
    pick.renderer.System() = saved;
    // An insert's hit selects the entities of its block, not the insert.
    if (hit && Kind() != CDxfEntity::kInsert)
        State().SetSelected();
    return hit;
}

bool WalkArc(const CArc& arc, double precision, const std::function<bool(const CPoint3D&, const CPoint3D&)>& chord)
{
    double first, last;
    // Only inner points come from the stepped angle; the ends come from the arc itself, so
    // rounding in the sum cannot open a gap. With first 0.5, last 1.6 and step 0.5 the points at
    // 0.5, 1.0 and 1.5 give four chords. If first is not below last, the arc is a single chord. A
    // callback that returns true ends the walk.
    const double step = arc.SamplingRange(&first, &last, precision, true);
    CPoint3D from = arc.StartPoint();
    for (double a = first; a < last; a += step) {
        const CPoint3D p = arc.PointAt(a);
        if (chord(from, p))
            return true;
        from = p;
    }
    return chord(from, arc.EndPoint());
}

std::vector<std::string> CEntityView::InfoLines(unsigned flags)
{
    std::vector<std::string> lines;
    char text[512];
    if (flags & kInfoExtendedData) {
        // A null cursor starts at the first record, and NextRecord moves it on until none is left.
        // Lines longer than the buffer are cut by snprintf, not written past its end.
        const CEntityRecord* cursor = nullptr;
        while (NextRecord(CEntityRecord::kEedGroup, cursor)) {
            const CEedGroup* g = static_cast<const CEedGroup*>(cursor);
            const char* app = g->App() && g->App()->Name() ? g->App()->Name() : "";
            CAttributeValue v;
            g->GetValue(v);
            switch (v.GetType()) {
            case CAttributeValue::kText:
                std::snprintf(text, sizeof text, "%04d %s [%s]", g->Code(), v.String() ? v.String() : "", app);
                break;
            case CAttributeValue::kDouble:
                std::snprintf(text, sizeof text, "%04d %f [%s]", g->Code(), v.Double(), app);
                break;
            default:
                std::snprintf(text, sizeof text, "%04d %ld [%s]", g->Code(), long(v.Long()), app);
                break;
            }
            lines.emplace_back(text);
        }
    }
    if (flags & kInfoAttributes) {
        const CEntityRecord* cursor = nullptr;
        while (NextRecord(CEntityRecord::kAttribute, cursor)) {
            const CAttribRecord* a = static_cast<const CAttribRecord*>(cursor);
            std::snprintf(text, sizeof text, "[%s] [%s]", a->tag.IsSet() ? a->tag.CStr() : "",
                          a->value.IsSet() ? a->value.CStr() : "");
            lines.emplace_back(text);
        }
    }
    if (flags & kInfoOcs) {
        std::snprintf(text, sizeof text, "OCS X %-1.3f  Y %-1.3f  Z %-1.3f", CExtrusionPool::X(Extrusion()),
                      CExtrusionPool::Y(Extrusion()), CExtrusionPool::Z(Extrusion()));
        lines.emplace_back(text);
    }
    if (flags & kInfoPoints) {
        Variant points;
        // Passing an identity system instead of none makes GetValue apply the entity's extrusion,
        // so the points appear in world coordinates. An entity without a start and end adds no
        // lines.
        const CCoordSystem identity;
        if (GetValue(&points, RuleValue::kStartEnd, &identity) && points.doubles() && points.doubles()->size() >= 6) {
            const std::vector<double>& p = *points.doubles();
            std::snprintf(text, sizeof text, "P0 :X %f  Y %f  Z %f", p[0], p[1], p[2]);
            lines.emplace_back(text);
            std::snprintf(text, sizeof text, "P1 :X %f  Y %f  Z %f", p[3], p[4], p[5]);
            lines.emplace_back(text);
        }
    }
    return lines;
}

void CEntityView::DrawInfoLines(mox::ui::DeviceContext& dc, const mox::ui::Rect& item, unsigned flags, int* y)
{
    const int step = dc.textMetrics().height + 2;
    for (const std::string& line : InfoLines(flags)) {
        // Saved and restored for every line, so the clipping to the item ends with the line that
        // needed it. The caller's y moves on and is ready for whatever is drawn below.
        dc.save();
        dc.intersectClipRect(item);
        dc.textOut(item.left, *y, line);
        dc.restore();
        *y += step;
    }
}

int CEntityView::MeasureInfoLines(int textHeight, unsigned flags) const
{
    const int line = textHeight + 2;
    // Counts from the flags and records without building the texts, starting with one line more
    // than InfoLines yields. Points count as two lines even if the entity has none. With a text
    // height of 14, OCS and points give (1 + 1 + 2) * 16 = 64. The added 2 has to match the step
    // in DrawInfoLines.
    int lines = 1;
    if (flags & kInfoExtendedData)
        lines += CountRecords(CEntityRecord::kEedGroup);
    if (flags & kInfoAttributes)
        lines += CountRecords(CEntityRecord::kAttribute);
    if (flags & kInfoOcs)
        lines += 1;
    if (flags & kInfoPoints)
        lines += 2;
    return lines * line;
}
