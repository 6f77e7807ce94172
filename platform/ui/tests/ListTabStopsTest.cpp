#include "platform/ui/ListTabStops.h"

#include "platform/ui/Font.h"
#include "platform/ui/TemplateDialog.h"

#include <QImage>
#include <QListWidget>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

using namespace mox::ui;

namespace {

// The first column from `from` on where row y of the image has a dark pixel.
int firstInk(const QImage& image, int y0, int y1, int from)
{
    for (int x = from; x < image.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (qGray(image.pixel(x, y)) < 100)
                return x;
    return -1;
}

} // namespace

TEST(ListTabStops, StopsInPixelsOfTheListFont)
{
    QListWidget list;
    const DialogUnits du = DialogUnits::of(Font(list.font()));
    setListTabStops(&list, {40});
    const auto one = listTabStopPixels(&list, du.toPixelsX(130));
    ASSERT_GE(one.size(), 4u); // one stop repeats at its multiples
    EXPECT_EQ(one[0], du.toPixelsX(40));
    EXPECT_EQ(one[1], 2 * du.toPixelsX(40));
    setListTabStops(&list, {10, 25});
    const auto two = listTabStopPixels(&list, du.toPixelsX(60));
    EXPECT_EQ(two[0], du.toPixelsX(10));
    EXPECT_EQ(two[1], du.toPixelsX(25));
    EXPECT_EQ(two[2] - two[1], du.toPixelsX(25) - du.toPixelsX(10));
    setListTabStops(&list, {0}); // not positive: the default
    EXPECT_EQ(listTabStopPixels(&list, 0).front(), du.toPixelsX(32));
    // A stop in pixels stands as given and repeats; stops in dialog units replace it.
    setListTabStopPixels(&list, 37);
    EXPECT_EQ(listTabStopPixels(&list, 100), (std::vector<int>{37, 74, 111}));
    setListTabStops(&list, {40});
    EXPECT_EQ(listTabStopPixels(&list, 0).front(), du.toPixelsX(40));
    setListTabStopPixels(&list, 0); // not positive: the default
    EXPECT_EQ(listTabStopPixels(&list, 0).front(), du.toPixelsX(32));
}

// A row is as wide as its last column reaches, so that a horizontal scroll
// bar shows the whole text; a row without a tab keeps the style's width.
TEST(ListTabStops, RowsAreAsWideAsTheirLastColumnReaches)
{
    QListWidget list;
    list.addItem(QStringLiteral("Pfad\t/a/long/path/to/a/module.so"));
    list.addItem(QStringLiteral("no tab"));
    setListTabStopPixels(&list, 300);
    const QFontMetrics metrics(list.font());
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.fontMetrics = metrics;
    const QAbstractItemDelegate* delegate = list.itemDelegate();
    const QModelIndex tabbed = list.model()->index(0, 0);
    const int last = metrics.horizontalAdvance(QStringLiteral("/a/long/path/to/a/module.so"));
    EXPECT_GE(delegate->sizeHint(option, tabbed).width(), 300 + last);
    const QModelIndex plain = list.model()->index(1, 0);
    EXPECT_LT(delegate->sizeHint(option, plain).width(), 300);
}

TEST(ListTabStops, TextsAfterTheTabStandInOneColumn)
{
    QListWidget list;
    list.resize(400, 80);
    list.setFrameStyle(0);
    const DialogUnits du = DialogUnits::of(Font(list.font()));
    list.addItem(QStringLiteral("a\tI"));
    list.addItem(QStringLiteral("aaaaaaaaaa\tI"));
    setListTabStops(&list, {120});
    list.show();
    const QImage image = list.grab().toImage();
    const QRect r0 = list.visualItemRect(list.item(0));
    const QRect r1 = list.visualItemRect(list.item(1));
    const int stop = du.toPixelsX(120);
    const int x0 = firstInk(image, r0.top(), r0.bottom(), stop - 4);
    const int x1 = firstInk(image, r1.top(), r1.bottom(), stop - 4);
    ASSERT_GT(x0, 0);
    EXPECT_EQ(x0, x1);
    // Left of the stop the long row has ink, the short one only at its start.
    EXPECT_GT(firstInk(image, r1.top(), r1.bottom(), r0.left() + 30), 0);
    EXPECT_EQ(firstInk(image, r0.top(), r0.bottom(), r0.left() + 30), x0);
}
