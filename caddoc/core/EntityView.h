#pragma once
// The stored entities of a loaded drawing: each DXF entity becomes an entity
// view, the drawing model's entity extended by its geometry and by what the
// drawing module needs of it: extents, drawing through the renderer, hit
// testing, characteristic points, the walk into block inserts and the
// answers of the value protocol.
//
// Value requests (GetValue) follow one order for every type: with a
// coordinate system the type's world ids are tried (through the entity's
// object coordinate system and the system), then the common ids with the
// system; otherwise, or when that delivered nothing, the type's raw ids, then
// the common ids without a system. ARC, CIRCLE, INSERT and LINE look their
// raw ids up by absolute value.

#include "cad/EntityAttributes.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/EntityAccess.h"
#include "caddoc/core/EntityValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBatchSlot;
class CBlock;
class CCoordSystem;
class CDxfEntity;
class CLogSink;
class CPickContext;

class CEntityView : public CEntityAttributes, public CPreviewEntity {
public:
    // Selection-state bit set while the entity shows its grips.
    enum : std::uint32_t { kGripBit = 0x40 };
    using CWalkState = mox::caddoc::CWalkState;

    explicit CEntityView(CDxfEntity& prototype) : CEntityAttributes(prototype) {}
    using CEntityAttributes::GetValue;

    // The drawing model's extents hook: the entity untransformed.
    bool ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch) override;
    void SetFilePosition(long position, int /*line*/) override { filePosition_ = position; }
    long FilePosition() const { return filePosition_; }
    // The handle the drawing document gave the entity and its number (0: none yet).
    mox::caddoc::CHandleSlot& HandleSlot() { return handle_; }

    // Extends the box by the entity placed by the system (its own object
    // coordinate system is applied first); false when it has no extents.
    virtual bool ExtendBox(CBoundingBox* box, const CCoordSystem* system)
    {
        (void)box, (void)system;
        return false;
    }
    // Draws with the renderer's current pen in the renderer's placement.
    virtual void Draw(CCadRenderer& renderer) { (void)renderer; }
    virtual bool HitTest(const CPickContext& pick)
    {
        (void)pick;
        return false;
    }
    // The next entity of a walk (the list successor; INSERT descends).
    virtual CEntityView* Next(CWalkState& state);
    virtual bool GetValue(Variant* result, short id, const CCoordSystem* system);
    // RuleValue::kStartPoint, kMidPoint, kEndPoint, kVertexPoint or 0: which
    // characteristic point lies within the tolerance of point, each candidate
    // placed by the system.
    virtual int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance);
    bool ExtendPreviewBox(CBoundingBox*, const CCoordSystem*, int, CSamplingContext*) override { return false; }
    void DrawPreview(CCadRenderer&, int, CSamplingContext*) override {}
    // Why a conversion leaves the entity out where the system places it: 0
    // when it does not, else the id of the message that says why (a curve
    // that a projection onto the XY plane would turn into another curve, a
    // mesh that is no curve at all).
    virtual int LeftOutReason(const CCoordSystem& system)
    {
        (void)system;
        return 0;
    }
    // What a view notes in the entity's walk note, so that a walk over many
    // entities learns LeftOutReason from the memory it reads anyway where
    // the entity alone decides: never left out, left out only where its own
    // plane comes out tilted, or ask the view (the default).
    enum : unsigned { kAskLeftOut = 0, kNeverLeftOut = 1, kLeftOutWhenTilted = 2 };
    int NotedLeftOutReason(const CCoordSystem& system)
    {
        switch (WalkNote()) {
        case kNeverLeftOut:
            return 0;
        case kLeftOutWhenTilted:
            return TiltedPlaneReason(system, Extrusion());
        default:
            return LeftOutReason(system);
        }
    }
    // Samples an ELLIPSE or SPLINE contour again with the current precision.
    virtual void Resample(CLogSink* log) { (void)log; }
    // ELLIPSE and SPLINE: samples the contour unless it is sampled (waiting
    // for a sampling another thread runs), reporting to log.
    virtual void SampleWaiting(CLogSink* log) { (void)log; }
    // The curve's place in its drawing's batch of curves; null for other views.
    virtual const CBatchSlot* CurveSlot() const { return nullptr; }
    // ELLIPSE and SPLINE: the contour is sampled again when it is next asked for.
    virtual void ForgetContour() {}

    // Skipped on a layer that is off; the entity's colour (BYLAYER and
    // BYBLOCK resolved, BYBLOCK inside an insert taking the insert's).
    void DrawNormal(CCadRenderer& renderer);
    // Pass 0: unselected entities dimmed; pass 1: selected ones in colour 7.
    void DrawMarked(CCadRenderer& renderer, int pass);
    static void DrawBlockEntities(CCadRenderer& renderer, CBlock* block);
    // Never on a frozen layer; a hit selects the entity.
    bool SelectIfHit(const CPickContext& pick);
    // Layer flags of the entity and of every INSERT on the walk's path.
    std::uint32_t PathStatus(const CWalkState& state, std::uint32_t mask) const;
    bool GripsShown() const { return (State().Get() & kGripBit) != 0; }

    // The lines of the entity's row in the drawing information tree, by the
    // row's flags: 2 extended data, 1 block attributes, 4 object coordinate
    // system, 8 the points P0 and P1 (value kStartEnd in an identity system).
    enum : unsigned { kInfoAttributes = 1, kInfoExtendedData = 2, kInfoOcs = 4, kInfoPoints = 8 };
    std::vector<std::string> InfoLines(unsigned flags);
    // Draws them from y on, each clipped to the item rectangle, advancing y
    // by the text height plus 2 per line.
    void DrawInfoLines(mox::ui::DeviceContext& dc, const mox::ui::Rect& item, unsigned flags, int* y);
    // The row's height: its first line, one per extended-data group and
    // attribute, one for the object coordinate system, two for the points.
    int MeasureInfoLines(int textHeight, unsigned flags) const;
    static CEntityView* From(CListNode* node) { return static_cast<CEntityView*>(node); }

protected:
    enum Answer { kNotHandled, kDelivered, kNothing };
    // The type's ids with a coordinate system (already holding the entity's
    // object coordinate system) and without one.
    virtual Answer WorldValue(Variant& result, short id, const CCoordSystem& system);
    virtual Answer RawValue(Variant& result, short id);
    // Whether the stored coordinates are object coordinates of the entity's
    // extrusion. The DXF gives the points of LINE, SPLINE, DIMENSION and of
    // 3D polylines and meshes in world coordinates (an ELLIPSE's too: its
    // view converts them); SOLID keeps its corners as read.
    virtual bool UsesOcs() const { return true; }
    // The system with the entity's object coordinate system set up.
    CCoordSystem Placed(const CCoordSystem* system) const;
    // No placement, as a view places its points without one.
    static const CCoordSystem& OwnPlacement();
    // Whether the system places points exactly as no placement does: the
    // same bits in everything a point's way into world coordinates reads, so
    // that every corner of a box comes out bit for bit the same.
    static bool IsOwnPlacement(const CCoordSystem& system);
    // IDS_LEFT_OUT_NOT_PLANAR when the XY plane of the entity's object
    // coordinate system, placed by the system, is tilted against the
    // drawing's XY plane (a mirrored plane, (0, 0, -1), is not); else 0.
    int TiltedPlaneReason(const CCoordSystem& system) const;
    // The same for a plane given by an extrusion direction (none: the XY
    // plane of the system without its own object coordinate system).
    static int TiltedPlaneReason(const CCoordSystem& system, const CExtrusionEntry* extrusion);
    // The common ids (layer and block numbers, extended data, attributes,
    // extents and coordinate record); placed is the system with the object
    // coordinate system, plain the one handed in (for the extents).
    bool CommonValue(Variant& result, short id, const CCoordSystem* placed, const CCoordSystem* plain);
    // The colour index for DrawNormal.
    int DrawColour(const CCadRenderer& renderer) const;
    void DrawPlaced(CCadRenderer& renderer);
    bool Near(const CPoint3D& candidate, const CPoint3D& point, const CCoordSystem* system, double tolerance) const;

private:
    bool NumberFromName(Variant& result, short id, const char* name, const char* filter);
    long filePosition_ = 0;
    mox::caddoc::CHandleSlot handle_;
};

// Draws the arc counter-clockwise from start to end as chords at the
// renderer's density, or tests the chords (hit true stops).
class CArc;
bool WalkArc(const CArc& arc, double precision, const std::function<bool(const CPoint3D&, const CPoint3D&)>& chord);
