#pragma once
// Prototype of an INSERT: block, insertion point, scales, rotation, the
// row/column array and the ATTRIB sub-entities (tag and value of each).

#include "cad/PointEntity.h"

class CAttribRecord;
class CBlock;

class CInsertEntity : public CPointEntity {
public:
    bool AcceptsSubEntity(const char* name) override;
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kInsert; }
    // The scales and the extent of the row/column array.
    double Reach() const override;

    CBlock* Block() const { return block_; }
    const CPoint3D& Scale() const { return scale_; }
    double ColumnSpacing() const { return columnSpacing_; }
    double RowSpacing() const { return rowSpacing_; }
    double Rotation() const { return rotation_; }
    int RowCount() const { return rows_; }
    int ColumnCount() const { return columns_; }

private:
    CPoint3D scale_{1.0, 1.0, 1.0};
    double columnSpacing_ = 0.0;
    double rowSpacing_ = 0.0;
    double rotation_ = 0.0;
    int rows_ = 1;
    int columns_ = 1;
    CBlock* block_ = nullptr;
    CAttribRecord* attribute_ = nullptr;
};
