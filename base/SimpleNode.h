#pragma once
// Node of the intrusive singly linked list CSimpleList. Derived classes carry
// the data and override match for searching and duplicate suppression.

#include <cstdint>

class CSimpleNode {
public:
    CSimpleNode() = default;
    // A copy is a new, unlinked node.
    CSimpleNode(const CSimpleNode&) {}
    CSimpleNode& operator=(const CSimpleNode&) { return *this; }
    virtual ~CSimpleNode() = default;

    // 0 means a match; the key's meaning belongs to the derived class. A plain
    // node matches everything.
    virtual std::int32_t match(CSimpleNode* other, std::int32_t key);

    CSimpleNode* getNext() const { return next_; }
    void clearNext() { next_ = nullptr; }
    // Takes the following node out of the chain and returns it (null when none).
    CSimpleNode* unlinkNext();

private:
    friend class CSimpleList;
    CSimpleNode* next_ = nullptr;
};
