/*
 * Exercises a doubly linked list whose links sit in the nodes themselves, along with its cursor,
 * the current node that many calls start from or move. Test nodes carry a value to sort by and an
 * ID to tell equal values apart. Most tests build a list, run one operation and compare the
 * values, the cursor and the count, then walk the chain in both directions. Ownership decides
 * which list type is used: OwningList deletes its nodes, so they must come from new, while a plain
 * CNodeList leaves them to the test.
 */
#include "base/NodeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A node with a sort value and an arrival id; it counts its own deletion.
struct IntNode : CListNode {
    IntNode(int v, int i = 0, int* deletions = nullptr) : value(v), id(i), deleted(deletions) {}
    ~IntNode() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }
    // Gives the order of this node relative to context->node: negative when this one comes first,
    // 0 when they are equal. The cast relies on a list holding nothing but IntNodes.
    std::int32_t compare(CListCompareContext* context) override
    {
        int other = static_cast<IntNode*>(context->node)->value;
        return value < other ? -1 : (value > other ? 1 : 0);
    }
    int value;
    int id;
    // May be null for nodes nobody counts. Otherwise the counter has to outlive the node, so tests
    // declare it before the list.
    int* deleted;
};

int valueOf(CListNode* n) { return static_cast<IntNode*>(n)->value; }

std::vector<int> values(const CNodeList& list)
{
    std::vector<int> out;
    for (CListNode* p = list.getHead(); p != nullptr; p = p->getNext())
        out.push_back(valueOf(p));
    return out;
}

// Shows the order among nodes of equal value, which values() cannot.
std::vector<int> ids(const CNodeList& list)
{
    std::vector<int> out;
    for (CListNode* p = list.getHead(); p != nullptr; p = p->getNext())
        out.push_back(static_cast<IntNode*>(p)->id);
    return out;
}

// Walks back from the tail too, so a broken back link shows.
std::vector<int> valuesBackward(const CNodeList& list)
{
    std::vector<int> out;
    for (CListNode* p = list.getTail(); p != nullptr; p = p->getPrev())
        out.insert(out.begin(), valueOf(p));
    return out;
}

// A list that owns its nodes, as derived lists of the other libraries do.
struct OwningList : CNodeList {
    ~OwningList() override
    {
        // deleteAll does nothing without a cursor, and a list may have nodes but none, so the
        // cursor is set first.
        first();
        deleteAll();
    }
    std::vector<IntNode*> append(std::initializer_list<int> vs, int* deletions = nullptr)
    {
        std::vector<IntNode*> nodes;
        for (int v : vs) {
            // The count before adding serves as the ID, so nodes appended to an empty list are
            // numbered 0, 1, 2 in order of arrival.
            auto* n = new IntNode(v, static_cast<int>(getCount()), deletions);
            add(n, 1);
            nodes.push_back(n);
        }
        // Lets a test name nodes by their original position even after the list has been
        // reordered.
        return nodes;
    }
};

// Holds for any whole list: both directions give the same values, and the stored count matches the
// nodes found. A cut that leaves the count alone breaks the second part until the chain is pasted
// back.
void expectConsistent(const CNodeList& list)
{
    EXPECT_EQ(values(list), valuesBackward(list));
    EXPECT_EQ(values(list).size(), list.getCount());
}

} // namespace

TEST(NodeList, InsertIntoEmptyListIgnoresWhereButNonEmptyRefusesIt)
{
    OwningList list;
    auto* a = new IntNode(1);
    EXPECT_EQ(list.insert(a, 7), a);
    EXPECT_EQ(list.getHead(), a);
    EXPECT_EQ(list.getTail(), a);
    EXPECT_EQ(list.current(), a);
    // On the stack, which is fine because the list must refuse it; if it were taken in, OwningList
    // would delete it.
    IntNode b(2);
    EXPECT_EQ(list.insert(&b, 7), nullptr);
    EXPECT_EQ(list.getCount(), 1u);
    EXPECT_FALSE(b.isLinked());
}

TEST(NodeList, InsertPlacesBeforeOrAfterCursorAndMovesIt)
{
    OwningList list;
    auto nodes = list.append({1, 3});
    list.first();
    auto* two = new IntNode(2);
    EXPECT_EQ(list.insert(two, 1), two);
    // The cursor goes to the inserted node, so the test sets it anew before each further insert.
    EXPECT_EQ(list.current(), two);
    auto* zero = new IntNode(0);
    list.first();
    list.insert(zero, 0);
    EXPECT_EQ(list.getHead(), zero);
    list.last();
    auto* four = new IntNode(4);
    list.insert(four, 1);
    EXPECT_EQ(list.getTail(), four);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3, 4}));
    expectConsistent(list);
}

TEST(NodeList, RefusesLinkedNodesAndTheSoleNodeItself)
{
    OwningList list;
    auto nodes = list.append({1});
    // The sole node has no links; inserting it again would link it to itself.
    EXPECT_EQ(list.insert(nodes[0], 1), nullptr);
    EXPECT_EQ(list.add(nodes[0], 0), nullptr);
    list.append({2});
    // Now the node has a neighbour, so its links alone show that it belongs to a list.
    EXPECT_EQ(list.insert(nodes[0], 1), nullptr);
    EXPECT_EQ(list.insertAt(list.getTail(), nodes[0], 1), nullptr);
    EXPECT_EQ(list.insert(nullptr, 1), nullptr);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2}));
    expectConsistent(list);
}

TEST(NodeList, CursorStepsStopAtTheEnds)
{
    OwningList list;
    auto n = list.append({1, 2, 3, 4});
    list.last();
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.current(), n[3]);
    list.setCurrent(n[1]);
    // A move is done in full or not at all: from the second of four nodes three steps are too
    // many, and the cursor stays.
    EXPECT_EQ(list.move(3), nullptr); // only two nodes follow
    EXPECT_EQ(list.current(), n[1]);
    EXPECT_EQ(list.move(2), n[3]);
    EXPECT_EQ(list.move(-3), n[0]);
    EXPECT_EQ(list.move(0), n[0]);
    EXPECT_EQ(list.prev(), nullptr);
    EXPECT_EQ(list.current(), n[0]);
    // INT32_MIN has no positive counterpart in 32 bits, so a step count made by changing the sign
    // would overflow.
    EXPECT_EQ(list.move(INT32_MIN), nullptr);

    CNodeList empty;
    EXPECT_EQ(empty.next(), nullptr);
    EXPECT_EQ(empty.move(1), nullptr);
    EXPECT_EQ(empty.first(), nullptr);
}

TEST(NodeList, IndexAccessAndMembership)
{
    OwningList list;
    auto n = list.append({10, 20, 30});
    list.first();
    // getAt just looks; setCurrentAt below takes the cursor along.
    EXPECT_EQ(list.getAt(2), n[2]);
    EXPECT_EQ(list.current(), n[0]);
    EXPECT_EQ(list.getAt(3), nullptr);
    EXPECT_EQ(list.setCurrentAt(1), n[1]);
    EXPECT_EQ(list.current(), n[1]);
    std::uint32_t index = 99;
    // Without a node the index is that of the cursor.
    EXPECT_TRUE(list.getIndex(index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(list.getIndex(index, n[2]));
    EXPECT_EQ(index, 2u);
    IntNode foreign(0);
    EXPECT_FALSE(list.getIndex(index, &foreign));
    EXPECT_FALSE(list.contains(&foreign));
    // With true as second argument a node from outside is refused, and the cursor stays where it
    // was.
    EXPECT_EQ(list.setCurrent(&foreign, true), nullptr);
    EXPECT_EQ(list.current(), n[1]);
    EXPECT_EQ(list.setCurrent(nullptr), nullptr);
    EXPECT_EQ(list.current(), n[1]);

    CNodeList empty;
    // Starts at 5 to show that the failing call sets the index to 0 and does not leave it
    // untouched.
    index = 5;
    EXPECT_FALSE(empty.getIndex(index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(empty.getAt(0), nullptr);
}

TEST(NodeList, AddAppendsOrPrependsAndInsertAtKeepsTheCursor)
{
    OwningList list;
    auto* b = new IntNode(2);
    list.add(b, 1);
    list.add(new IntNode(3), 1);
    list.add(new IntNode(1), 0);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    list.setCurrent(b);
    auto* x = new IntNode(9);
    // insertAt takes its place from the node it is given and not from the cursor, which stays on
    // b.
    EXPECT_EQ(list.insertAt(list.getTail(), x, 1), x);
    EXPECT_EQ(list.getTail(), x);
    EXPECT_EQ(list.current(), b);
    auto* y = new IntNode(0);
    list.insertAt(list.getHead(), y, 0);
    EXPECT_EQ(list.getHead(), y);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3, 9}));
    expectConsistent(list);
}

// The rule for the cursor after a removal: it goes to the node that followed, at the tail to the
// one before, and to none when the list is empty.
struct RemoveCase {
    const char* name;
    std::vector<int> start;
    int cursorIndex;
    std::vector<int> after;
    int cursorValueAfter; // -1: no cursor
};

void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class NodeListRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(NodeListRemove, CursorFollowsTheRule)
{
    const RemoveCase& c = GetParam();
    // A plain list, because the unique_ptrs own the nodes; the removed node can still be examined
    // afterwards.
    CNodeList list;
    std::vector<std::unique_ptr<IntNode>> nodes;
    for (int v : c.start) {
        nodes.push_back(std::make_unique<IntNode>(v));
        list.add(nodes.back().get(), 1);
    }
    list.setCurrentAt(static_cast<std::uint32_t>(c.cursorIndex));
    CListNode* removed = list.remove();
    EXPECT_EQ(removed, nodes[c.cursorIndex].get());
    // A removed node has both links cleared, which is what lets it be inserted again.
    EXPECT_FALSE(removed->isLinked());
    EXPECT_EQ(values(list), c.after);
    expectConsistent(list);
    if (c.cursorValueAfter < 0) {
        EXPECT_EQ(list.current(), nullptr);
        EXPECT_EQ(list.getHead(), nullptr);
        EXPECT_EQ(list.getTail(), nullptr);
    } else {
        ASSERT_NE(list.current(), nullptr);
        EXPECT_EQ(valueOf(list.current()), c.cursorValueAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeListRemove,
                         testing::Values(RemoveCase{"Middle", {1, 2, 3}, 1, {1, 3}, 3},
                                         RemoveCase{"Tail", {1, 2, 3}, 2, {1, 2}, 2},
                                         RemoveCase{"Head", {1, 2, 3}, 0, {2, 3}, 2},
                                         RemoveCase{"Only", {1}, 0, {}, -1}),
                         [](const testing::TestParamInfo<RemoveCase>& info) { return info.param.name; });

TEST(NodeList, RemoveRefusesWithoutCursorOrForeignNode)
{
    OwningList list;
    list.append({1, 2});
    IntNode foreign(5);
    EXPECT_EQ(list.remove(&foreign), nullptr);
    EXPECT_EQ(list.getCount(), 2u);
    CNodeList empty;
    EXPECT_EQ(empty.remove(), nullptr);
}

TEST(NodeList, DeleteAllDeletesEveryNodeFromAnyCursor)
{
    // Declared outside the block so that it is still there when the list's destructor runs.
    int deletions = 0;
    {
        OwningList list;
        auto n = list.append({1, 2, 3, 4, 5}, &deletions);
        // The cursor in the middle shows that the nodes before it are deleted too.
        list.setCurrent(n[2]);
        list.deleteAll();
        EXPECT_EQ(deletions, 5);
        EXPECT_EQ(list.getCount(), 0u);
        EXPECT_EQ(list.getHead(), nullptr);
    }
}

// Insert a node equal to the two 5s with the cursor on each position in turn:
// it always lands after both, so equal nodes keep their arrival order.
class NodeListInsertSortedTie : public testing::TestWithParam<int> {};

TEST_P(NodeListInsertSortedTie, LandsAfterTheRunOfEqualNodes)
{
    OwningList list;
    auto n = list.append({1, 5, 5, 9});
    list.setCurrent(n[GetParam()]);
    // ID 100 stands out from the IDs 0 to 3 that append gave out.
    auto* x = new IntNode(5, 100);
    CListCompareContext context;
    EXPECT_EQ(list.insertSorted(x, context), x);
    EXPECT_EQ(values(list), (std::vector<int>{1, 5, 5, 5, 9}));
    EXPECT_EQ(ids(list), (std::vector<int>{0, 1, 2, 100, 3}));
    EXPECT_EQ(list.current(), x);
    expectConsistent(list);
}

INSTANTIATE_TEST_SUITE_P(CursorPositions, NodeListInsertSortedTie, testing::Values(0, 1, 2, 3));

TEST(NodeList, InsertSortedUniqueReturnsTheFirstEqualNodeMet)
{
    struct Case {
        int cursor;
        int expectedIndex; // which listed 5 is met first
    };
    // The search starts at the cursor. From the 1 it goes forward and meets the first 5, from the
    // 9 it goes back and meets the second, and from either 5 it stops at once.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE(c.cursor);
        OwningList list;
        auto n = list.append({1, 5, 5, 9});
        list.setCurrent(n[c.cursor]);
        // A refused node stays with the caller, so it can live on the stack.
        IntNode x(5);
        CListCompareContext context;
        context.unique = true;
        EXPECT_EQ(list.insertSorted(&x, context), n[c.expectedIndex]);
        EXPECT_EQ(list.getCount(), 4u);
        EXPECT_FALSE(x.isLinked());
    }
}

TEST(NodeList, InsertSortedHonoursTheFoundNodeOfTheCompare)
{
    // A compare that names another node as the equal one (for example the
    // first of a group) decides what the unique insert reports.
    struct GroupNode : IntNode {
        using IntNode::IntNode;
        // The compare is called on the node in the list, with the new one in context->node: b
        // names a as its leader and x has none, so &a can come from b alone.
        std::int32_t compare(CListCompareContext* context) override
        {
            std::int32_t r = IntNode::compare(context);
            if (r == 0)
                context->found = groupLeader;
            return r;
        }
        CListNode* groupLeader = nullptr;
    };
    CNodeList list;
    GroupNode a(1), b(2);
    b.groupLeader = &a;
    list.add(&a, 1);
    list.add(&b, 1);
    GroupNode x(2);
    CListCompareContext context;
    context.unique = true;
    EXPECT_EQ(list.insertSorted(&x, context), &a);
}

TEST(NodeList, InsertSortedBuildsAStableOrderFromAnyInput)
{
    const std::vector<int> input = {5, 3, 8, 3, 1, 9, 5, 0, 7, 3, 2, 8};
    OwningList list;
    // One context serves all the inserts. Its unique flag is off unless set, so equal values are
    // kept.
    CListCompareContext context;
    // The cursor stays on the node inserted last, so each search begins somewhere else and may go
    // either way; the order must not depend on that.
    for (std::size_t i = 0; i < input.size(); ++i)
        list.insertSorted(new IntNode(input[i], static_cast<int>(i)), context);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3, 3, 3, 5, 5, 7, 8, 8, 9}));
    // The three 3s arrived as 1, 3, 9, the 5s as 0, 6, the 8s as 2, 11.
    EXPECT_EQ(ids(list), (std::vector<int>{7, 4, 10, 1, 3, 9, 0, 6, 8, 2, 11, 5}));
    expectConsistent(list);
}

TEST(NodeList, InsertSortedOfAscendingInputComparesOncePerInsert)
{
    struct CountingNode : IntNode {
        CountingNode(int v, int* c) : IntNode(v), calls(c) {}
        std::int32_t compare(CListCompareContext* context) override
        {
            // All nodes share one counter, so it does not matter which of them is asked.
            ++*calls;
            return IntNode::compare(context);
        }
        int* calls;
    };
    int calls = 0;
    CNodeList list;
    std::vector<std::unique_ptr<CountingNode>> nodes;
    CListCompareContext context;
    for (int v = 0; v < 50; ++v) {
        nodes.push_back(std::make_unique<CountingNode>(v, &calls));
        list.insertSorted(nodes.back().get(), context);
    }
    // Each insert compares with the cursor (the previous node) and its missing successor.
    EXPECT_EQ(calls, 49);
}

TEST(NodeList, SortUniqueDeletesLaterDuplicates)
{
    int deletions = 0;
    OwningList list;
    auto n = list.append({3, 1, 3, 2}, &deletions);
    CListCompareContext context;
    context.unique = true;
    // Unlike insertSorted, which hands a duplicate back, sort deletes it, so a list sorted this
    // way must hold nodes made with new.
    list.sort(context);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(list.getCount(), 3u);
    EXPECT_EQ(list.getTail(), n[0]); // the first 3 stayed
    // The nodes go in as 3, 1, 3, 2. The second 3 is dropped, and the cursor rests on the 2 that
    // came last.
    EXPECT_EQ(valueOf(list.current()), 2); // the node inserted last
    expectConsistent(list);
}

TEST(NodeList, SortKeepsArrivalOrderOfEqualNodes)
{
    OwningList list;
    list.append({2, 1, 2, 1, 0});
    CListCompareContext context;
    list.sort(context);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 1, 2, 2}));
    // The 1s arrived as 1 and 3, the 2s as 0 and 2, and each pair keeps that order.
    EXPECT_EQ(ids(list), (std::vector<int>{4, 1, 3, 0, 2}));
    expectConsistent(list);
}

// A sort cut short (a compare or the index runs out of memory) leaves the
// list whole: every node in it once, the links and the count agreeing, and
// the exception reaches the caller; the list then deletes all of its nodes.
// Every K-th compare is tried to fail, over a list longer than an index block.
TEST(NodeList, SortCutShortKeepsEveryNode)
{
    struct FailingNode : IntNode {
        using IntNode::IntNode;
        std::int32_t compare(CListCompareContext* context) override
        {
            // All nodes of a list count down one shared number. Starting at k, the k-th compare
            // throws; starting at -1, the count moves away from 0 and none does.
            if (left && --*left == 0)
                throw std::bad_alloc();
            return IntNode::compare(context);
        }
        int* left = nullptr;
    };
    constexpr int kNodes = 600;
    int compares = 0;
    {
        OwningList list;
        // The factor and 211 have no common divisor, so the values run through 0 to 210 in mixed
        // order, and with 600 nodes each comes up two or three times.
        for (int i = 0; i < kNodes; ++i)
            list.add(new FailingNode((i * 7919) % 211, i), 1);
        CListCompareContext context;
        int unlimited = -1;
        for (CListNode* p = list.getHead(); p; p = p->getNext())
            static_cast<FailingNode*>(p)->left = &unlimited;
        list.sort(context);
        // Counts the compares of a full sort: three of them would take the number from -1 to -4,
        // and -1 - (-4) = 3.
        compares = -1 - unlimited;
    }
    ASSERT_GT(compares, kNodes);
    // Steps of 97 spread the failing compare over the whole sort without running it once for each.
    for (int k = 1; k <= compares; k += 97) {
        SCOPED_TRACE("compare " + std::to_string(k));
        int deletions = 0, left = k;
        {
            OwningList list;
            for (int i = 0; i < kNodes; ++i) {
                auto* n = new FailingNode((i * 7919) % 211, i, &deletions);
                n->left = &left;
                list.add(n, 1);
            }
            CListCompareContext context;
            EXPECT_THROW(list.sort(context), std::bad_alloc);
            expectConsistent(list);
            // The order after an aborted sort is left open, so the IDs are sorted first; 0 to 599
            // once each means that no node was lost or entered twice.
            std::vector<int> seen = ids(list);
            std::sort(seen.begin(), seen.end());
            ASSERT_EQ(seen.size(), std::size_t(kNodes));
            for (int i = 0; i < kNodes; ++i)
                EXPECT_EQ(seen[std::size_t(i)], i);
            left = -1;
        }
        // Checked after the block, when the list's destructor has deleted what it held.
        EXPECT_EQ(deletions, kNodes);
    }
}

TEST(NodeList, CutOfTheWholeListAndPasteBack)
{
    int deletions = 0;
    OwningList list;
    auto n = list.append({1, 2, 3}, &deletions);
    // cut returns the node in front of the part taken out, and here there is none. The false
    // leaves the count alone in both cut and paste, so it is right again once the chain is back.
    EXPECT_EQ(list.cut(n[0], n[2], false), nullptr);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.current(), nullptr);
    // With an empty list there is no node to paste next to, so null is allowed as the position.
    // Paste does not set a cursor.
    EXPECT_EQ(list.paste(nullptr, n[0], n[2], 1, false), n[0]);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.current(), nullptr);
    list.deleteAll(); // no cursor yet: deletes nothing
    EXPECT_EQ(deletions, 0);
    // Without a cursor a second chain cannot replace the nodes already there.
    IntNode lone(7);
    EXPECT_EQ(list.paste(nullptr, &lone, &lone, 1, false), nullptr);
    EXPECT_EQ(list.getCount(), 3u);
    // Setting the cursor is what makes the same deleteAll work now.
    list.first();
    list.deleteAll();
    EXPECT_EQ(deletions, 3);
}

TEST(NodeList, CutAndPasteReorderWithinOneList)
{
    OwningList list;
    auto n = list.append({1, 2, 3, 4, 5});
    // Move 2..3 behind 5; the count stays right without adjusting it.
    EXPECT_EQ(list.cut(n[1], n[2], false), n[0]);
    // The cursor goes to the node before the gap, as its old place may have been inside the part
    // cut out.
    EXPECT_EQ(list.current(), n[0]);
    list.paste(n[4], n[1], n[2], 1, false);
    EXPECT_EQ(values(list), (std::vector<int>{1, 4, 5, 2, 3}));
    EXPECT_EQ(list.getTail(), n[2]);
    EXPECT_EQ(list.getCount(), 5u);
    // Move the tail 3 before the head.
    list.cut(n[2], n[2], false);
    EXPECT_EQ(list.getTail(), n[1]);
    list.paste(list.getHead(), n[2], n[2], 0, false);
    EXPECT_EQ(list.getHead(), n[2]);
    EXPECT_EQ(values(list), (std::vector<int>{3, 1, 4, 5, 2}));
    expectConsistent(list);
}

TEST(NodeList, CutAndPasteWithCountAdjustmentMoveNodesBetweenLists)
{
    OwningList a, b;
    auto na = a.append({1, 2, 3, 4, 5});
    auto nb = b.append({10, 20, 30, 40, 50});
    // With true the count goes along: b falls from 5 to 2, and the paste raises a from 5 to 8. The
    // nodes change owner too, since each list deletes what it holds at the end.
    b.cut(nb[1], nb[3], true);
    EXPECT_EQ(b.getCount(), 2u);
    a.paste(na[1], nb[1], nb[3], 1, true);
    EXPECT_EQ(a.getCount(), 8u);
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 20, 30, 40, 3, 4, 5}));
    EXPECT_EQ(values(b), (std::vector<int>{10, 50}));
    expectConsistent(a);
    expectConsistent(b);
    IntNode x(0);
    EXPECT_EQ(a.paste(na[0], &x, &x, 2, true), nullptr); // where other than 0 and 1
    EXPECT_EQ(a.getCount(), 8u);
}

TEST(NodeList, MoveAllToEmptyOrAroundTheCursor)
{
    struct Case {
        const char* name;
        bool targetEmpty;
        // 1 means after the cursor, and any other number means before it, whereas insert and paste
        // refuse a number that is neither 0 nor 1.
        int where;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"IntoEmpty", true, 1, {1, 2}},
        {"AfterCursor", false, 1, {10, 1, 2, 20}},
        {"BeforeCursor", false, 0, {1, 2, 10, 20}},
        {"OtherWhereIsBefore", false, 5, {1, 2, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwningList src, dst;
        auto ns = src.append({1, 2});
        if (!c.targetEmpty) {
            dst.append({10, 20});
            dst.first();
        }
        // The cursor is on the second node, yet both must move: the whole chain goes over,
        // wherever the cursor is.
        src.setCurrent(ns[1]);
        EXPECT_EQ(src.moveAllTo(dst, c.where), &src);
        EXPECT_EQ(values(dst), c.expected);
        EXPECT_EQ(dst.getCount(), c.expected.size());
        EXPECT_TRUE(src.isEmpty());
        EXPECT_EQ(src.getCount(), 0u);
        EXPECT_EQ(src.current(), nullptr);
        if (c.targetEmpty) {
            // An empty target takes over the cursor of the source as well.
            EXPECT_EQ(dst.current(), ns[1]);
        }
        expectConsistent(dst);
    }
}

TEST(NodeList, MoveAllToKeepsTheNodesOfATargetWithoutCursor)
{
    OwningList src, dst;
    auto n = dst.append({10, 20});
    // Taking the whole chain out and pasting it back is the way to get a list that has nodes but
    // no cursor.
    dst.cut(n[0], n[1], false);
    dst.paste(nullptr, n[0], n[1], 1, false); // nodes, no cursor
    src.append({1});
    src.moveAllTo(dst, 1);
    // Without a cursor the moved nodes go behind those already there.
    EXPECT_EQ(values(dst), (std::vector<int>{10, 20, 1}));
}

TEST(NodeList, TakeAllHandsTheWholeChainOverAndLeavesTheListEmpty)
{
    OwningList list;
    EXPECT_EQ(list.takeAll(), nullptr);
    auto n = list.append({1, 2, 3});
    list.setCurrent(n[1]);
    // From here on the list no longer deletes these nodes; that falls to the caller.
    CListNode* head = list.takeAll();
    EXPECT_EQ(head, n[0]);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.getCount(), 0u);
    EXPECT_EQ(list.getTail(), nullptr);
    EXPECT_EQ(list.current(), nullptr);
    // The chain is whole, the caller's to delete; the list takes new nodes.
    std::vector<int> chain;
    for (CListNode* p = head; p;) {
        // Read before the delete, because the link is part of the node.
        CListNode* next = p->getNext();
        chain.push_back(static_cast<IntNode*>(p)->value);
        delete p;
        p = next;
    }
    EXPECT_EQ(chain, (std::vector<int>{1, 2, 3}));
    list.append({4});
    EXPECT_EQ(values(list), (std::vector<int>{4}));
    expectConsistent(list);
}

TEST(ListNode, ChainOperationsKeepNeighboursJoined)
{
    IntNode a(1), b(2), c(3), d(4);
    // linkAfter places the node it is called on behind its argument; linkChainAfter below works
    // the other way round and places its arguments behind the node it is called on.
    EXPECT_EQ(b.linkAfter(&a), &b);
    EXPECT_EQ(c.linkAfter(&b), &c);
    EXPECT_EQ(b.linkAfter(&c), nullptr); // already linked
    // With null as neighbour the call still returns the node but links nothing.
    EXPECT_EQ(d.linkBefore(nullptr), &d);
    EXPECT_FALSE(d.isLinked());
    // count leaves out the node it starts from: from a two follow, and from c two come before.
    EXPECT_EQ(a.count(1), 2u);
    EXPECT_EQ(c.count(0), 2u);
    // First and last are the same node, so this takes out b alone and joins a and c.
    CListNode::unlinkChain(&b, &b);
    EXPECT_EQ(a.getNext(), &c);
    EXPECT_EQ(c.getPrev(), &a);
    EXPECT_TRUE(c.linkChainAfter(&b, &b));
    EXPECT_TRUE(a.linkChainBefore(&d, &d)); // d now starts the chain
    EXPECT_EQ(d.getNext(), &a);
    // The chain is now d, a, c, b. unlink returns the next node, or the previous one at the tail,
    // so b gives c, and c, by then the tail itself, gives a.
    EXPECT_EQ(b.unlink(), &c);
    EXPECT_EQ(c.unlink(), &a); // the tail reports its former prev
    EXPECT_EQ(a.getPrev(), &d);
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(a.getNeighbour(0), &d);
}
