/*
 * Collects the groups of a block insertion and of the attributes that follow it. ReadGroup fills
 * the insertion's own fields until AcceptsSubEntity creates an attribute record; from then on the
 * groups go to the newest record. Reset ends this by clearing attribute_ and restores the defaults
 * for the next insertion.
 */
#include "cad/InsertEntity.h"

#include "cad/AttribRecord.h"
#include "cad/DxfBuilder.h"
#include "cad/DxfGroupReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

bool CInsertEntity::AcceptsSubEntity(const char* name)
{
    if (!name || std::strcmp(name, "ATTRIB") != 0)
        return false;
    attribute_ = new (std::nothrow) CAttribRecord;
    if (attribute_)
        AddRecord(attribute_);
    return true;
}

void CInsertEntity::Reset()
{
    CPointEntity::Reset();
    scale_ = CPoint3D(1.0, 1.0, 1.0);
    columnSpacing_ = rowSpacing_ = rotation_ = 0.0;
    rows_ = columns_ = 1;
    block_ = nullptr;
    attribute_ = nullptr;
}

void CInsertEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    const int code = group.Code();
    if (attribute_) {
        if (code == 1)
            attribute_->value.Assign(group.Text());
        else if (code == 2)
            attribute_->tag.Assign(group.Text());
        // Other codes of an attribute stop here; its code 50, for one, would otherwise overwrite
        // the insertion's rotation.
        return;
    }
    switch (code) {
    case 0:
        break;
    case 2:
        block_ = builder.FindOrAddBlock(group.Text());
        break;
    case 41:
        scale_.x = group.Real();
        break;
    case 42:
        scale_.y = group.Real();
        break;
    case 43:
        scale_.z = group.Real();
        break;
    case 44:
        columnSpacing_ = group.Real();
        break;
    case 45:
        rowSpacing_ = group.Real();
        break;
    case 50:
        rotation_ = group.Real();
        break;
    case 70:
        columns_ = group.Int();
        break;
    case 71:
        rows_ = group.Int();
        break;
    default:
        CPointEntity::ReadGroup(builder, group);
        break;
    }
}

double CInsertEntity::Reach() const
{
    // n columns have n - 1 gaps: 4 columns 2.5 apart span 3 * 2.5 = 7.5. The inner max keeps a
    // count of 0 from giving a negative number of gaps.
    return std::max({std::fabs(scale_.x), std::fabs(scale_.y), std::fabs(scale_.z),
                     std::fabs(columnSpacing_) * std::max(double(columns_) - 1.0, 0.0),
                     std::fabs(rowSpacing_) * std::max(double(rows_) - 1.0, 0.0)});
}
