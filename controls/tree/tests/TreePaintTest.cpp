#include "controls/tree/FrameStyle.h"
#include "controls/tree/TreePainter.h"
#include "controls/tree/TreeStore.h"
#include "controls/tree/TypeIconList.h"
#include "platform/ui/SysColors.h"

#include <gtest/gtest.h>

#include <set>

using namespace mox;
using namespace mox::tree;
using namespace mox::ui;

namespace {

constexpr ColorRef kWhite = rgb(255, 255, 255);
constexpr ColorRef kRed = rgb(255, 0, 0);

TEST(FrameStyle, EveryStyleDrawsItsFrame)
{
    struct Case {
        int style;
        bool setRed;
        int width;
        ColorRef outerTop, innerTop, outerBottom;
    };
    const ColorRef shadow = sysColor(COLOR_BTNSHADOW), light = sysColor(COLOR_BTNHIGHLIGHT);
    const ColorRef face = sysColor(COLOR_BTNFACE);
    const Case cases[] = {
        {0, false, 0, kWhite, kWhite, kWhite},
        {1, false, 1, 0, kWhite, 0},
        {2, false, 1, kWhite, kWhite, kWhite},
        {3, false, 2, shadow, face, light},
        {4, false, 2, light, face, shadow},
        {5, true, 1, rgb(255, 127, 127), kWhite, rgb(255, 127, 127)},
        {6, true, 1, kRed, kWhite, kRed},
        {7, false, 1, rgb(64, 64, 64), kWhite, rgb(64, 64, 64)},
        {8, false, 1, rgb(128, 128, 128), kWhite, rgb(128, 128, 128)},
        {9, false, 1, rgb(192, 192, 192), kWhite, rgb(192, 192, 192)},
        {10, false, 1, kWhite, kWhite, kWhite}, // hollow: nothing shows, the width counts
        {11, false, 2, shadow, light, light},
        {12, false, 2, sysColor(COLOR_3DLIGHT), sysColor(COLOR_3DDKSHADOW), sysColor(COLOR_3DDKSHADOW)},
        {13, true, 1, rgb(255, 191, 191), kWhite, rgb(255, 191, 191)},
    };
    for (const Case& c : cases) {
        Bitmap b(10, 10, false, kWhite);
        DeviceContext dc(&b);
        CFrameStyle f;
        f.setStyle(c.style);
        if (c.setRed)
            f.setColour(kRed);
        f.paint(dc, 0, 0, 10, 10);
        EXPECT_EQ(f.width(), c.width) << c.style;
        EXPECT_EQ(b.pixel(5, 0), c.outerTop) << CFrameStyle::name(c.style);
        EXPECT_EQ(b.pixel(5, 1), c.innerTop) << CFrameStyle::name(c.style);
        EXPECT_EQ(b.pixel(5, 9), c.outerBottom) << CFrameStyle::name(c.style);
        EXPECT_EQ(b.pixel(5, 5), kWhite) << CFrameStyle::name(c.style);
        EXPECT_EQ(f.shrink({0, 0, 10, 10}), (Rect{c.width, c.width, 10 - c.width, 10 - c.width}));
    }
}

TEST(FrameStyle, SunkenCornersAndStyleColours)
{
    Bitmap b(6, 6, false, kWhite);
    DeviceContext dc(&b);
    CFrameStyle f;
    f.setStyle(CFrameStyle::Sunken);
    EXPECT_EQ(f.colour(), sysColor(COLOR_BTNSHADOW));
    f.paint(dc, 0, 0, 6, 6);
    EXPECT_EQ(b.pixel(5, 0), sysColor(COLOR_BTNSHADOW)); // top-right: the frame colour
    EXPECT_EQ(b.pixel(0, 5), sysColor(COLOR_BTNHIGHLIGHT)); // bottom-left: the second colour
    EXPECT_EQ(b.pixel(4, 4), sysColor(COLOR_BTNFACE)); // inner ring, corner included
    f.setStyle(CFrameStyle::Raised);
    EXPECT_EQ(f.colour(), sysColor(COLOR_BTNHIGHLIGHT));
    f.setColour(kRed);
    f.setStyle(CFrameStyle::Color);
    EXPECT_EQ(f.colour(), kRed); // other styles leave the colour alone
    f.setStyle(14);
    EXPECT_EQ(f.style(), 0);
    EXPECT_STREQ(CFrameStyle::name(13), "1/4 color");
}

// A 48 x 32 strip: image, mask and shadow columns of 16 x 16 cells, two rows.
Bitmap makeStrip()
{
    Bitmap strip(48, 32, false, kWhite);
    DeviceContext dc(&strip);
    for (int row = 0; row < 2; ++row) {
        const int y = row * 16;
        dc.fillRect({0, y, 16, y + 16}, Brush::solid(rgb(0, 0, 255))); // image: blue
        dc.fillRect({16, y, 24, y + 16}, Brush::solid(0)); // mask: left half opaque
        dc.fillRect({32, y + 8, 48, y + 16}, Brush::solid(0)); // shadow: lower half
    }
    return strip;
}

TEST(TypeIconList, StripWithMaskAndShadowGivesTwoIcons)
{
    Bitmap strip = makeStrip();
    CTypeIconList icons;
    EXPECT_EQ(icons.cellWidth(0), 0);
    ASSERT_TRUE(icons.createFromStrip(&strip, 16, true, true, 0));
    EXPECT_EQ(icons.count(), 2);
    EXPECT_EQ(icons.imageWidth(), 16);
    EXPECT_EQ(icons.imageHeight(), 16);
    EXPECT_EQ(icons.shadow().height(), 32);
    EXPECT_TRUE(icons.hasIcon(1));
    EXPECT_FALSE(icons.hasIcon(2));
    EXPECT_FALSE(icons.hasIcon(-1));
    icons.frame().setStyle(CFrameStyle::Sunken);
    EXPECT_EQ(icons.cellWidth(1), 20);
    EXPECT_EQ(icons.cellHeight(5), 0);
    EXPECT_EQ(strip.pixel(0, 0), rgb(0, 0, 255)); // the strip stays as it was

    EXPECT_FALSE(icons.createFromStrip(nullptr, 16, true, false, 0));
    EXPECT_FALSE(icons.createFromStrip(&strip, 0, true, false, 0));
    EXPECT_TRUE(icons.createEmpty(24, 20));
    EXPECT_EQ(icons.count(), 0);
    EXPECT_FALSE(icons.replace(0, &strip, nullptr)); // no such index
}

TEST(TypeIconList, DrawsShadowHalfwayAndImageThroughItsMask)
{
    Bitmap strip = makeStrip();
    CTypeIconList icons;
    ASSERT_TRUE(icons.createFromStrip(&strip, 16, true, true, rgb(0, 0, 0)));
    Bitmap row(20, 20, false, kWhite);
    DeviceContext dc(&row);
    dc.setBkColor(kWhite);
    DeviceContext mem;
    icons.draw(dc, 1, 2, 2, mem);
    EXPECT_EQ(row.pixel(4, 4), rgb(0, 0, 255)); // opaque half of the mask: the image
    EXPECT_EQ(row.pixel(14, 4), kWhite); // transparent, no shadow there
    EXPECT_EQ(row.pixel(14, 14), rgb(127, 127, 127)); // transparent over the shadow
    EXPECT_EQ(dc.textColor(), 0u); // restored
}

class Painting : public ::testing::Test {
protected:
    TreeStore store;
    CTypeIconList icons;
    TreePaintState state;
    Bitmap surface{120, 80, false, kRed};
    DeviceContext dc{&surface};

    void SetUp() override
    {
        state.store = &store;
        state.icons = &icons;
        state.indent = 15;
        state.textHeight = Font::defaultGui().metrics().height;
        state.charWidth = Font::defaultGui().metrics().aveCharWidth;
    }
    TreeItem* text(const char* s, TreeItem* behind, TreeItem* parent)
    {
        TreeItem* t = store.insertText(-1, s, behind ? behind->handle : 0, parent ? parent->handle : 0);
        t->height = 14; // rows of 16: every row starts on an even line
        return t;
    }
    void paint() { paintTree(dc, {0, 0, 120, 80}, {0, 0, 120, 80}, state); }
};

TEST_F(Painting, RowLayout)
{
    TreeItem* a = text("A", nullptr, nullptr);
    TreeItem* b = text("B", nullptr, a);
    Rect row{0, 32, 120, 32};
    Ar60DI di = layoutRow(*b, row, 20, icons, 13, 6);
    EXPECT_EQ(di.lineX, 30);
    EXPECT_EQ(di.lineY, 37);
    EXPECT_EQ(di.iconX, 39);
    EXPECT_EQ(di.iconY, 33);
    EXPECT_EQ(di.text.left, 41); // no icon: icon x + 2
    EXPECT_EQ(di.text.right, 119);
    EXPECT_EQ(row.bottom, 48);
    EXPECT_EQ(row.left, 40);
    EXPECT_EQ(di.text.bottom, 47);
    Bitmap strip = makeStrip();
    icons.createFromStrip(&strip, 16, true, true, 0);
    b->type = 0;
    di = layoutRow(*b, row, 20, icons, 13, 6);
    EXPECT_EQ(di.text.left, 39 + 16 + 2);
}

TEST_F(Painting, SelectedRowIsFilledAcrossAndTheFocusRectStartsAtTheText)
{
    TreeItem* a = text("Wurzel", nullptr, nullptr);
    TreeItem* b = text("Kind", nullptr, a);
    a->setFlag(TreeItem::kExpanded, true);
    store.setSelected(b);
    state.top = a;
    state.focused = true;
    paint();
    const ColorRef highlight = sysColor(COLOR_HIGHLIGHT);
    const int rowTop = 16, textLeft = 1 * 15 + 7 + 9 + 2;
    EXPECT_EQ(surface.pixel(0, rowTop + 8), highlight); // the line area is filled too
    // The focus rectangle inverts every other pixel of the row's top line from
    // the text area on, and nothing left of it.
    std::set<int> inverted;
    for (int x = 0; x < 120; ++x)
        if (surface.pixel(x, rowTop) == (highlight ^ 0xFFFFFF))
            inverted.insert(x);
    ASSERT_FALSE(inverted.empty());
    EXPECT_EQ(*inverted.begin(), textLeft - 1);
    EXPECT_EQ(*inverted.rbegin(), 118); // up to the right edge (119 is not on the dot grid)
    // Unfocused, the selection takes the button face.
    state.focused = false;
    paint();
    EXPECT_EQ(surface.pixel(0, rowTop + 8), sysColor(COLOR_BTNFACE));
}

TEST_F(Painting, LinesButtonsAndBackground)
{
    TreeItem* a = text("A", nullptr, nullptr);
    TreeItem* child = text("a1", nullptr, a);
    TreeItem* b = text("B", a, nullptr);
    a->setFlag(TreeItem::kExpanded, true);
    (void)child;
    store.setSelected(nullptr);
    state.top = a;
    paint();
    const int lineX = 7;
    // The first item has no line above its button; a later one has.
    EXPECT_EQ(surface.pixel(lineX, 0), kWhite);
    EXPECT_EQ(surface.pixel(lineX, 32), 0u); // B's row top: a dot in the text colour
    // A's expanded button is the bitmap's x 9, y 0 picture.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(surface.pixel(lineX - 4 + x, 5 - 4 + y), buttonBitmap().pixel(9 + x, y)) << x << "," << y;
    // A has a later sibling: its line runs through the child's row.
    bool dotted = false;
    for (int y = 16; y < 32; ++y)
        dotted |= surface.pixel(lineX, y) == 0u;
    EXPECT_TRUE(dotted);
    // Below the last row: window background everywhere.
    for (int y = 48; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(surface.pixel(x, y), kWhite);
    // B's text is drawn in the window text colour inside its text area.
    int ink = 0;
    for (int y = 33; y < 47; ++y)
        for (int x = 7 + 9 + 2; x < 120; ++x)
            ink += surface.pixel(x, y) == 0u;
    EXPECT_GT(ink, 5);
    (void)b;
}

TEST_F(Painting, GrayedTextAndOwnerDrawnItems)
{
    TreeItem* g = text("grau", nullptr, nullptr);
    g->setFlag(TreeItem::kGrayed, true);
    TreeItem* d = store.insertData(0, 4711, g->handle, 0);
    d->height = 14;
    store.setSelected(nullptr);
    state.top = g;
    std::vector<Ar60DI> drawn;
    state.ownerDraw = [&](Ar60DI& di, DeviceContext& ddc, DeviceContext&) {
        drawn.push_back(di);
        ddc.fillRect({di.text.left, di.text.top, di.text.left + 3, di.text.top + 3}, Brush::solid(kRed));
    };
    paint();
    int gray = 0;
    for (int y = 1; y < 15; ++y)
        for (int x = 18; x < 120; ++x)
            gray += surface.pixel(x, y) == sysColor(COLOR_GRAYTEXT);
    EXPECT_GT(gray, 3);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].lData, 4711);
    EXPECT_EQ(drawn[0].text.top, 17);
    EXPECT_EQ(drawn[0].text.right, 119);
    EXPECT_EQ(surface.pixel(drawn[0].text.left, 17), kRed);
    // Only rows that meet the invalid area are painted.
    drawn.clear();
    paintTree(dc, {0, 0, 120, 80}, {0, 0, 120, 10}, state);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(Painting, LockedButtonsRowIconsAndAncestorLines)
{
    Bitmap strip = makeStrip();
    ASSERT_TRUE(icons.createFromStrip(&strip, 16, true, true, 0));
    TreeItem* a = text("A", nullptr, nullptr);
    a->type = 0;
    a->height = 16; // the icon cell
    TreeItem* a1 = text("a1", nullptr, a);
    TreeItem* a11 = text("b", nullptr, a1);
    TreeItem* l = text("L", a, nullptr);
    text("l1", nullptr, l);
    a->setFlag(TreeItem::kExpanded, true);
    a1->setFlag(TreeItem::kExpanded, true);
    l->setFlag(TreeItem::kLocked, true);
    (void)a11;
    store.setSelected(nullptr);
    state.top = a;
    paint();
    // Rows: A 0-18, a1 18-34, b 34-50, L 50-66.
    const int lineX = 7;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // A expanded and unlocked: x 9, y 0; L collapsed and locked: x 0, y 9.
            ASSERT_EQ(surface.pixel(lineX - 4 + x, 1 + y), buttonBitmap().pixel(9 + x, y)) << x << "," << y;
            ASSERT_EQ(surface.pixel(lineX - 4 + x, 51 + y), buttonBitmap().pixel(x, 9 + y)) << x << "," << y;
        }
    // A's icon at (icon x, icon y) = (16, 1): the image where the mask is opaque, the row elsewhere.
    EXPECT_EQ(surface.pixel(16, 1), rgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(16 + 7, 16), rgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(16 + 12, 5), kWhite);
    // In b's row (depth 2) the line of A, which has a later sibling, runs
    // through the whole row; a1 has none, so its column stays empty there.
    int dotsA = 0, dotsA1 = 0;
    for (int y = 34; y < 50; ++y) {
        dotsA += surface.pixel(lineX, y) == 0u;
        dotsA1 += surface.pixel(lineX + 15, y) == 0u;
    }
    EXPECT_GE(dotsA, 7);
    EXPECT_EQ(dotsA1, 0);
}

} // namespace
