/*
 * Collects the groups common to DXF entities in a reusable prototype: ReadGroup fills the fields,
 * TakeRecords hands the collected records over, and Reset restores the defaults before the next
 * entity.
 */
#include "cad/DxfEntity.h"

#include "cad/DxfBuilder.h"
#include "cad/DxfGroupReader.h"
#include "cad/EedGroup.h"

CDxfEntity::~CDxfEntity() { records_.deleteAll(); }

bool CDxfEntity::AcceptsSubEntity(const char*) { return false; }

void CDxfEntity::Reset()
{
    // Records that were not taken over still belong to this list.
    records_.deleteAll();
    extrusion_ = CPoint3D(0, 0, 1);
    layer_ = nullptr;
    colour_ = CDxfColor();
    thickness_ = 0.0;
}

void CDxfEntity::TakeRecords(CSimpleList& target)
{
    // The target loses its old nodes first. Records read as A, B, C are held as C, B, A and arrive
    // as A, B, C.
    target.deleteAll();
    // Popping from the front and pushing to the front restores file order.
    while (CSimpleNode* first = records_.getFirst()) {
        records_.remove(first);
        target.link(first, false);
    }
}

void CDxfEntity::EnsureLayer(IDxfBuilder& builder)
{
    if (!layer_)
        layer_ = builder.FindOrAddLayer("0");
}

void CDxfEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    const int code = group.Code();
    switch (code) {
    case 8:
        layer_ = builder.FindOrAddLayer(group.Text());
        return;
    case 39:
        thickness_ = group.Real();
        return;
    case 62:
        // A value that is no number reads as 0 and so sets BYBLOCK; the group reader keeps the
        // error.
        colour_.Set(group.Int());
        return;
    case 210:
        extrusion_.x = group.Real();
        return;
    case 220:
        extrusion_.y = group.Real();
        return;
    case 230:
        extrusion_.z = group.Real();
        return;
    default:
        break;
    }
    if (IsEedCode(group.FullCode())) {
        // Groups before the first 1001 and codes without a value type are dropped.
        if (CEedGroup* g = CEedGroup::Create(group))
            AddRecord(g);
    }
}
