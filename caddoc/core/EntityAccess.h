#pragma once
// What the loaded drawing, the document component and the contour tracer need
// of the stored entities of a drawing (the entity views): the walk that
// descends into inserts, the value protocol, characteristic points, path
// status, extents, resampling of curves and the drawing that creates them.
// The entity views install their implementation at module start
// (setEntityAccess); until then, and for any operation left null, entities
// answer nothing.

#include "cad/BoundingBox.h"
#include "cad/CoordSystem.h"
#include "cad/Point3D.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCadRenderer;
class CDrawing;
class CEntityAttributes;
class CLogSink;
class CPickContext;

namespace mox::caddoc {

// One INSERT a walk has entered: the insert, the placement outside it and the
// copy of a MINSERT being walked.
// An entity's handle and the number of the document that gave it, kept in
// the entity: a handle then needs no record of its own.
struct CHandleSlot {
    std::uint32_t handle = 0;
    std::uint32_t owner = 0;
};

struct CWalkFrame {
    CEntityAttributes* insert;
    CCoordSystem outer;
    int cell;
};

// Position of a walk over a drawing's entities: the current entity, the INSERT
// whose block is being walked (none at drawing level) and the placement of the
// current entity (the document's placement composed with the inserts above it).
// The inserts entered are kept by the walk, not by the inserts, so that two
// walks over one drawing (the information pane's while a rule walks) do not
// disturb each other, and an insert carries no placement of its own.
struct CWalkState {
    CEntityAttributes* entity = nullptr;
    CEntityAttributes* parent = nullptr;
    CCoordSystem coordSystem;
    std::vector<CWalkFrame> frames; // outermost first; the last one's insert is parent
    // A walk that yields the selected entities only: it need not enter a
    // block in which nothing is selected.
    bool selectedOnly = false;
    // Where entity stands in the drawing's top-level selection when the
    // walk came to it through that list.
    std::size_t selectionIndex = 0;
};

struct CEntityAccess {
    // A new, empty drawing whose factories build entity views.
    std::unique_ptr<CDrawing> (*makeDrawing)() = nullptr;
    // The entity after `entity` in the walk: an INSERT with a non-empty block
    // saves the state's placement in a frame of the state, becomes the parent,
    // composes its placement in and gives the block's first entity; otherwise
    // the list successor (null at the end of a list).
    CEntityAttributes* (*next)(CEntityAttributes& entity, CWalkState& state) = nullptr;
    // The walk leaves the block of the INSERT `parent`: the parent and
    // placement outside it come back.
    void (*leaveBlock)(CEntityAttributes& parent, CWalkState& state) = nullptr;
    // At the end of the block of `parent`: the first entity of the parent's
    // next copy (a MINSERT's next column or row), placed in the state; null
    // when the last copy is done.
    CEntityAttributes* (*nextCopy)(CEntityAttributes& parent, CWalkState& state) = nullptr;
    // Value nId into result, transformed through the system when one is given.
    bool (*getValue)(CEntityAttributes& entity, com::Variant* result, short nId, const CCoordSystem* system) = nullptr;
    // RuleValue::kStartPoint, kMidPoint, kEndPoint, kVertexPoint or 0 for the
    // point near the entity (within *tolerance).
    long (*characteristicPoint)(CEntityAttributes& entity, const CPoint3D& point, const CWalkState& state,
                                double* tolerance) = nullptr;
    // Layer flags (1 frozen, 4 locked, 8 off) of the entity and the inserts above it, masked.
    std::uint32_t (*pathStatus)(CEntityAttributes& entity, const CWalkState& state, std::uint32_t mask) = nullptr;
    // Why a conversion leaves the walk's entity out where the walk places it:
    // 0 when it does not, -1 when it is left out without a word (the load
    // named it), else the id of the message that says why.
    int (*leftOut)(CEntityAttributes& entity, const CWalkState& state) = nullptr;
    // The file position of the entity's group 0 (0: none known).
    long (*filePosition)(CEntityAttributes& entity) = nullptr;
    // Extends the box by the entity placed by the system.
    void (*extendBox)(CEntityAttributes& entity, CBoundingBox& box, const CCoordSystem& system) = nullptr;
    // Where the entity keeps the handle its document gave it and that
    // document's number (both 0 while it has none).
    CHandleSlot* (*handleSlot)(CEntityAttributes& entity) = nullptr;
    // Rebuilds an ELLIPSE or SPLINE contour with the current precision: when
    // it is next asked for, or at once (reporting to log) when the step
    // viewer is wanted.
    void (*resample)(CEntityAttributes& entity, com::IDispatch* log) = nullptr;
    // A load of the drawing begins: the curves read from now on are sampled
    // when they are first asked for and report to the log (null: none),
    // which must outlive the drawing or its next load.
    void (*beginLoad)(CDrawing& drawing, CLogSink* log) = nullptr;
    // The load ends (also after a failed read).
    void (*endLoad)(CDrawing& drawing) = nullptr;
    // Samples the drawing's waiting curves (those for which pick holds, all
    // without one) as one batch on the worker pool: what is about to ask
    // for many of them asks here first. An exception of a sampling reaches the caller.
    // With among, every waiting curve for which pick holds is among those
    // entities: only they are looked at.
    void (*sampleCurves)(CDrawing& drawing, bool (*pick)(const CEntityAttributes& entity),
                         const std::vector<CEntityAttributes*>* among) = nullptr;
    // Draws a top-level entity: pass -1 the normal drawing, 0 and 1 the two passes of selection marking.
    void (*draw)(CEntityAttributes& entity, CCadRenderer& renderer, int pass) = nullptr;
    // Selects a top-level entity when the pick hits it; true on a hit.
    bool (*selectIfHit)(CEntityAttributes& entity, const CPickContext& pick) = nullptr;
};

const CEntityAccess& entityAccess();
// Installs the implementation; returns the previous one (so a test can put it back).
CEntityAccess setEntityAccess(const CEntityAccess& access);

} // namespace mox::caddoc
