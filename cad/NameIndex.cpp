#include "cad/NameIndex.h"

#include "base/NodeList.h"
#include "cad/NamedEntry.h"

#include <cstring>

void CNameIndex::Clear()
{
    // A fresh table: clearing would keep (and walk) every bucket of the old one.
    std::unordered_map<std::string, CNamedEntry*>().swap(byName_);
    last_ = nullptr;
    stale_ = false;
    indexed_ = 0;
}

void CNameIndex::CatchUp(const CNodeList& list)
{
    if (stale_ || list.getCount() < indexed_)
        Clear();
    if (list.getCount() == indexed_)
        return;
    const CListNode* n = last_ ? last_->getNext() : list.getHead();
    for (; n; n = n->getNext()) {
        const auto* e = static_cast<const CNamedEntry*>(n);
        // The first entry of a name stays the one found.
        if (e->HasName())
            byName_.try_emplace(e->Name(), const_cast<CNamedEntry*>(e));
        last_ = n;
    }
    indexed_ = list.getCount();
}

CNamedEntry* CNameIndex::Find(const CNodeList& list, const char* name)
{
    if (!name)
        return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        CatchUp(list);
        const auto it = byName_.find(name);
        if (it == byName_.end())
            return nullptr;
        CNamedEntry* e = it->second;
        if (e->HasName() && std::strcmp(e->Name(), name) == 0)
            return e;
        // Renamed behind the index's back: index the list anew.
        Clear();
    }
    return nullptr;
}
