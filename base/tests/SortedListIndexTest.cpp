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
        const int other = static_cast<KeyNode*>(context->node)->key;
        return key < other ? -1 : (key > other ? 1 : 0);
    }
    int key;
    int id;
};

using Owning = mox::testing::OwningList;

std::vector<std::pair<int, int>> contents(const CNodeList& list) { return mox::testing::listContents<KeyNode>(list); }

// Shuffled keys with many equal ones (few distinct keys) and with hardly any:
// the index places every node where the list's own sorted insert puts it,
// refused nodes and the cursor included.
TEST(SortedListIndex, PlacesAsTheListsOwnSortedInsert)
{
    struct Case {
        int count, distinct;
        bool unique;
    } cases[] = {{2000, 7, false}, {2000, 7, true}, {3000, 2500, false}, {3000, 2500, true}, {1, 1, false}};
    std::mt19937 random(32);
    for (const Case& c : cases) {
        std::vector<int> keys(std::size_t(c.count));
        for (int& k : keys)
            k = int(random() % unsigned(c.distinct));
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
        EXPECT_EQ(contents(own), contents(indexed)) << c.count << " keys, " << c.distinct << " distinct";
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
}

} // namespace
