#pragma once
// Hashed look-up of the named entries (layers, blocks) of one list, so that
// finding an entry by its name costs the same however many entries the
// drawing has. Names compare exactly; of two entries with one name the first
// in the list is found, as a walk over the list would find it.
//
// The index follows the list lazily: entries appended since the last look-up
// are indexed at the next one, with the names they have then. An entry that
// is renamed after it was indexed must be reported (Invalidate); entries
// leave the list only all together, followed by Clear.

#include <string>
#include <unordered_map>

class CListNode;
class CNamedEntry;
class CNodeList;

class CNameIndex {
public:
    CNamedEntry* Find(const CNodeList& list, const char* name);
    // Forgets everything; the next look-up indexes the list anew.
    void Clear();
    // Some entry was renamed: the next look-up indexes the list anew.
    void Invalidate() { stale_ = true; }

private:
    void CatchUp(const CNodeList& list);

    std::unordered_map<std::string, CNamedEntry*> byName_;
    const CListNode* last_ = nullptr; // the last entry indexed
    unsigned indexed_ = 0; // entries in the list at the last catch-up
    bool stale_ = false;
};
