#pragma once
// An INSERT: a block placed at an insertion point with scales and a rotation.
// Its block's entities are walked, measured, drawn and picked in the insert's
// placement: the block's base point lands on the insertion point, the axes
// are scaled and turned about Z. An insert whose extrusion is (0, 0, -1) (a
// block mirrored by the drawing program) has that mirror composed into the
// placement. A MINSERT's rows and columns place copies of the block.
//
// The reader has bounded what the inserts place (CBlockNesting): how deep
// they nest, how many copies they make, and which inserts close a cycle of
// blocks; those are passed over like inserts of an empty block, so that
// every walk ends and visits each placed entity once.

#include "caddoc/core/EntityView.h"

class CBlock;
class CInsertEntity;

class CInsertView : public CEntityView {
public:
    explicit CInsertView(CInsertEntity& prototype);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    void Draw(CCadRenderer& renderer) override;
    bool HitTest(const CPickContext& pick) override;
    CEntityView* Next(CWalkState& state) override;
    int CharacteristicPoint(const CPoint3D& point, const CCoordSystem* system, double tolerance) override;
    // An insert of a block the file does not define or of an external
    // reference places nothing: left out, unnamed (the load named its block).
    int LeftOutReason(const CCoordSystem& system) override;
    // Whether the insert's extrusion tilts its block's plane against the XY
    // plane (the placement follows only (0, 0, 1) and (0, 0, -1)).
    bool Tilted() const;

    // Composes the insert's placement into the system; cell counts the
    // copies of a MINSERT column by column within a row.
    void Compose(CCoordSystem& system, int cell = 0) const;
    // The first block entity of the next copy of a MINSERT, placed in the
    // state; null after the last copy.
    CEntityView* NextCopy(CWalkState& state);
    int CopyCount() const;
    // Whether the walk, drawing, measuring and picking go into the block: it
    // has entities and the insert closes no cycle of blocks.
    bool Enters() const;

    // The walk leaves the block: the parent and placement outside it come back.
    void LeaveBlock(CWalkState& state);

    CPoint3D insertion;
    CBlock* block;
    CPoint3D scale;
    double columnSpacing, rowSpacing;
    double rotation; // degrees, as read
    int rows, columns;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;

private:
    bool HasEntities() const;
    // Whether a walk over the selection finds something in the block: an
    // entity of it is selected or is an insert (which may lead to one).
    bool MayHoldSelected() const;
    bool Mirrored() const;
    bool ExtendCopy(CBoundingBox* box, const CCoordSystem* system);

    // Set while the block is measured, drawn or picked: an insert is never
    // processed inside itself.
    bool busy_ = false;
};
