#pragma once
// Prototype part of the entities placed by a base point (groups 10, 20, 30).

#include "cad/DxfEntity.h"

class CPointEntity : public CDxfEntity {
public:
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    const CPoint3D& BasePoint() const { return base_; }

protected:
    CPoint3D base_;
};
