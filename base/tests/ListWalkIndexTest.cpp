#include "base/ListWalkIndex.h"

#include "base/tests/NodeListTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// A key, a tag and an arrival id. As the macros of the conversion compare:
// nodes of equal key are equal only when the node, or a node of the same key
// next to it in the list, carries the new node's tag; otherwise the listed
// node sorts before the new one. The key context compares keys alone.
const CListCompareContext* keyContext = nullptr;

struct TagNode : CListNode {
    TagNode(int k, int t, int i) : key(k), tag(t), id(i) {}
    std::int32_t compare(CListCompareContext* context) override
    {
        const auto* other = static_cast<TagNode*>(context->node);
        if (key != other->key)
            return key < other->key ? -1 : 1;
        if (context == keyContext || tag == other->tag)
            return 0;
        for (int direction : {0, 1})
            for (CListNode* p = getNeighbour(direction); p; p = p->getNeighbour(direction)) {
                auto* n = static_cast<TagNode*>(p);
                if (n->key != other->key)
                    break;
                if (n->tag == other->tag) {
                    context->found = n;
                    return 0;
                }
            }
        return -1;
    }
    int key, tag, id;
};

struct KeyContext : CListCompareContext {
    KeyContext() { keyContext = this; }
    ~KeyContext() { keyContext = nullptr; }
};

using Owning = mox::testing::OwningList;

std::vector<std::pair<int, int>> contents(const CNodeList& list) { return mox::testing::listContents<TagNode>(list); }

int idOf(CListNode* n) { return n ? static_cast<TagNode*>(n)->id : -1; }

// Shuffled nodes, placed by the list's walk from its cursor, between runs of
// nodes appended unsorted at the end (as the saw expert appends the cuts of
// a polyline): the index places every node where the list's own
// insertSorted puts it, refused nodes, returned equals and the cursor
// included; with many equal keys and tags and with hardly any.
TEST(ListWalkIndex, PlacesAsTheListsOwnWalkFromTheCursor)
{
    struct Case {
        int count, distinct, tags;
        bool unique;
        int appendPercent;
    } cases[] = {
        {3000, 9, 3, true, 20},     {3000, 9, 3, false, 20},    {4000, 3000, 2, true, 10}, {4000, 3000, 2, false, 10},
        {2000, 50, 1000, true, 50}, {2000, 50, 1000, false, 0}, {1, 1, 1, true, 0},
    };
    std::mt19937 random(32);
    for (const Case& c : cases) {
        Owning own, indexed;
        KeyContext keys;
        CListWalkIndex index(indexed, keys);
        CListCompareContext context;
        context.unique = c.unique;
        for (int i = 0; i < c.count; ++i) {
            const int key = int(random() % unsigned(c.distinct));
            const int tag = int(random() % unsigned(c.tags));
            auto* a = new TagNode(key, tag, i);
            auto* b = new TagNode(key, tag, i);
            if (int(random() % 100) < c.appendPercent) {
                own.last();
                own.insert(a, 1);
                index.append(b);
            } else {
                CListNode* placedA = own.insertSorted(a, context);
                CListNode* placedB = index.insertSorted(b, context);
                ASSERT_EQ(placedA == a, placedB == b) << "node " << i;
                if (placedA != a) {
                    EXPECT_EQ(idOf(placedA), idOf(placedB)) << "node " << i;
                    delete a;
                    delete b;
                }
            }
            ASSERT_EQ(idOf(own.current()), idOf(indexed.current())) << "node " << i;
        }
        EXPECT_EQ(contents(own), contents(indexed)) << c.count << " nodes, " << c.distinct << " keys";
    }
}

// A list changed behind the index's back (nodes taken out and appended by the
// list itself, the cursor moved) is read again on the next insert.
TEST(ListWalkIndex, FollowsChangesOfTheList)
{
    Owning list, reference;
    KeyContext keys;
    CListWalkIndex index(list, keys);
    CListCompareContext context;
    context.unique = true;
    auto both = [&](int key, int id) {
        auto* n = new TagNode(key, 0, id);
        if (index.insertSorted(n, context) != n)
            delete n;
        auto* r = new TagNode(key, 0, id);
        if (reference.insertSorted(r, context) != r)
            delete r;
    };
    for (int i = 0; i < 200; ++i)
        both((i * 37) % 150, i);
    for (int i = 0; i < 10; ++i) {
        delete list.remove(list.getHead());
        delete reference.remove(reference.getHead());
    }
    for (int i = 0; i < 50; ++i)
        both((i * 29) % 170, 1000 + i);
    for (int i = 0; i < 5; ++i) {
        list.add(new TagNode(1000 - i, 0, 500 + i), 1);
        reference.add(new TagNode(1000 - i, 0, 500 + i), 1);
    }
    list.setCurrentAt(40);
    reference.setCurrentAt(40);
    for (int i = 0; i < 200; ++i)
        both((i * 13) % 300, 2000 + i);
    EXPECT_EQ(contents(list), contents(reference));
    index.reset();
    list.first();
    reference.first();
    both(5000, 9000);
    EXPECT_EQ(contents(list), contents(reference));
}

} // namespace
