#pragma once
// An INSERT: a block placed at an insertion point with scales and a rotation.
// Its block's entities are walked, measured, drawn and picked in the insert's
// placement: the block's base point lands on the insertion point, the axes
// are scaled and turned about Z. An insert whose extrusion is (0, 0, -1) (a
// block mirrored by the drawing program) has that mirror composed into the
// placement. Row and column arrays are not expanded.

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

    // Composes the insert's placement into the system; cell counts the
    // copies of a MINSERT column by column within a row.
    void Compose(CCoordSystem& system, int cell = 0) const;
    // The first block entity of the next copy of a MINSERT, placed in the
    // state; null after the last copy.
    CEntityView* NextCopy(CWalkState& state);
    int CopyCount() const;
    // The walk leaves the block: the saved parent and placement come back.
    void LeaveBlock(CWalkState& state);
    CEntityAttributes* SavedParent() const { return savedParent_; }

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
    bool Mirrored() const;

    CEntityAttributes* savedParent_ = nullptr;
    CCoordSystem savedSystem_;
    int cell_ = 0;
    // Set while the block is processed: a block that contains itself is not
    // entered again.
    bool busy_ = false;
};
