#include "base/SortedListIndex.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t kBlock = 256;

bool sortsAfter(CListNode* listed, CListNode* node, CListCompareContext& context)
{
    context.node = node;
    context.found = nullptr;
    return listed->compare(&context) > 0;
}

} // namespace

void CSortedListIndex::rebuild()
{
    // Valid only once read whole: a shortage on the way leaves it to be read again.
    valid_ = false;
    haveLast_ = followLast_ = false;
    blocks_.clear();
    for (CListNode* n = list_.getHead(); n != nullptr; n = n->getNext()) {
        if (blocks_.empty() || blocks_.back().size() == kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve(2 * kBlock);
        }
        blocks_.back().push_back(n);
    }
    count_ = list_.getCount();
    valid_ = true;
    haveLast_ = followLast_ = false;
}

void CSortedListIndex::findAfter(CListNode* node, CListCompareContext& context, std::size_t& block, std::size_t& place)
{
    // The first block whose last node sorts after the new one, then the first
    // such node in it.
    std::size_t lo = 0, hi = blocks_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (sortsAfter(blocks_[mid].back(), node, context))
            hi = mid;
        else
            lo = mid + 1;
    }
    block = lo;
    place = 0;
    if (block == blocks_.size())
        return;
    const std::vector<CListNode*>& b = blocks_[block];
    std::size_t l = 0, h = b.size() - 1; // b.back() sorts after
    while (l < h) {
        const std::size_t mid = l + (h - l) / 2;
        if (sortsAfter(b[mid], node, context))
            h = mid;
        else
            l = mid + 1;
    }
    place = l;
}

bool CSortedListIndex::findAfterLast(CListNode* node, CListCompareContext& context, std::size_t& block,
                                     std::size_t& place)
{
    if (sortsAfter(blocks_[lastBlock_][lastPlace_], node, context))
        return false;
    block = lastBlock_;
    place = lastPlace_ + 1;
    if (place == blocks_[block].size()) {
        ++block;
        place = 0;
    }
    // The tail of the nodes that sort after node starts at the following one.
    return block == blocks_.size() || sortsAfter(blocks_[block][place], node, context);
}

CListNode* CSortedListIndex::insertSorted(CListNode* node, CListCompareContext& context)
{
    if (node == nullptr || list_.isEmpty()) {
        valid_ = false;
        return list_.insertSorted(node, context);
    }
    if (!valid_ || count_ != list_.getCount())
        rebuild();
    std::size_t block = 0, place = 0;
    const bool followed = followLast_ && findAfterLast(node, context, block, place);
    if (!followed)
        findAfter(node, context, block, place);
    followLast_ = false;
    CListNode* after = block < blocks_.size() ? blocks_[block][place] : nullptr;
    list_.setCurrent(after != nullptr ? after : list_.getTail());
    CListNode* placed = list_.insertSorted(node, context);
    if (placed != node) {
        // Refused as equal to a listed node: the list is as it was.
        valid_ = valid_ && count_ == list_.getCount();
        return placed;
    }
    // The list's walk put it right before `after` (at the end without one)
    // when the compare orders the list; otherwise the index is read again.
    if (node->getNext() != after || count_ + 1 != list_.getCount()) {
        valid_ = false;
        return placed;
    }
    if (after == nullptr) {
        block = blocks_.size() - 1;
        place = blocks_[block].size();
    }
    // Right after the node placed before: the next one is checked there first.
    followLast_ = followed || (haveLast_ && node->getPrev() == blocks_[lastBlock_][lastPlace_]);
    try {
        std::vector<CListNode*>& b = blocks_[block];
        b.insert(b.begin() + std::ptrdiff_t(place), node);
        if (b.size() >= 2 * kBlock) {
            std::vector<CListNode*> upper(b.begin() + std::ptrdiff_t(kBlock), b.end());
            upper.reserve(2 * kBlock);
            blocks_.insert(blocks_.begin() + std::ptrdiff_t(block) + 1, std::move(upper));
            blocks_[block].resize(kBlock);
            if (place >= kBlock) {
                ++block;
                place -= kBlock;
            }
        }
    } catch (const std::bad_alloc&) {
        // The list has the node in its place; only the index could not
        // follow: it is read from the list again on the next insert.
        valid_ = false;
        haveLast_ = followLast_ = false;
        return placed;
    }
    lastBlock_ = block;
    lastPlace_ = place;
    haveLast_ = true;
    ++count_;
    return placed;
}
