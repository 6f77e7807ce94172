/*
 * Drives a list box whose entries are measured and painted by callbacks, and checks its layout,
 * scrolling, selection and deletion. The fixture uses each entry's data value as its height, so a
 * test chooses the geometry by the numbers it adds. The draw callback records what it is asked to
 * paint and leaves a coloured strip, so painting can be checked by record and by pixel.
 */
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/SysColors.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace mox::ui;

namespace {

class ListBox : public ::testing::Test {
protected:
    OwnerDrawListBox box;
    std::vector<ListDrawItem> drawn;

    void SetUp() override
    {
        box.measureItem = [](std::uint32_t data) { return int(data); }; // the value is the height
        // Blue marks a selected entry and red any other, in a strip 4 pixels wide at the left.
        box.drawItem = [this](DeviceContext& dc, const ListDrawItem& item) {
            drawn.push_back(item);
            dc.fillRect({item.rect.left, item.rect.top, item.rect.left + 4, item.rect.bottom},
                        Brush::solid(item.selected ? rgb(0, 0, 255) : rgb(255, 0, 0)));
        };
        box.resize(100, 50);
        box.show();
    }
};

TEST_F(ListBox, EntriesHaveTheirOwnHeightsAndTheSelectionScrollsIntoView)
{
    for (std::uint32_t h : {20u, 10u, 30u, 15u})
        box.addItem(h);
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.itemHeight(2), 30);
    EXPECT_EQ(box.itemRect(1), (Rect{0, 20, box.clientRect().width(), 30}));
    EXPECT_TRUE(box.isScrollBarShown()); // 75 pixels of entries in 50
    box.setCurrentIndex(3);
    // Entries 2 and 3 take 45 of the 50 pixels; with entry 1 it would be 55, so the list scrolls
    // until entry 2 is on top.
    EXPECT_EQ(box.topIndex(), 2); // 30 + 15 fit into 50
    // Entry 3 now covers y 30 to 44, so 35 hits it and 49 is below the last entry.
    EXPECT_EQ(box.indexAt({5, 35}), 3);
    EXPECT_EQ(box.indexAt({5, 49}), -1);
    // Painting has to happen now, as the checks below read the recorded items and the surface.
    box.updateNow();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().index, 2);
    EXPECT_TRUE(drawn.back().selected);
    EXPECT_EQ(box.surface().pixel(1, 31), rgb(0, 0, 255)); // entry 3 drawn selected
    EXPECT_EQ(box.surface().pixel(1, 47), sysColor(COLOR_WINDOW)); // below the entries
}

TEST_F(ListBox, MouseAndKeysSelectAndDoubleClickReportsTheEntry)
{
    for (std::uint32_t h : {10u, 10u, 10u})
        box.addItem(h);
    std::vector<int> changes, doubles;
    box.onSelectionChange = [&](int i) { changes.push_back(i); };
    box.onDoubleClick = [&](int i) { doubles.push_back(i); };
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));
    EXPECT_EQ(box.currentIndex(), 1);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentIndex(), 2);
    QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(doubles, (std::vector<int>{0}));
    // The double click also selects entry 0 and reports that change just once.
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 0}));
    box.setCurrentIndex(1); // by the program: no notification
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(ListBox, DeletingKeepsTheSelectionOnItsEntryAndRefusesBadIndices)
{
    for (std::uint32_t h : {10u, 11u, 12u})
        box.addItem(h);
    box.setCurrentIndex(2);
    EXPECT_TRUE(box.deleteItem(0));
    // The selection moves from 2 to 1 with its entry, whose data is still 12.
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.itemData(1), 12u);
    EXPECT_TRUE(box.deleteItem(1));
    // Deleting the selected entry itself leaves nothing selected; the selection does not pass to a
    // neighbour.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_FALSE(box.deleteItem(5));
    EXPECT_FALSE(box.deleteItem(-1));
    EXPECT_EQ(box.itemData(7), 0u);
    // One entry is left at this point, so a capacity of 1 is already used up.
    box.setCapacity(1);
    EXPECT_EQ(box.addItem(10), -1); // full: refused
    box.clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(box.isScrollBarShown());
}

} // namespace
