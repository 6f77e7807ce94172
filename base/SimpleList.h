#pragma once
// Intrusive singly linked chain reached through its first node; no count and
// no tail. Callers allocate the nodes; only deleteAll and moveAllTo with
// dropDuplicates delete them. Not thread-safe.

#include "base/SimpleNode.h"

#include <cstdint>

class CSimpleList {
public:
    explicit CSimpleList(CSimpleNode* first = nullptr) : first_(first) {}
    CSimpleList(const CSimpleList&) = delete;
    CSimpleList& operator=(const CSimpleList&) = delete;
    // Deletes no nodes.
    virtual ~CSimpleList() = default;

    CSimpleNode* getFirst() const { return first_; }
    CSimpleNode* last() const;

    // First node whose match against node (key 0) gives 0.
    CSimpleNode* find(CSimpleNode* node) const;
    // First node whose match against no node with key gives 0.
    CSimpleNode* findKey(std::int32_t key) const;

    // At the end or as the new first node; a chain behind node comes along.
    void link(CSimpleNode* node, bool atEnd);
    // The matching node when there is one (nothing linked), else node, linked.
    CSimpleNode* addUnique(CSimpleNode* node, bool atEnd);
    // True when node was linked.
    bool add(CSimpleNode* node, bool unique, bool atEnd);

    void deleteAll();

    // Takes node out after predecessor, or as the first node when there is no
    // predecessor; returns the node that now follows predecessor (or the new first).
    CSimpleNode* unlink(CSimpleNode* node, CSimpleNode* predecessor);
    // Without successorFlag takes node (the first when null) out of the chain;
    // with it takes out the node after node.
    CSimpleNode* remove(CSimpleNode* node = nullptr, bool successorFlag = false);

    // Hands all nodes to other: dropping (deleting) those other already
    // matches, one by one to other's front (reversed) or as one block before
    // other's nodes. This list is empty afterwards.
    void moveAllTo(CSimpleList& other, bool dropDuplicates, bool oneByOne);

private:
    CSimpleNode* first_ = nullptr;
};
