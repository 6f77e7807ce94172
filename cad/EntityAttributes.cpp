/*
 * Holds the state common to stored entities and answers value queries by code. Construction takes
 * an extrusion entry and the record chain from the prototype, and destruction gives both up. In
 * GetValue the CAttributeValue is both question and answer: a name asked under 1001 comes back as
 * the application's handle, and that handle then selects the extended data of that application.
 * Layer and block may be null, so lookups through them have a fallback.
 */
#include "cad/EntityAttributes.h"

#include "base/SimpleList.h"
#include "cad/AppName.h"
#include "cad/AttribRecord.h"
#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/DxfEntity.h"
#include "cad/EedGroup.h"
#include "cad/EntityIds.h"
#include "cad/ExtrusionPool.h"
#include "cad/Layer.h"

#include <climits>
#include <cstdlib>

CEntityAttributes::CEntityAttributes(CDxfEntity& prototype)
    : kind_(std::int16_t(prototype.Kind())), colour_(prototype.Colour()),
      extrusion_(CExtrusionPool::Acquire(prototype.Extrusion())), thickness_(prototype.Thickness()),
      layer_(prototype.Layer())
{
    CSimpleList taken;
    prototype.TakeRecords(taken);
    records_ = taken.getFirst(); // a list deletes no nodes when it goes
}

CEntityAttributes::~CEntityAttributes()
{
    if (extrusion_)
        CExtrusionPool::Release(extrusion_);
    CSimpleList(records_).deleteAll();
}

// The flag and the address of the complete object must be read first, because neither can be had
// once the destructor has run. The destructor call is virtual, so derived parts are destroyed too,
// while arena memory stays for the arena to free.
void CEntityAttributes::operator delete(CEntityAttributes* entity, std::destroying_delete_t)
{
    const bool inArena = entity->inArena_;
    void* whole = dynamic_cast<void*>(entity); // the complete object, where it was allocated
    entity->~CEntityAttributes();
    if (!inArena)
        ::operator delete(whole);
}

// With own layer flags 1, block layer flags 4 and mask 6 the result is 4; a missing layer adds
// nothing.
std::uint32_t CEntityAttributes::LayerFlags(std::uint32_t mask) const
{
    std::uint32_t flags = layer_ ? layer_->StatusFlags() : 0;
    if (block_ && block_->Layer())
        flags |= block_->Layer()->StatusFlags();
    return mask & flags;
}

int CEntityAttributes::CountRecords(int type) const
{
    int n = 0;
    for (CSimpleNode* p = records_; p; p = p->getNext()) {
        if (static_cast<CEntityRecord*>(p)->RecordType() == type)
            ++n;
    }
    return n;
}

// Leaves cursor untouched when it returns false, so after the last match a further call fails
// again and does not start over.
bool CEntityAttributes::NextRecord(int type, const CEntityRecord*& cursor) const
{
    CSimpleNode* p = cursor ? cursor->getNext() : records_;
    for (; p; p = p->getNext()) {
        auto* r = static_cast<CEntityRecord*>(p);
        if (r->RecordType() == type) {
            cursor = r;
            return true;
        }
    }
    return false;
}

// A by-block colour is taken from the layer the block is on; without that layer the index is 0.
int CEntityAttributes::ResolveColour(int* how) const
{
    int h = 0;
    int index = colour_.Index();
    if (colour_.IsByLayer()) {
        h = 2;
        index = layer_ ? layer_->Colour().Index() : 0;
    } else if (colour_.IsByBlock()) {
        h = 1;
        index = block_ && block_->Layer() ? block_->Layer()->Colour().Index() : 0;
    }
    if (how)
        *how = h;
    return index;
}

bool CEntityAttributes::GetValue(int code, CAttributeValue& value) const
{
    // The smallest int names no group and has no absolute value.
    if (code == INT_MIN)
        return false;
    // The sign is dropped here, so -8 answers like 8, but the extended-data test further down
    // keeps it, and -1000 matches no record.
    switch (std::abs(code)) {
    case 0:
        value.SetLong(kind_);
        return true;
    case 8:
        if (!layer_ || !layer_->Name())
            return false;
        value.SetString(layer_->Name());
        return true;
    case 39:
        value.SetDouble(thickness_);
        return true;
    case 210:
        value.SetDouble(CExtrusionPool::X(extrusion_));
        return true;
    case 220:
        value.SetDouble(CExtrusionPool::Y(extrusion_));
        return true;
    case 230:
        value.SetDouble(CExtrusionPool::Z(extrusion_));
        return true;
    case RuleValue::kExtrusion: {
        const CPoint3D& d = extrusion_ ? extrusion_->Direction() : CExtrusionPool::Default();
        value.SetPoint(&d.x);
        return true;
    }
    case RuleValue::kBlockName:
        if (block_) {
            if (!block_->Name())
                return false;
            value.SetString(block_->Name());
            return true;
        }
        [[fallthrough]]; // outside a block it is answered as 1001
    case 1001: {
        // The input must carry the name as text: any other payload is no name.
        if (!value.IsText() || !value.String())
            return false;
        const CAppName* app = CAppName::Lookup(value.String(), 0);
        // A name that finds no application still counts as answered, with handle 0.
        value.SetLong(app ? std::int32_t(app->Handle()) : 0);
        return true;
    }
    default:
        break;
    }
    if (!value.IsLong())
        return false;
    if (IsEedCode(code)) {
        for (CSimpleNode* p = records_; p; p = p->getNext()) {
            auto* r = static_cast<CEntityRecord*>(p);
            if (r->RecordType() == CEntityRecord::kEedGroup && static_cast<CEedGroup*>(r)->Match(code, value)) {
                return true;
            }
        }
        return false;
    }
    const int c = std::abs(code);
    if (c == RuleValue::kAttributeValue || c == RuleValue::kAttributeTag) {
        int index = value.Long();
        if (index < 0)
            return false;
        for (CSimpleNode* p = records_; p; p = p->getNext()) {
            auto* r = static_cast<CEntityRecord*>(p);
            if (r->RecordType() != CEntityRecord::kAttribute)
                continue;
            // Other records do not count: with index 1 the first attribute lowers it to 0 and the
            // second one is returned.
            if (index-- == 0) {
                auto* a = static_cast<CAttribRecord*>(r);
                value.SetString(c == RuleValue::kAttributeValue ? a->value.CStr() : a->tag.CStr());
                return true;
            }
        }
    }
    return false;
}
