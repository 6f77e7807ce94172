#include "base/SortedListIndex.h"

#include "base/tests/NodeListTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// A key and an arrival id; equal keys compare equal, whatever the ids.
struct KeyNode : CListNode {
    KeyNode(int k, int i) : key(k), id(i) {}
    std::int32_t compare(CListCompareContext* context) override
    {
        ++compares;
        const int other = static_cast<KeyNode*>(context->node)->key;
        return key < other ? -1 : (key > other ? 1 : 0);
    }
    int key;
    int id;
    static inline long compares = 0;
};

using Owning = mox::testing::OwningList;

std::vector<std::pair<int, int>> contents(const CNodeList& list) { return mox::testing::listContents<KeyNode>(list); }

// Keys with many equal ones (few distinct keys) and with hardly any, shuffled
// or arriving in order (ascending, descending, ascending runs that start
// anew, as a list sorted again or a drawing drawn along rows): the index
// places every node where the list's own sorted insert puts it, refused
// nodes and the cursor included.
TEST(SortedListIndex, PlacesAsTheListsOwnSortedInsert)
{
    enum class Order { Shuffled, Ascending, Descending, Runs };
    struct Case {
        int count, distinct;
        bool unique;
        Order order;
    } cases[] = {
        {2000, 7, false, Order::Shuffled},    {2000, 7, true, Order::Shuffled},
        {3000, 2500, false, Order::Shuffled}, {3000, 2500, true, Order::Shuffled},
        {1, 1, false, Order::Shuffled},       {3000, 2500, false, Order::Ascending},
        {3000, 40, true, Order::Ascending},   {3000, 2500, false, Order::Descending},
        {3000, 40, true, Order::Descending},  {3000, 2500, false, Order::Runs},
        {3000, 2500, true, Order::Runs},      {3000, 40, false, Order::Runs},
    };
    std::mt19937 random(32);
    for (const Case& c : cases) {
        std::vector<int> keys(std::size_t(c.count));
        for (int& k : keys)
            k = int(random() % unsigned(c.distinct));
        if (c.order == Order::Ascending)
            std::sort(keys.begin(), keys.end());
        else if (c.order == Order::Descending)
            std::sort(keys.rbegin(), keys.rend());
        else if (c.order == Order::Runs)
            for (std::size_t i = 0; i < keys.size(); i += 700) // runs longer than a block of the index
                std::sort(keys.begin() + std::ptrdiff_t(i), keys.begin() + std::ptrdiff_t(std::min(i + 700, keys.size())));
        Owning own, indexed;
        CSortedListIndex index(indexed);
        CListCompareContext context;
        context.unique = c.unique;
        for (int i = 0; i < c.count; ++i) {
            auto* a = new KeyNode(keys[std::size_t(i)], i);
            auto* b = new KeyNode(keys[std::size_t(i)], i);
            CListNode* placedA = own.insertSorted(a, context);
            CListNode* placedB = index.insertSorted(b, context);
            ASSERT_EQ(placedA == a, placedB == b) << "node " << i;
            if (placedA != a) {
                EXPECT_EQ(static_cast<KeyNode*>(placedA)->id, static_cast<KeyNode*>(placedB)->id);
                delete a;
                delete b;
            }
            ASSERT_EQ(static_cast<KeyNode*>(own.current())->id, static_cast<KeyNode*>(indexed.current())->id);
        }
        EXPECT_EQ(contents(own), contents(indexed))
            << c.count << " keys, " << c.distinct << " distinct, order " << int(c.order);
    }
}

// The index's point: shuffled nodes are placed with about log2(n) compares
// each, nodes in order with one or two, never with walks along the list.
// (An index that lost track of its blocks still places every node right,
// through the list's own walk, but at up to n compares a node.)
TEST(SortedListIndex, PlacesWithLogarithmicCompares)
{
    constexpr int n = 20000;
    std::vector<int> keys(n);
    for (int i = 0; i < n; ++i)
        keys[std::size_t(i)] = i;
    std::mt19937 random(11);
    std::shuffle(keys.begin(), keys.end(), random);
    for (bool sorted : {false, true}) {
        if (sorted)
            std::sort(keys.begin(), keys.end());
        Owning list;
        CSortedListIndex index(list);
        CListCompareContext context;
        KeyNode::compares = 0;
        for (int i = 0; i < n; ++i)
            index.insertSorted(new KeyNode(keys[std::size_t(i)], i), context);
        ASSERT_EQ(list.getCount(), std::uint32_t(n));
        EXPECT_LT(KeyNode::compares, sorted ? 4L * n : 20L * n) << (sorted ? "in order" : "shuffled");
    }
}

// A list changed behind the index's back (nodes taken out, others placed by
// the list itself) is read again; the sort of a list orders as inserting its
// nodes one by one.
TEST(SortedListIndex, FollowsChangesOfTheListAndSortAgreesWithInsertion)
{
    Owning list, reference;
    CSortedListIndex index(list);
    CListCompareContext context;
    auto both = [&](int key, int id, bool byIndex) {
        auto* n = new KeyNode(key, id);
        (byIndex ? index.insertSorted(n, context) : list.insertSorted(n, context));
        reference.insertSorted(new KeyNode(key, id), context);
    };
    for (int i = 0; i < 100; ++i)
        both((i * 37) % 50, i, true);
    for (int i = 0; i < 10; ++i) {
        delete list.remove(list.getHead());
        delete reference.remove(reference.getHead());
    }
    both(25, 1000, false);
    for (int i = 0; i < 100; ++i)
        both((i * 13) % 60, 2000 + i, true);
    EXPECT_EQ(contents(list), contents(reference));

    std::mt19937 random(7);
    std::vector<int> keys(5000);
    for (int& k : keys)
        k = int(random() % 40);
    Owning sorted, inserted;
    CListCompareContext unique;
    unique.unique = true;
    for (int i = 0; i < int(keys.size()); ++i) {
        sorted.add(new KeyNode(keys[std::size_t(i)], i), 1);
        auto* n = new KeyNode(keys[std::size_t(i)], i);
        if (inserted.insertSorted(n, unique) != n)
            delete n;
    }
    sorted.sort(unique);
    EXPECT_EQ(contents(sorted), contents(inserted));

    // Sorted again after every third node was taken out and appended in its
    // order: as inserting the nodes one by one.
    Owning again, reference2;
    for (int i = 0; i < 5000; ++i) {
        auto* n = new KeyNode(int(random() % 3000), i);
        if (again.insertSorted(n, unique) != n)
            delete n;
    }
    Owning taken;
    CListNode* p = again.getHead();
    for (int i = 0; p; ++i) {
        CListNode* following = p->getNext();
        if (i % 3 == 0)
            taken.add(again.remove(p), 1);
        p = following;
    }
    while (CListNode* n = taken.getHead())
        again.add(taken.remove(n), 1);
    for (p = again.getHead(); p; p = p->getNext()) {
        auto* n = new KeyNode(static_cast<KeyNode*>(p)->key, static_cast<KeyNode*>(p)->id);
        if (reference2.insertSorted(n, unique) != n)
            delete n;
    }
    again.sort(unique);
    EXPECT_EQ(contents(again), contents(reference2));
}

} // namespace
