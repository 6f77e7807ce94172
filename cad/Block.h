#pragma once
// A block definition: its entities, layer and base point.

#include "base/NodeList.h"
#include "cad/NamedEntry.h"
#include "cad/Point3D.h"

class CLayer;

class CBlock : public CNamedEntry {
public:
    ~CBlock() override;

    CNodeList& Entities() { return entities_; }
    const CNodeList& Entities() const { return entities_; }
    CLayer* Layer() const { return layer_; }
    void SetLayer(CLayer* layer) { layer_ = layer; }
    const CPoint3D& BasePoint() const { return base_; }
    void SetBasePoint(const CPoint3D& base) { base_ = base; }
    // The block-type flags of the definition (group 70: 4 an external
    // reference, 32 a resolved one) and whether the file defines the block
    // at all (an INSERT may name a block that no BLOCK section holds).
    enum : int { kExternal = 4, kResolvedExternal = 32 };
    int TypeFlags() const { return typeFlags_; }
    void SetTypeFlags(int flags) { typeFlags_ = flags; }
    bool IsDefined() const { return defined_; }
    bool IsExternal() const { return (typeFlags_ & (kExternal | kResolvedExternal)) != 0; }

    // Moves every entity to the end of the target's list (the target becomes
    // their block), hands over base point, layer and name, then clears this block.
    void TakeOver(CBlock& target);
    void Clear();

    // Blocks that insert each other (or one that inserts itself) share a
    // cycle group number; an insert from one block of a group into another
    // is never entered. 0: the block lies on no cycle.
    int CycleGroup() const { return cycleGroup_; }
    void SetCycleGroup(int group) { cycleGroup_ = group; }

private:
    CNodeList entities_;
    CLayer* layer_ = nullptr;
    CPoint3D base_;
    int cycleGroup_ = 0;
    int typeFlags_ = 0;
    bool defined_ = false;
};
