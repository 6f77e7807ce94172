#include "platform/handles/HandleTable.h"

#include <gtest/gtest.h>

#include <vector>

using mox::HandleTable;

TEST(HandleTable, GivesDistinctNonZeroHandles)
{
    HandleTable<int> table;
    int a = 1, b = 2;
    auto ha = table.add(&a);
    auto hb = table.add(&b);
    EXPECT_NE(ha, 0u);
    EXPECT_NE(hb, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(table.get(ha), &a);
    EXPECT_EQ(table.get(hb), &b);
    EXPECT_EQ(table.find(&b), hb);
}

TEST(HandleTable, RejectsHandleOfRemovedItem)
{
    HandleTable<int> table;
    int a = 1;
    auto ha = table.add(&a);
    EXPECT_TRUE(table.remove(ha));
    EXPECT_EQ(table.get(ha), nullptr);
    EXPECT_FALSE(table.remove(ha));
    // A new object never gets the handle of a removed one.
    auto again = table.add(&a);
    EXPECT_NE(again, ha);
}

TEST(HandleTable, RejectsZeroAndForeignHandles)
{
    HandleTable<int> table, other;
    int a = 1;
    table.add(&a);
    EXPECT_EQ(table.get(0), nullptr);
    EXPECT_EQ(table.get(0xdeadbeef), nullptr);
    EXPECT_EQ(other.get(1), nullptr);
}

TEST(HandleTable, ReusedHandlesFillTheFirstGapAfterTheLowest)
{
    // Each step adds (+) or removes (-) the object at index; `handle` is what
    // an add must answer.
    struct Step {
        char op;
        int index;
        mox::Handle32 handle;
    } const steps[] = {
        {'+', 0, 1}, {'+', 1, 2}, {'+', 2, 3}, {'-', 1, 0}, {'+', 3, 2}, // a freed number is handed out again
        {'-', 0, 0}, {'+', 4, 4}, // a gap below the lowest number is not filled
        {'-', 2, 0}, {'+', 5, 3}, // a gap above it is
    };
    HandleTable<int, mox::ReusedHandles> table;
    int objects[6] = {};
    mox::Handle32 handles[6] = {};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.op << s.index);
        if (s.op == '+') {
            handles[s.index] = table.add(&objects[s.index]);
            EXPECT_EQ(handles[s.index], s.handle);
        } else {
            EXPECT_TRUE(table.remove(handles[s.index]));
            EXPECT_EQ(table.get(handles[s.index]), nullptr);
        }
    }
    // Visited in ascending order, each with its own object.
    std::vector<mox::Handle32> order;
    table.forEach([&](mox::Handle32 h, int* o) {
        order.push_back(h);
        EXPECT_EQ(table.find(o), h);
    });
    EXPECT_EQ(order, (std::vector<mox::Handle32>{2, 3, 4}));

    HandleTable<int, mox::ReusedHandles> empty;
    int a = 0;
    EXPECT_EQ(empty.add(&a), 1u);
    EXPECT_EQ(empty.get(0), nullptr);
}

TEST(HandleTable, ModuleWideHandlesNeverNameAnotherTablesObject)
{
    struct Tag {};
    using Table = HandleTable<int, mox::ModuleWideHandles<Tag>>;
    Table first, second;
    int a = 1, b = 2;
    const auto ha = first.add(&a);
    const auto hb = second.add(&b);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(second.get(ha), nullptr);
    EXPECT_EQ(first.get(hb), nullptr);
    // Removing does not give the number back, in either table.
    first.remove(ha);
    EXPECT_NE(second.add(&a), ha);
    EXPECT_NE(first.add(&a), ha);

    // A table with its own counter starts again at 1: its handles can meet
    // another table's numbers, which module-wide tables avoid.
    HandleTable<int> own1, own2;
    EXPECT_EQ(own1.add(&a), own2.add(&b));
}

// The paged table answers as the hashed one over thousands of handles across
// page boundaries: runs removed (a whole page among them) name nothing, are
// never handed out again, and every other handle still names its object.
TEST(HandleTable, PagedNewHandlesAnswerAsNewHandles)
{
    constexpr int kCount = 5000;
    std::vector<int> objects(kCount);
    HandleTable<int> hashed;
    HandleTable<int, mox::PagedNewHandles> paged;
    std::vector<mox::Handle32> handles;
    for (int i = 0; i < kCount; ++i) {
        const mox::Handle32 h = paged.add(&objects[i]);
        ASSERT_EQ(h, hashed.add(&objects[i]));
        handles.push_back(h);
    }
    for (int i = 500; i < 3000; ++i) { // more than a page, from the middle of one
        EXPECT_TRUE(paged.remove(handles[i]));
        hashed.remove(handles[i]);
    }
    EXPECT_FALSE(paged.remove(handles[600]));
    EXPECT_EQ(paged.size(), hashed.size());
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(paged.get(handles[i]), hashed.get(handles[i])) << i;
        EXPECT_EQ(paged.contains(handles[i]), hashed.contains(handles[i])) << i;
    }
    EXPECT_EQ(paged.find(&objects[4000]), handles[4000]);
    EXPECT_EQ(paged.find(&objects[1000]), 0u);
    EXPECT_EQ(paged.get(0), nullptr);
    EXPECT_EQ(paged.get(0xdeadbeef), nullptr);
    const mox::Handle32 again = paged.add(&objects[1000]);
    EXPECT_GT(again, handles.back());
    std::size_t visited = 0;
    paged.forEach([&](mox::Handle32 h, int* o) {
        ++visited;
        EXPECT_EQ(paged.get(h), o);
    });
    EXPECT_EQ(visited, paged.size());
    paged.clear();
    EXPECT_EQ(paged.size(), 0u);
    EXPECT_EQ(paged.get(handles[0]), nullptr);
}
