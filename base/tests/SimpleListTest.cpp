/*
 * Exercises CSimpleList, a chain of CSimpleNode objects, with nodes that carry an int so that the
 * order can be read back as a vector. The tests link, find, remove and move nodes, and compare
 * both the values and the returned pointers. A plain CSimpleList is expected to leave its nodes
 * alone when it dies, so it can hold stack nodes or share a chain; the owning subclass deletes
 * what is still linked. A node taken out therefore belongs to the test, which has to delete it.
 */
#include "base/SimpleList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Matches by value; with no node it matches by key. Counts its deletion.
struct ValueNode : CSimpleNode {
    // The counter is shared by the nodes of a list and must outlive them, so tests declare it
    // before the lists.
    ValueNode(int v, int* deletions = nullptr) : value(v), deleted(deletions) {}
    ~ValueNode() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }
    // Returns 0 for a match, so the result must not be read as a bool. The key is ignored as soon
    // as a node is given, and the cast requires that node to be a ValueNode.
    std::int32_t match(CSimpleNode* other, std::int32_t key) override
    {
        int wanted = other != nullptr ? static_cast<ValueNode*>(other)->value : key;
        return value == wanted ? 0 : 1;
    }
    int value;
    int* deleted;
};

std::vector<int> values(const CSimpleList& list)
{
    std::vector<int> out;
    for (CSimpleNode* p = list.getFirst(); p != nullptr; p = p->getNext())
        out.push_back(static_cast<ValueNode*>(p)->value);
    return out;
}

struct OwningSimpleList : CSimpleList {
    // Deletes whatever is linked at the end, so nodes on the stack must not be put into this list.
    ~OwningSimpleList() override { deleteAll(); }
    void append(std::initializer_list<int> vs, int* deletions = nullptr)
    {
        for (int v : vs)
            link(new ValueNode(v, deletions), true);
    }
};

} // namespace

TEST(SimpleList, LinkAtEndOrFrontBringsAChainAlong)
{
    OwningSimpleList list;
    list.append({2, 3});
    auto* a = new ValueNode(0);
    auto* b = new ValueNode(1);
    // chain still points at a and b after they are linked into list; only list deletes them.
    CSimpleList chain(a);
    chain.link(b, true);
    // Linking a at the front brings b along: the old first node, 2, has to follow b, the end of
    // the chain, or 1 would be lost.
    list.link(a, false);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3}));
    // Linking null must change nothing; the values are compared once for this call and the next.
    list.link(nullptr, true);
    list.link(list.last(), true); // already in the chain: no loop
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(static_cast<ValueNode*>(list.last())->value, 3);
    CSimpleList empty;
    EXPECT_EQ(empty.last(), nullptr);
}

TEST(SimpleList, FindByNodeOrKey)
{
    OwningSimpleList list;
    list.append({4, 5, 6});
    // The probe only lends its value to match and is never linked, so it can live on the stack.
    ValueNode probe(5);
    ASSERT_NE(list.find(&probe), nullptr);
    EXPECT_EQ(static_cast<ValueNode*>(list.find(&probe))->value, 5);
    // findKey has no node to hand over, which takes match into its key branch.
    EXPECT_EQ(static_cast<ValueNode*>(list.findKey(6))->value, 6);
    EXPECT_EQ(list.findKey(7), nullptr);
}

TEST(SimpleList, PlainNodesMatchEverything)
{
    CSimpleNode a, b;
    CSimpleList list(&a);
    // Base nodes match each other, so b counts as a duplicate of a; addUnique hands back the node
    // already there and leaves b unlinked.
    EXPECT_EQ(list.addUnique(&b, true), &a);
    EXPECT_FALSE(list.add(&b, true, true));
    EXPECT_EQ(a.getNext(), nullptr);
    // With the second argument false, no match is looked for and b is appended.
    EXPECT_TRUE(list.add(&b, false, true));
    EXPECT_EQ(a.getNext(), &b);
}

TEST(SimpleList, RemoveAndUnlink)
{
    struct Case {
        const char* name;
        int nodeIndex; // -1: no node
        // When true, the node after the named one is removed: index 0 takes out 2, and index 2
        // finds nothing behind 3.
        bool successor;
        int removedValue; // -1: nothing removed
        std::vector<int> after;
    };
    const Case cases[] = {
        {"FirstByDefault", -1, false, 1, {2, 3}},
        {"Middle", 1, false, 2, {1, 3}},
        {"Last", 2, false, 3, {1, 2}},
        {"SuccessorOfFirst", 0, true, 2, {1, 3}},
        {"SuccessorOfLast", 2, true, -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwningSimpleList list;
        list.append({1, 2, 3});
        std::vector<CSimpleNode*> nodes;
        for (CSimpleNode* p = list.getFirst(); p != nullptr; p = p->getNext())
            nodes.push_back(p);
        CSimpleNode* removed = list.remove(c.nodeIndex < 0 ? nullptr : nodes[c.nodeIndex], c.successor);
        if (c.removedValue < 0) {
            EXPECT_EQ(removed, nullptr);
        } else {
            ASSERT_NE(removed, nullptr);
            EXPECT_EQ(static_cast<ValueNode*>(removed)->value, c.removedValue);
            // The removed node must let go of its successor, because link brings a whole chain
            // along and would carry the rest of this list with it.
            EXPECT_EQ(removed->getNext(), nullptr);
            delete removed;
        }
        EXPECT_EQ(values(list), c.after);
    }

    OwningSimpleList list;
    list.append({1, 2, 3});
    ValueNode foreign(9);
    EXPECT_EQ(list.remove(&foreign), nullptr);
    CSimpleNode* first = list.getFirst();
    CSimpleNode* second = first->getNext();
    EXPECT_EQ(list.unlink(second, nullptr), nullptr); // neither first nor given a predecessor
    CSimpleNode* third = second->getNext();
    // unlink returns the node that followed the removed one. Given the predecessor, it joins 1 to
    // 3, and only then can the second node be deleted.
    EXPECT_EQ(list.unlink(second, first), third);
    EXPECT_EQ(first->getNext(), third);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
    delete second;
    EXPECT_EQ(list.unlink(first, nullptr), third);
    EXPECT_EQ(list.getFirst(), third);
    EXPECT_EQ(values(list), (std::vector<int>{3}));
    delete first;
}

TEST(SimpleList, MoveAllToAsBlockOrOneByOne)
{
    {
        OwningSimpleList src, dst;
        src.append({1, 2, 3});
        dst.append({9});
        src.moveAllTo(dst, false, false);
        // The block goes in front of 9 with its order kept.
        EXPECT_EQ(values(dst), (std::vector<int>{1, 2, 3, 9}));
        EXPECT_EQ(src.getFirst(), nullptr);
    }
    {
        OwningSimpleList src, dst;
        src.append({1, 2, 3});
        dst.append({9});
        src.moveAllTo(dst, false, true);
        // Moved singly to the front, each node lands before the last one: 1 9, then 2 1 9, then 3
        // 2 1 9.
        EXPECT_EQ(values(dst), (std::vector<int>{3, 2, 1, 9}));
        EXPECT_EQ(src.getFirst(), nullptr);
    }
}

TEST(SimpleList, MoveAllToDropsDuplicatesWhereverTheyStand)
{
    int deletions = 0;
    OwningSimpleList src, dst;
    src.append({5, 1, 5, 2, 6, 6}, &deletions);
    dst.append({5, 6});
    src.moveAllTo(dst, true, false);
    // Both 5s and both 6s of src already stand in dst, so four nodes are deleted and 1 and 2 move.
    // Only nodes of src carry the counter, and it is read before the lists die.
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(values(dst), (std::vector<int>{1, 2, 5, 6}));
    EXPECT_EQ(src.getFirst(), nullptr);
}

TEST(SimpleList, MoveAllToWithOnlyDuplicatesLeavesOtherAsItWas)
{
    int deletions = 0;
    OwningSimpleList src, dst;
    src.append({7, 8, 7}, &deletions);
    dst.append({8, 7});
    CSimpleNode* before = dst.getFirst();
    src.moveAllTo(dst, true, true);
    EXPECT_EQ(deletions, 3);
    // The same first node, not just an equal value: with nothing left to move, dst must not be
    // relinked.
    EXPECT_EQ(dst.getFirst(), before);
    EXPECT_EQ(values(dst), (std::vector<int>{8, 7}));
    EXPECT_EQ(src.getFirst(), nullptr);
}
