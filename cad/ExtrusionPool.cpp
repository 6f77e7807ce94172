#include "cad/ExtrusionPool.h"

#include "base/SimpleList.h"
#include "cad/CoordSystem.h"

#include <new>

namespace {

constexpr double kTolerance = 1e-6;

// Never destroyed: entities released after the module's static objects are
// gone must still find their entries.
CSimpleList& Entries()
{
    static CSimpleList* list = new CSimpleList;
    return *list;
}

}  // namespace

const CPoint3D& CExtrusionPool::Default()
{
    static const CPoint3D direction(0, 0, 1);
    return direction;
}

CExtrusionEntry* CExtrusionPool::Acquire(const CPoint3D& direction)
{
    if (direction.IsEqual(Default(), kTolerance)) return nullptr;
    // The first entry within the tolerance wins, so nearby directions share
    // the one acquired first.
    for (CSimpleNode* n = Entries().getFirst(); n; n = n->getNext()) {
        auto* e = static_cast<CExtrusionEntry*>(n);
        if (e->direction_.IsEqual(direction, kTolerance)) {
            ++e->references_;
            return e;
        }
    }
    auto* e = new (std::nothrow) CExtrusionEntry(direction);
    if (!e) return nullptr;
    Entries().link(e, false);
    return e;
}

void CExtrusionPool::Release(CExtrusionEntry* entry)
{
    if (!entry) return;
    if (entry->references_ <= 1) {
        if (Entries().remove(entry)) delete entry;
        return;
    }
    --entry->references_;
}

void CExtrusionPool::SetupOcs(CCoordSystem& system, const CExtrusionEntry* entry)
{
    if (entry) system.SetOcs(entry->Direction());
    else system.ClearOcs();
}

int CExtrusionPool::Count()
{
    int n = 0;
    for (CSimpleNode* p = Entries().getFirst(); p; p = p->getNext()) ++n;
    return n;
}
