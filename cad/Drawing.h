#pragma once
// One loaded DXF drawing: header variables, layers, block definitions, the
// top-level entities and their bounding box. The DXF reader fills it through
// the builder interface. The stored entity classes are the owner's: its ten
// factories build them from the reader's prototypes, best with NewEntity,
// which places them in the drawing's own memory.

#include "base/NodeList.h"
#include "cad/BoundingBox.h"
#include "cad/DxfBuilder.h"
#include "cad/EntityArena.h"
#include "cad/EntityAttributes.h"
#include "cad/NameIndex.h"

#include <cstdint>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class CAppName;
class CBlock;
class CEntityAttributes;
class CLayer;
class CSelector;

// The factories (IDxfBuilder's Create...) are the owner's to write.
class CDrawing : public CNodeList, public IDxfBuilder {
public:
    CDrawing() = default;
    ~CDrawing() override;

    // Header defaults, nothing selected, empty box, no layers, blocks or entities.
    void Reset();
    // $DIMTXT (40), $DIMCLRT (70), $DIMDEC (70), $DIMTXSTY (7, taken and
    // ignored), $INSUNITS and $MEASUREMENT (70; a value that is no number is
    // ignored); names compare without case. Ignored: anything else.
    HeaderResult SetHeaderVariable(const DxfHeaderVariable& variable) override;

    CBlock* FindBlock(const char* name) const override;
    CBlock* FindOrAddBlock(const char* name) override;
    CLayer* FindLayer(const char* name) const;
    // A null name always appends a new unnamed layer.
    CLayer* FindOrAddLayer(const char* name) override;
    // Names or renames a layer of the drawing (the look-up follows).
    void SetLayerName(CLayer& layer, const char* name) override;
    // The drawing keeps one reference on every application name its file
    // registered, also on those no group refers to, and drops them when it is
    // reset or destroyed.
    void HoldAppName(CAppName* app) override;
    // Into the block's list, or (without a block) into the drawing, whose box
    // takes the entity in when it is next asked for.
    void AddEntity(CEntityAttributes* entity, CBlock* block) override;
    // 0 the first; beyond the count the last.
    CEntityAttributes* EntityAt(std::uint32_t index) const;
    // The next entity after entity (the first top-level one for null); with
    // withBlocks the entities of every block follow, block after block.
    bool NextEntity(CEntityAttributes*& entity, CBlock*& block, bool withBlocks) const;
    // Every entity, layer and block gets the selection state. From then on
    // the drawing notes the entities whose state Select changes, so that the
    // next reset to the same value sets theirs alone: the others still hold it.
    void SetSelectionState(std::uint32_t value);
    // Runs a selection criterion over the drawing; false on a syntax error.
    bool Select(CSelector& selector);
    // Entity states were set outside SetSelectionState and Select (a pick in
    // the view, grips): the next reset sets every entity's state again.
    void ForgetSelectionChanges();
    // The number of selected entities (top-level and of blocks) when the
    // drawing knows it without looking at every entity.
    std::optional<std::uint32_t> KnownSelectedCount() const;
    // When every selected entity is a top-level one and among these, in list
    // order (one selection since the last reset, which selected no entity of
    // a block): the entities whose state changed since that reset. A walk
    // over the selection then goes from one selected entity of them to the
    // next instead of down the whole list. Null otherwise.
    const std::vector<CEntityAttributes*>* TopLevelSelection() const;

    double DimTxt() const { return dimTxt_; }
    int DimClrt() const { return dimClrt_; }
    int DimDec() const { return dimDec_; }
    // The unit the drawing is drawn in as a $INSUNITS code where the header
    // gives one; else -1 (inches, by $MEASUREMENT 0) or 0 (none).
    int Units() const { return insUnits_ >= 0 ? insUnits_ : measurement_ == 0 ? -1 : 0; }
    CNodeList& Layers() { return layers_; }
    const CNodeList& Layers() const { return layers_; }
    CNodeList& Blocks() { return blocks_; }
    const CNodeList& Blocks() const { return blocks_; }
    // The extents of the top-level entities, taken when first asked for
    // after entities were added: a load measures no entity for a box that an
    // unattended conversion never asks for.
    CBoundingBox& Box()
    {
        if (boxStale_)
            TakeBox();
        SettleBox(box_);
        return box_;
    }
    const CBoundingBox& Box() const { return const_cast<CDrawing*>(this)->Box(); }
    std::uint32_t SelectedCount() const { return selected_; }

protected:
    // Gives the unused rest of the entity memory back to the system, once a
    // read has placed every entity.
    void ReleaseUnusedArena() { arena_.ReleaseUnusedRest(); }
    // Completes a box whose entities' shares are still being worked out.
    virtual void SettleBox(CBoundingBox& box) { (void)box; }
    // For the factories: a stored entity placed in the drawing's arena;
    // std::bad_alloc when no memory is left (the read fails as a whole rather
    // than lose the entity without a word). Deleting it (through the lists) destroys it; its
    // memory goes when the drawing is reset or destroyed, so it must not be
    // kept beyond that.
    template <class T, class... Args>
    T* NewEntity(Args&&... args)
    {
        void* memory = arena_.Allocate(sizeof(T), alignof(T));
        if (!memory)
            throw std::bad_alloc();
        T* entity = new (memory) T(std::forward<Args>(args)...);
        static_cast<CEntityAttributes*>(entity)->inArena_ = true;
        return entity;
    }

private:
    void NoteChangedState(CEntityAttributes* entity);
    // The box from every top-level entity in file order.
    void TakeBox();

    class CLayerList : public CNodeList {
    public:
        ~CLayerList() override { deleteAll(); }
    };

    CEntityArena arena_; // first: released after every list is emptied
    double dimTxt_ = 0.0;
    int dimClrt_ = 7;
    int dimDec_ = 3;
    int insUnits_ = -1; // -1: not in the header
    int measurement_ = -1;
    CLayerList layers_;
    CLayerList blocks_;
    CBoundingBox box_;
    CBoundingBox scratch_;
    bool boxStale_ = false; // entities were added since box_ was taken
    std::uint32_t selected_ = 0;
    // With statesKnown_ every entity holds knownState_ except those listed
    // in changedStates_ (each once). An empty drawing knows it: entities are
    // made candidates, so the first reset after a load walks no entity.
    bool statesKnown_ = true;
    std::uint32_t knownState_ = CSelectState::kCandidate;
    std::vector<CEntityAttributes*> changedStates_;
    // changedStates_ holds only what one Select noted since the last reset,
    // in list order, and no entity of a block was selected.
    bool changesInOrder_ = true;
    CLayer* lastLayer_ = nullptr; // entities in a row mostly share their layer
    // Look-ups by name; mutable as finding an entry brings them up to date.
    mutable CNameIndex layerIndex_;
    mutable CNameIndex blockIndex_;
    std::unordered_set<CAppName*> appNames_;
};
