#pragma once
// A named table entry of a drawing (layer, block) with its selection state
// and the filter text that last selected it.

#include "base/ListNode.h"
#include "cad/HeapString.h"
#include "cad/SelectState.h"

#include <cstdint>

class CNamedEntry : public CListNode {
public:
    const char* Name() const { return name_.IsSet() ? name_.CStr() : nullptr; }
    void SetName(const char* name) { name_.Assign(name); }
    bool HasName() const { return name_.IsSet(); }
    const char* MatchedFilter() const { return matchedFilter_.IsSet() ? matchedFilter_.CStr() : nullptr; }
    CSelectState& State() { return state_; }
    const CSelectState& State() const { return state_; }

    // The entry with exactly that name in the list starting at first, or null
    // (also for a null name).
    static CNamedEntry* Find(CListNode* first, const char* name);
    // strcmp-like on the first n bytes, on the whole name for n = 0.
    int CompareName(const char* text, int n = 0) const;
    // Values 0 and 1 also forget the matched filter.
    void SetState(std::uint32_t value);
    // Wildcard test of the name against the filter (a leading "!" negates).
    // An entry the filter selects gets state; the result is whether the
    // pattern matched, before negation.
    virtual bool MatchFilter(const char* filter, std::uint32_t state);

protected:
    CSelectState state_;
    CHeapString name_;
    CHeapString matchedFilter_;
};
