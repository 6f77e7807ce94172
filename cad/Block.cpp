#include "cad/Block.h"

#include "cad/Drawing.h"
#include "cad/DxfGroupReader.h"
#include "cad/EntityAttributes.h"

CBlock::~CBlock()
{
    entities_.first();
    entities_.deleteAll();
}

void CBlock::ReadHeaderGroup(CDrawing& drawing, CDxfGroupReader& group)
{
    switch (group.Code()) {
    case 2:
        SetName(group.Text());
        break;
    case 8:
        layer_ = drawing.FindOrAddLayer(group.Text());
        break;
    case 10:
        base_.x = group.Real();
        break;
    case 20:
        base_.y = group.Real();
        break;
    case 30:
        base_.z = group.Real();
        break;
    default:
        break;
    }
}

void CBlock::TakeOver(CBlock& target)
{
    while (CListNode* n = entities_.getHead()) {
        entities_.remove(n);
        static_cast<CEntityAttributes*>(n)->SetBlock(&target);
        target.entities_.add(n, 1);
    }
    target.base_ = base_;
    target.layer_ = layer_;
    target.SetName(Name());
    Clear();
}

void CBlock::Clear()
{
    base_ = CPoint3D();
    layer_ = nullptr;
    state_.SetCandidate();
    name_.Free();
    entities_.first();
    entities_.deleteAll();
}
