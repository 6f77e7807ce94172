#include "platform/handles/HandleTable.h"

#include <gtest/gtest.h>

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
