#pragma once
// What every stored entity of a drawing shares: kind, selection state,
// layer, colour, thickness, extrusion direction, owning block and the
// attached records (extended data, block attributes). Stored entities derive
// from it; their values are asked for by group code through GetValue.

#include "base/ListNode.h"
#include "base/SimpleList.h"
#include "base/SimpleNode.h"
#include "cad/DxfColor.h"
#include "cad/SelectState.h"

#include <cstdint>
#include <new>

class CAttributeValue;
class CBlock;
class CBoundingBox;
class CDxfEntity;
class CEntityRecord;
class CExtrusionEntry;
class CLayer;

class CEntityAttributes : public CListNode {
public:
    // Copies kind, colour, layer and thickness of the prototype, acquires its
    // extrusion direction and takes over its records.
    explicit CEntityAttributes(CDxfEntity& prototype);
    ~CEntityAttributes() override;
    CEntityAttributes(const CEntityAttributes&) = delete;
    CEntityAttributes& operator=(const CEntityAttributes&) = delete;

    // delete destroys every stored entity; only one that is not in a
    // drawing's arena (CDrawing::NewEntity) is also freed.
    void operator delete(CEntityAttributes* entity, std::destroying_delete_t);
    // The heap's own, for a constructor that throws in a new expression.
    void operator delete(void* memory) { ::operator delete(memory); }
    void operator delete(void* memory, const std::nothrow_t&) noexcept { ::operator delete(memory); }

    // The value of a group code (or of the RuleValue ids the library answers:
    // kExtrusion, kBlockName, kAttributeValue, kAttributeTag); false when the
    // entity has none.
    virtual bool GetValue(int code, CAttributeValue& value) const;
    // Extends the drawing box by the entity (scratch is the caller's box to work in).
    virtual bool ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch) = 0;
    virtual void SetFilePosition(long /*position*/, int /*line*/) {}

    CSelectState& State() { return state_; }
    const CSelectState& State() const { return state_; }
    int Kind() const { return kind_; } // an EntityKind
    // Two bits that the entity's view keeps beside the fields a walk over
    // many entities reads anyway (state, kind, layer): a check of them
    // touches no further memory of the entity. 0 until the view sets them.
    unsigned WalkNote() const { return walkNote_; }
    void SetWalkNote(unsigned note) { walkNote_ = note & 3u; }
    const CExtrusionEntry* Extrusion() const { return extrusion_; }
    double Thickness() const { return thickness_; }
    const CDxfColor& Colour() const { return colour_; }
    CLayer* Layer() const { return layer_; }
    CBlock* Block() const { return block_; }
    void SetBlock(CBlock* block) { block_ = block; }

    // mask & the layer's status flags (with the owning block's layer's for
    // entities in a block).
    std::uint32_t LayerFlags(std::uint32_t mask) const;
    int CountRecords(int type) const;
    // The next record of that type after cursor (the first for a null cursor).
    bool NextRecord(int type, const CEntityRecord*& cursor) const;
    // The colour index; how: 0 own, 1 by block, 2 by layer.
    int ResolveColour(int* how) const;

private:
    friend class CDrawing; // marks the entities it places in its arena

    // Kept compact (every stored entity carries these): state, kind and
    // colour share one word, the kind numbers fit 16 bits, and the records
    // are held by the first node of their chain.
    CSelectState state_;
    std::int16_t kind_ : 13;
    bool inArena_ : 1 = false;
    std::uint16_t walkNote_ : 2 = 0;
    CDxfColor colour_;
    CExtrusionEntry* extrusion_;
    double thickness_;
    CLayer* layer_;
    CBlock* block_ = nullptr;
    CSimpleNode* records_ = nullptr; // in file order; owned
};
