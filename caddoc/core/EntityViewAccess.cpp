/*
 * Fills one table of callbacks that links the drawing module to the entity views and hands it over
 * in a single call. The entity callbacks cast to the view class and forward; the load and sampling
 * callbacks need a CViewDrawing, the kind makeDrawing creates. A block walk keeps its position in
 * the caller's CWalkState: next pushes a frame when it enters an insert, nextCopy restarts the
 * block for another grid copy, and leaveBlock pops the frame and restores the outer placement.
 */
#include "caddoc/core/EntityViewAccess.h"

#include "cad/DxfEntity.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/EntityAccess.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/MsgLogSink.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/ViewDrawing.h"
#include "platform/threads/Mechanisms.h"

#include <memory>

namespace mox::caddoc {

namespace {

// The cast is unchecked, so an entity that is not a CEntityView must not reach these callbacks.
CEntityView& View(CEntityAttributes& e) { return static_cast<CEntityView&>(e); }

} // namespace

void installEntityViews()
{
    CEntityAccess access;
    access.makeDrawing = []() -> std::unique_ptr<CDrawing> { return std::make_unique<CViewDrawing>(); };
    access.next = [](CEntityAttributes& e, CWalkState& state) -> CEntityAttributes* { return View(e).Next(state); };
    access.leaveBlock = [](CEntityAttributes& parent, CWalkState& state) {
        if (parent.Kind() == CDxfEntity::kInsert)
            static_cast<CInsertView&>(parent).LeaveBlock(state);
        else
            state.parent = nullptr;
    };
    // Has to run before leaveBlock, because it needs the insert's frame still innermost. In a grid
    // of 3 columns and 2 rows it succeeds for cells 1 to 5, then returns null.
    access.nextCopy = [](CEntityAttributes& parent, CWalkState& state) -> CEntityAttributes* {
        if (parent.Kind() != CDxfEntity::kInsert)
            return nullptr;
        return static_cast<CInsertView&>(parent).NextCopy(state);
    };
    access.getValue = [](CEntityAttributes& e, com::Variant* result, short id, const CCoordSystem* system) {
        return View(e).GetValue(result, id, system);
    };
    // A null tolerance counts as 0.
    access.characteristicPoint = [](CEntityAttributes& e, const CPoint3D& point, const CWalkState& state,
                                    double* tolerance) -> long {
        return View(e).CharacteristicPoint(point, &state.coordSystem, tolerance ? *tolerance : 0.0);
    };
    access.pathStatus = [](CEntityAttributes& e, const CWalkState& state, std::uint32_t mask) {
        return View(e).PathStatus(state, mask);
    };
    // One tilted insert on the path decides, before the entity is asked. An extrusion of (0, 0,
    // -1) is not tilted; (0, 1, 0) is.
    access.leftOut = [](CEntityAttributes& e, const CWalkState& state) {
        // The walk's placement follows an insert's extrusion only along Z:
        // what a tilted insert places would land elsewhere than drawn.
        for (const CWalkFrame& frame : state.frames)
            if (frame.insert && frame.insert->Kind() == CDxfEntity::kInsert
                && static_cast<const CInsertView*>(frame.insert)->Tilted())
                return int(IDS_LEFT_OUT_TILTED_INSERT);
        // The note spares a virtual call where the entity alone settles the answer; otherwise both
        // branches end in LeftOutReason.
        return mox::sys::MechanismOn(mox::sys::Mechanism::WalkLeftOutNote)
                   ? View(e).NotedLeftOutReason(state.coordSystem)
                   : View(e).LeftOutReason(state.coordSystem);
    };
    access.filePosition = [](CEntityAttributes& e) { return View(e).FilePosition(); };
    access.extendBox = [](CEntityAttributes& e, CBoundingBox& box, const CCoordSystem& system) {
        View(e).ExtendBox(&box, &system);
    };
    access.handleSlot = [](CEntityAttributes& e) -> CHandleSlot* { return &View(e).HandleSlot(); };
    // With no viewer wanted the contour is only dropped, and sampling waits until it is next asked
    // for.
    access.resample = [](CEntityAttributes& e, com::IDispatch* log) {
        if (!CSamplingContext::ViewerWanted()) {
            View(e).ForgetContour();
            return;
        }
        CMsgLogSink sink(log);
        View(e).Resample(&sink);
    };
    access.beginLoad = [](CDrawing& drawing, CLogSink* log) {
        if (auto* views = dynamic_cast<CViewDrawing*>(&drawing))
            views->BeginLoad(log);
    };
    access.endLoad = [](CDrawing& drawing) {
        if (auto* views = dynamic_cast<CViewDrawing*>(&drawing))
            views->EndLoad();
    };
    // The list in among counts only together with pick; without pick the whole drawing is sampled.
    access.sampleCurves = [](CDrawing& drawing, bool (*pick)(const CEntityAttributes&),
                             const std::vector<CEntityAttributes*>* among) {
        auto* views = dynamic_cast<CViewDrawing*>(&drawing);
        if (!views)
            return;
        if (pick && among)
            views->SampleCurvesAmong(*among, [pick](CEntityView& view) { return pick(view); });
        else if (pick)
            views->SampleCurves([pick](CEntityView& view) { return pick(view); });
        else
            views->SampleCurves();
    };
    // A negative pass selects normal drawing; 0 and 1 are the marked passes.
    access.draw = [](CEntityAttributes& e, CCadRenderer& renderer, int pass) {
        if (pass < 0)
            View(e).DrawNormal(renderer);
        else
            View(e).DrawMarked(renderer, pass);
    };
    access.selectIfHit = [](CEntityAttributes& e, const CPickContext& pick) { return View(e).SelectIfHit(pick); };
    setEntityAccess(access);
}

} // namespace mox::caddoc
