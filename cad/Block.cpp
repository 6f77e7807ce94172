/*
 * Empties a block, or moves its entities and properties into another one.
 */
#include "cad/Block.h"

#include "cad/EntityAttributes.h"

CBlock::~CBlock()
{
    entities_.first();
    entities_.deleteAll();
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
    target.typeFlags_ = typeFlags_;
    target.defined_ = true;
    target.SetName(Name());
    // Clear comes last: it frees the name just handed on, and finds the entity list empty, so the
    // moved entities survive.
    Clear();
}

void CBlock::Clear()
{
    base_ = CPoint3D();
    layer_ = nullptr;
    typeFlags_ = 0;
    state_.SetCandidate();
    name_.Free();
    entities_.first();
    entities_.deleteAll();
}
