#pragma once
// CCadDocument: one DXF drawing loaded into the drawing document component:
// the drawing model (whose factories build the entity views), the file it came
// from, a process-wide document number, a placement (origin and angle in
// degrees) applied to every walk, and the selection of its entities by
// criterion texts. Entities leave the module only as 32-bit handles that this
// class hands out and withdraws when the drawing is emptied.

#include "base/ListNode.h"
#include "cad/RegisteredItem.h"
#include "cad/EntityAttributes.h"
#include "caddoc/core/EntityAccess.h"
#include "caddoc/core/MsgLogSink.h"
#include "caddoc/document/DocumentSelector.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CBoundingBox;
class CCadRenderer;
class CDrawing;
class CEntityAttributes;
class CToken;

namespace mox::caddoc {

class CCadDocument : public CListNode {
public:
    ~CCadDocument() override;
    CCadDocument(const CCadDocument&) = delete;
    CCadDocument& operator=(const CCadDocument&) = delete;

    // A new document loaded from path, or null (a failed load leaves nothing).
    static std::unique_ptr<CCadDocument> Create(com::IDispatch* log, const std::string& path);
    // The live document of that number, or null.
    static CCadDocument* FromNumber(std::uint32_t number);

    // Loads (another) file into this document; messages go to the log.
    bool Load(com::IDispatch* log, const std::string& path);
    // The log the drawing's curves report to when they are sampled later
    // (the module's log changed; borrowed: its owner keeps it alive).
    void SetCurveLog(com::IDispatch* log) { curveLog_.SetLog(log); }
    // Placement 0 and the drawing emptied; handed-out entity handles die.
    void Clear();
    std::string DisplayName() const;

    // Selects by criterion (accumulating); without one every entity becomes a
    // candidate again. False only for an empty criterion.
    bool Select(com::IDispatch* log, long source1, long source2, const std::string* criterion);
    // Logs a selector error; returns its level (0 for an empty criterion).
    static short ReportSelectorError(com::IDispatch* log, long source1, long source2, const CToken& error,
                                     const std::string& criterion, short& position);
    void ResampleCurves(long entityType, com::IDispatch* log);
    void ApplyPlacement(CCoordSystem& system, CCoordSystem* save = nullptr) const;
    // -1 writes origin x, y, z and angle into a VT_ARRAY|VT_R8 of at least 4;
    // 1 reads them from one of at least 4; anything else fails.
    bool Placement(short mode, com::Variant* data);

    bool StartIteration(CWalkState& state, bool selectedOnly) const;
    bool NextInIteration(CWalkState& state, bool selectedOnly) const;
    void ExtendByEntities(CBoundingBox& box, bool selectedOnly, bool skipHidden) const;
    // Bit 64 (grips): flag 1 sets it on `on` (every entity for null), flag 2
    // clears it on `off` (every entity for null); true when any was touched.
    bool MarkGrips(CEntityAttributes* on, CEntityAttributes* off, long flags);

    // Draws the drawing-level entities under the placement: the marking passes
    // 0 and 1 while the renderer marks the selection, else the normal pass.
    void Draw(CCadRenderer& renderer) const;
    // Picks at a device point: every drawing-level entity that is hit is
    // selected (an INSERT selects the hit entities of its block, placed).
    bool HitSelect(CCadRenderer& renderer, double x, double y, double tolerance);

    std::uint32_t Number() const { return number_; }
    const std::string& Path() const { return path_; }
    CDrawing* Drawing() const { return drawing_.get(); }
    std::uint32_t SelectedCount() const;
    // True when the drawing knows, without looking at every entity, that none is selected.
    bool KnowsNothingSelected() const;

    // Entity handles: the handle of one of this document's entities (the same
    // one on every call), and the entity a handle names (null when its
    // document has gone or was emptied).
    std::uint32_t HandleOf(CEntityAttributes* entity);
    // Calls f(entity) for every entity of the walk over the drawing once, in
    // walk order (an entity of a block where the walk first meets it). The
    // first call walks the drawing and gives the entities their handles in
    // that order; the list is kept until the handles are withdrawn, so that
    // later calls neither walk nor place the inserts again.
    template <class F>
    void ForEachEntityOnce(F&& f)
    {
        for (CEntityAttributes* e : EntitiesOnce())
            f(e);
    }
    // Calls f(entity) for every selected entity of that walk, in walk order.
    // When the drawing lists every selected entity among its top-level ones,
    // it goes down that list instead of the whole drawing; the handles still
    // come from the whole walk.
    template <class F>
    void ForEachSelectedOnce(F&& f)
    {
        if (const std::vector<CEntityAttributes*>* top = TopLevelSelection()) {
            EntitiesOnce();
            for (CEntityAttributes* e : *top)
                if (e->State().IsSelected())
                    f(e);
            return;
        }
        ForEachEntityOnce([&](CEntityAttributes* e) {
            if (e->State().IsSelected())
                f(e);
        });
    }
    static CEntityAttributes* EntityFromHandle(std::uint32_t handle, CCadDocument** owner = nullptr);
    // Changes whenever entity handles are withdrawn: while it stays the same,
    // a handle found before still names the same entity.
    static std::uint64_t HandleGeneration();

private:
    CCadDocument();
    void DropHandles();
    // Samples the drawing's waiting curves, the selected ones only with
    // selectedOnly, as one batch.
    void SampleCurves(bool selectedOnly) const;
    // Every entity, block entities included.
    template <class F>
    void ForEachEntity(F&& f) const;

    // Where the drawing's curves report when they are sampled: the log of
    // the load, then the module's log. Declared before the drawing, which
    // reports to it until it goes.
    CMsgLogSink curveLog_{nullptr};
    std::unique_ptr<CDrawing> drawing_;
    CDocumentSelector selector_;
    com::IDispatch* loadLog_ = nullptr; // borrowed, only during Load
    std::string path_;
    CRegisteredItem registration_; // entry in the module's document table; its id is the number
    std::uint32_t number_ = 0;
    double origin_[3] = {0, 0, 0};
    double angle_ = 0; // degrees
    // Whether any entity was given a handle since they were last withdrawn;
    // entities with a slot keep theirs (and this document's number) there,
    // for the others the handle of each.
    bool handed_ = false;
    std::unordered_map<CEntityAttributes*, std::uint32_t> handles_;
    // ForEachEntityOnce's list, made on the first call.
    const std::vector<CEntityAttributes*>& EntitiesOnce();
    // The walk over the selection to the first selected entity of top from
    // position from on; false at its end.
    // The drawing's list of its selected entities when they are all top-level
    // ones in list order (see CDrawing::TopLevelSelection), else null.
    const std::vector<CEntityAttributes*>* TopLevelSelection() const;
    static bool NextOfTopLevelSelection(CWalkState& state, const std::vector<CEntityAttributes*>& top,
                                        std::size_t from);
    std::vector<CEntityAttributes*> once_; // EntitiesOnce, empty until asked for
};

} // namespace mox::caddoc
