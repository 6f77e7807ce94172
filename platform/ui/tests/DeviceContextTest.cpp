/*
 * Draws into small in-memory bitmaps through a device context and reads single pixels back to pin
 * down fills, lines, edges, blits, shapes, text, clipping and bounds. The fixture's context paints
 * into the fixture's own white 32 by 32 bitmap, so a test sets colours, pen, brush or raster
 * operation first, then draws, then compares pixels. State stays in the context between calls, and
 * several tests rely on that order. Tests that need a second surface or more room build their own
 * bitmap and context beside the fixture's.
 */
#include "platform/ui/DeviceContext.h"
#include "platform/ui/SysColors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mox::ui;

namespace {

constexpr ColorRef kWhite = rgb(255, 255, 255);
constexpr ColorRef kRed = rgb(255, 0, 0);
constexpr ColorRef kBlue = rgb(0, 0, 255);

// Googletest builds a new fixture for each test, so pen, brush, colours, clip and pixels start
// from their defaults and no test sees another's drawing.
class Canvas : public ::testing::Test {
protected:
    // The bitmap has to stand before the context, which takes its address: members are built in
    // declaration order and destroyed in reverse, so the bitmap outlives the context.
    Bitmap bitmap{32, 32, false, kWhite};
    DeviceContext dc{&bitmap};
    ColorRef at(int x, int y) const { return bitmap.pixel(x, y); }
};

TEST_F(Canvas, PatternBrushDotsTakeTextAndBackgroundColours)
{
    dc.setTextColor(kRed);
    dc.setBkColor(kBlue);
    // The dotted-line brush: alternating pixels.
    dc.fillRect({0, 0, 8, 2}, Brush::pattern8x8({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
    // 1 bits take the background colour, 0 bits the text colour.
    EXPECT_EQ(at(0, 0), kBlue);
    // The high bit is the leftmost pixel: 0xAA is 10101010, so x = 0 has a 1 and x = 1 a 0. The
    // next row, 0x55, is 01010101 and swaps the two colours.
    EXPECT_EQ(at(1, 0), kRed);
    EXPECT_EQ(at(0, 1), kRed);
    EXPECT_EQ(at(1, 1), kBlue);
    EXPECT_EQ(at(8, 0), kWhite); // right edge exclusive
    EXPECT_EQ(at(0, 2), kWhite); // bottom edge exclusive
}

TEST_F(Canvas, PatternIsAlignedToTheDeviceOriginNotTheRectangle)
{
    dc.setTextColor(0);
    dc.setBkColor(kWhite);
    // The pattern has one set bit, at its top-left. Anchored to the rectangle it would make x = 3
    // white; anchored to the device, columns 3 to 5 of the pattern are all 0 bits.
    dc.fillRect({3, 0, 6, 1}, Brush::pattern8x8({0x80, 0, 0, 0, 0, 0, 0, 0}));
    for (int x = 3; x < 6; ++x)
        EXPECT_EQ(at(x, 0), 0u) << x; // only column 0 of the pattern is white
    // Row 8 is row 0 of the next tile, as 8 mod 8 = 0, so the set bit shows up again at x = 0.
    dc.fillRect({0, 8, 2, 9}, Brush::pattern8x8({0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(at(0, 8), kWhite);
    EXPECT_EQ(at(1, 8), 0u);
}

TEST_F(Canvas, LineToLeavesTheEndPointOut)
{
    struct Case {
        Point from, to;
    };
    // Rightwards, leftwards, down and diagonal: the pixel left out is the one the line ends on,
    // not the one with the larger coordinate.
    const Case cases[] = {{{2, 5}, {10, 5}}, {{10, 6}, {2, 6}}, {{4, 10}, {4, 20}}, {{0, 0}, {5, 5}}};
    for (const Case& c : cases) {
        // The new bitmap is assigned into the same object, so the context's pointer stays good and
        // it draws on a white surface again.
        bitmap = Bitmap(32, 32, false, kWhite);
        dc.moveTo(c.from.x, c.from.y);
        dc.lineTo(c.to.x, c.to.y);
        EXPECT_EQ(at(c.from.x, c.from.y), 0u);
        EXPECT_EQ(at(c.to.x, c.to.y), kWhite) << c.to.x << "," << c.to.y;
        // The position moves to the end point although that pixel is not painted. A following
        // lineTo starts there and paints it, so joined segments touch the joint once, which
        // matters for XOR drawing.
        EXPECT_EQ(dc.currentPosition(), c.to);
    }
    // A line of one step paints exactly one pixel.
    bitmap = Bitmap(32, 32, false, kWhite);
    dc.moveTo(20, 20);
    dc.lineTo(21, 20);
    EXPECT_EQ(at(20, 20), 0u);
    EXPECT_EQ(at(21, 20), kWhite);
}

TEST_F(Canvas, DottedPenPaintsGapsOnlyWhenOpaque)
{
    dc.selectPen(Pen{PS_DOT, 1, kRed});
    dc.setBkColor(kBlue);
    dc.setBkMode(TRANSPARENT);
    dc.moveTo(0, 0);
    dc.lineTo(12, 0);
    // The expected pixels fit three on and three off: 0 and 2 are drawn, 3 lies in the gap, 6
    // starts the next dot.
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(2, 0), kRed);
    EXPECT_EQ(at(3, 0), kWhite);
    EXPECT_EQ(at(6, 0), kRed);
    // In opaque mode the gap takes the background colour. The second line runs on row 1, where the
    // first one left nothing.
    dc.setBkMode(OPAQUE);
    dc.moveTo(0, 1);
    dc.lineTo(12, 1);
    EXPECT_EQ(at(3, 1), kBlue);
}

TEST_F(Canvas, XorPenDrawnTwiceRestores)
{
    // The red ground is laid before the raster operation and the pen are changed, so it is a plain
    // fill.
    dc.fillRect({0, 0, 32, 32}, Brush::solid(kRed));
    dc.setRop2(R2_XORPEN);
    dc.selectPen(Pen{PS_SOLID, 1, kWhite});
    for (int i = 0; i < 2; ++i) {
        dc.moveTo(0, 3);
        dc.lineTo(10, 3);
        // Red 0xFF,0,0 XOR white gives 0,0xFF,0xFF, which is cyan; XOR with white once more gives
        // red back.
        EXPECT_EQ(at(4, 3), i == 0 ? rgb(0, 255, 255) : kRed);
    }
}

TEST_F(Canvas, FocusRectInvertsEveryOtherPixelAndUndoesItself)
{
    dc.fillRect({0, 0, 32, 32}, Brush::solid(kWhite));
    dc.drawFocusRect({2, 2, 10, 8});
    // A border pixel is inverted where x + y is even: 2 + 2 = 4 turns black, 3 + 2 = 5 stays
    // white. The rectangle covers columns 2 to 9 and rows 2 to 7.
    EXPECT_EQ(at(2, 2), 0u);
    EXPECT_EQ(at(3, 2), kWhite);
    EXPECT_EQ(at(4, 2), 0u);
    EXPECT_EQ(at(2, 3), kWhite);
    EXPECT_EQ(at(2, 4), 0u);
    EXPECT_EQ(at(9, 7), 0u); // (9 + 7) even: the bottom-right corner
    EXPECT_EQ(at(10, 2), kWhite);
    EXPECT_EQ(at(5, 5), kWhite); // inside untouched
    dc.drawFocusRect({2, 2, 10, 8});
    // The scan goes two pixels and more past the rectangle, so a stray pixel outside the border
    // would be found too.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(at(x, y), kWhite) << x << "," << y;
}

TEST_F(Canvas, EtchedEdgeHasShadowOutsideAndHighlightInside)
{
    dc.fillRect({0, 0, 32, 32}, Brush::solid(kRed));
    Rect r{2, 2, 12, 10};
    // Without BF_MIDDLE the inside is not filled, which is why the red ground is still expected at
    // (5, 5).
    dc.drawEdge(r, EDGE_ETCHED, BF_RECT | BF_ADJUST);
    const ColorRef shadow = sysColor(COLOR_BTNSHADOW), light = sysColor(COLOR_BTNHIGHLIGHT);
    // The rectangle spans columns 2 to 11 and rows 2 to 9. The outer lines run on those limits and
    // the inner lines one pixel further in, with the two colours exchanged.
    EXPECT_EQ(at(5, 2), shadow); // outer top
    EXPECT_EQ(at(2, 5), shadow); // outer left
    EXPECT_EQ(at(5, 9), light); // outer bottom
    EXPECT_EQ(at(11, 5), light); // outer right
    EXPECT_EQ(at(11, 2), light); // top-right corner takes the bottom-right colour
    EXPECT_EQ(at(5, 3), light); // inner top
    EXPECT_EQ(at(3, 5), light); // inner left
    EXPECT_EQ(at(5, 8), shadow); // inner bottom
    EXPECT_EQ(at(10, 5), shadow); // inner right
    EXPECT_EQ(at(5, 5), kRed); // middle untouched
    // BF_ADJUST hands back the room left inside: two lines on every side turn 2,2,12,10 into
    // 4,4,10,8.
    EXPECT_EQ(r, (Rect{4, 4, 10, 8}));
}

TEST_F(Canvas, RaisedAndSunkenEdges)
{
    Rect r{0, 0, 10, 10};
    // A raised edge has the light pair of colours at the top and left and the dark pair at the
    // bottom and right; BF_MIDDLE fills the rest with the button face.
    dc.drawEdge(r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    EXPECT_EQ(at(1, 0), sysColor(COLOR_3DLIGHT));
    EXPECT_EQ(at(1, 1), sysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(5, 9), sysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(5, 8), sysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(5, 5), sysColor(COLOR_BTNFACE));
    // The second rectangle starts at x = 12, clear of the first, so both edges can be read from
    // one bitmap.
    Rect s{12, 0, 22, 10};
    dc.drawEdge(s, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(at(14, 0), sysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(14, 1), sysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(14, 9), sysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(Canvas, BlitsCombineSourceAndDestinationByRasterOperation)
{
    struct Case {
        std::uint32_t rop;
        ColorRef dst, src, expected;
    };
    // The values share some bits and differ in others, so the operations give different results:
    // in red, 0xF0 and 0x3C give 0x30 by AND, 0xFC by OR and 0xCC by XOR.
    const ColorRef a = rgb(0xF0, 0x0F, 0x33), b = rgb(0x3C, 0x3C, 0x55);
    // The complement also sets the bits above the 24 colour bits; the mask with 0xFFFFFF takes
    // them away again, since a pixel is compared as a whole value.
    const Case cases[] = {
        {SRCCOPY, a, b, b},
        {SRCAND, a, b, a & b},
        {SRCPAINT, a, b, a | b},
        {SRCINVERT, a, b, a ^ b},
        {NOTSRCCOPY, a, b, ~b & 0xFFFFFF},
        {MERGEPAINT, a, b, (~b & 0xFFFFFF) | a},
        {DSTINVERT, a, b, ~a & 0xFFFFFF},
        {SRCERASE, a, b, b & (~a & 0xFFFFFF)},
        {BLACKNESS, a, b, 0},
        {WHITENESS, a, b, kWhite},
    };
    for (const Case& c : cases) {
        Bitmap src(4, 4, false, c.src);
        // A context built without a bitmap has nothing to read until one is selected. The bitmap
        // is declared first, so it is still alive when the context goes.
        DeviceContext mem;
        mem.selectBitmap(&src);
        // The destination is painted afresh each round because the last round's result still
        // stands there, and operations such as SRCAND read it.
        dc.fillRect({0, 0, 4, 4}, Brush::solid(c.dst));
        ASSERT_TRUE(dc.bitBlt(0, 0, 4, 4, mem, 0, 0, c.rop));
        EXPECT_EQ(at(1, 1), c.expected) << std::hex << c.rop;
        // The first pixel diagonally past the 4 by 4 blit: width and height must not reach one too
        // far.
        EXPECT_EQ(at(4, 4), kWhite);
    }
}

TEST_F(Canvas, PatternRasterOperationsUseTheSelectedBrush)
{
    dc.fillRect({0, 0, 32, 32}, Brush::solid(kRed));
    dc.selectBrush(Brush::solid(kBlue));
    // PATCOPY takes the selected brush alone, so the red below does not matter.
    dc.patBlt(0, 0, 2, 2, PATCOPY);
    EXPECT_EQ(at(1, 1), kBlue);
    // PATINVERT combines the brush with what is there: blue XOR blue is 0. It needs the PATCOPY
    // before it.
    dc.patBlt(0, 0, 2, 2, PATINVERT);
    EXPECT_EQ(at(0, 0), 0u);
}

TEST_F(Canvas, MonochromeSourceTakesTextAndBackgroundColours)
{
    // Each row takes one byte with the leftmost pixel in the high bit, so 0x80 sets pixel (0, 0)
    // and the other three stay 0.
    const unsigned char bits[] = {0x80, 0x00}; // 2 rows: one white pixel top-left
    Bitmap mono = Bitmap::fromMonoBits(2, 2, bits, 1);
    DeviceContext mem;
    mem.selectBitmap(&mono);
    dc.setTextColor(kRed);
    dc.setBkColor(kBlue);
    dc.bitBlt(0, 0, 2, 2, mem, 0, 0, SRCCOPY);
    // A 1 bit takes the destination's background colour and a 0 bit its text colour, the same rule
    // as for pattern brushes.
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(at(1, 0), kRed);
    EXPECT_EQ(at(0, 1), kRed);
}

TEST_F(Canvas, ColourToMonochromeMakesTheSourceBackgroundWhite)
{
    dc.fillRect({0, 0, 2, 1}, Brush::solid(kRed));
    // The background colour of the source context decides which pixels become white, so it has to
    // be set on dc, not on mem, and before the blit.
    dc.setBkColor(kRed);
    Bitmap mono(2, 2, true);
    DeviceContext mem;
    mem.selectBitmap(&mono);
    mem.bitBlt(0, 0, 2, 2, dc, 0, 0, SRCCOPY);
    // Only row 0 was painted red, the background colour, so it turns white; row 1 still has the
    // fixture's white.
    EXPECT_EQ(mono.pixel(0, 0), kWhite);
    EXPECT_EQ(mono.pixel(0, 1), 0u); // white was not the background: black
}

TEST_F(Canvas, MaskBltKeepsDestinationWhereTheMaskIsWhite)
{
    dc.fillRect({0, 0, 32, 32}, Brush::solid(kRed));
    Bitmap image(2, 1, false, kBlue);
    const unsigned char maskBits[] = {0x40}; // pixel 1 transparent
    Bitmap mask = Bitmap::fromMonoBits(2, 1, maskBits, 1);
    DeviceContext mem;
    mem.selectBitmap(&image);
    // Foreground (mask 1) keeps the destination, background copies the source.
    dc.maskBlt(0, 0, 2, 1, mem, 0, 0, mask, 0, 0, 0x00AA0029 /* destination */, SRCCOPY);
    // 0x40 is 01000000: pixel 0 has mask bit 0 and takes the image's blue, pixel 1 has mask bit 1
    // and keeps the red ground.
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(at(1, 0), kRed);
}

// A plain copy gives the pixels of the general blit (here through a mask that
// picks the copy everywhere): partly outside the source, cut by the target,
// between colour and monochrome bitmaps, within one bitmap.
TEST(Blit, PlainCopyEqualsTheGeneralBlit)
{
    struct Case {
        const char* what;
        bool monoSource, monoTarget;
        int x, y, sx, sy;
    };
    // The copied block is 6 by 6, the source 5 by 4 and the target 8 by 8. In the first case
    // columns -1 to 4 and rows 1 to 6 are asked for, so column -1 and rows 4 to 6 have no source
    // pixels.
    const Case cases[] = {
        {"colour, source cut on the left and below", false, false, 2, 2, -1, 1},
        {"monochrome to colour, target cut", true, false, -3, 5, 0, -2},
        {"colour to monochrome, cut on the right", false, true, 6, 6, 0, 0},
        {"monochrome, source cut on both ends", true, true, 1, 1, 3, 3},
        {"within one bitmap", false, false, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Here source and target are one bitmap and overlap, the block moving one pixel right and
        // one up. A copy that overwrote pixels before reading them would differ from the general
        // blit.
        const bool self = std::string(c.what) == "within one bitmap";
        Bitmap source(5, 4, c.monoSource);
        // Red, white and several other colours are mixed, so a conversion to monochrome meets both
        // pixels of the source's background colour and pixels that differ from it.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                source.setPixel(x, y, (x + y) % 3 == 0 ? kRed : (x * y) % 2 ? kWhite : rgb(0, 0x40 * y, 0x30 * x));
        // Both targets begin with the same pixels, so a difference afterwards can only come from
        // the two blits.
        Bitmap plain(8, 8, c.monoTarget, rgb(0x99, 0x99, 0x99)), general = plain;
        if (self)
            plain = general = source;
        const Bitmap before = plain;
        Bitmap everywhere(6, 6, true); // black: the background operation everywhere
        DeviceContext a(&plain), b(&general);
        // Each blit gets a source context of its own. In the overlapping case each must read its
        // own target, or the first blit would change what the second one reads.
        DeviceContext fromA(self ? &plain : &source), fromB(self ? &general : &source);
        // The source's background colour matters for colour to monochrome, the target's text and
        // background colours for monochrome to colour; the two sides differ so that a mix-up
        // shows.
        fromA.setBkColor(kRed);
        fromB.setBkColor(kRed);
        for (DeviceContext* dc : {&a, &b}) {
            dc->setTextColor(kBlue);
            dc->setBkColor(rgb(0, 0x80, 0));
        }
        ASSERT_TRUE(a.bitBlt(c.x, c.y, 6, 6, fromA, c.sx, c.sy, SRCCOPY));
        ASSERT_TRUE(b.maskBlt(c.x, c.y, 6, 6, fromB, c.sx, c.sy, everywhere, 0, 0, SRCCOPY, SRCCOPY));
        EXPECT_EQ(plain.image(), general.image());
        // Two blits that both did nothing would also be equal; this rules that out.
        EXPECT_NE(plain.image(), before.image()) << "something was copied";
    }
}

TEST_F(Canvas, BlitWithoutBitmapFails)
{
    DeviceContext empty;
    EXPECT_FALSE(dc.bitBlt(0, 0, 2, 2, empty, 0, 0, SRCCOPY));
    EXPECT_TRUE(dc.bitBlt(0, 0, 2, 2, empty, 0, 0, BLACKNESS)); // needs no source
    // The other way round, a good source does not help when the target has no bitmap.
    EXPECT_FALSE(empty.bitBlt(0, 0, 2, 2, dc, 0, 0, SRCCOPY));
}

TEST_F(Canvas, RectangleOutlineExcludesRightAndBottom)
{
    dc.selectPen(Pen{PS_SOLID, 1, kRed});
    dc.selectBrush(Brush::solid(kBlue));
    dc.rectangle({2, 2, 8, 6});
    EXPECT_EQ(at(2, 2), kRed);
    // The rectangle 2,2,8,6 has its last column at 7 and its last row at 5, and the pen runs on
    // them.
    EXPECT_EQ(at(7, 5), kRed);
    EXPECT_EQ(at(8, 5), kWhite);
    EXPECT_EQ(at(7, 6), kWhite);
    EXPECT_EQ(at(4, 4), kBlue);
    dc.selectPen(Pen::stock(NULL_PEN));
    dc.rectangle({10, 10, 14, 14});
    EXPECT_EQ(at(12, 12), kBlue);
    // Without an outline the fill still stops short of the last column, x = 13, where the pen
    // would have run.
    EXPECT_EQ(at(13, 12), kWhite);
}

TEST_F(Canvas, FrameRectUsesTheBrushOnTheBorderOnly)
{
    dc.frameRect({1, 1, 6, 6}, Brush::stock(BLACK_BRUSH));
    EXPECT_EQ(at(1, 1), 0u);
    EXPECT_EQ(at(5, 5), 0u);
    EXPECT_EQ(at(3, 3), kWhite);
    // A hollow brush paints nothing, so the border pixels keep their white.
    dc.frameRect({10, 10, 16, 16}, Brush::stock(HOLLOW_BRUSH));
    EXPECT_EQ(at(10, 10), kWhite);
}

TEST_F(Canvas, PolygonFillModes)
{
    // A pentagram: the middle is outside under ALTERNATE and inside under WINDING.
    const std::vector<Point> star{{16, 2}, {25, 29}, {2, 12}, {30, 12}, {7, 29}};
    dc.selectPen(Pen::stock(NULL_PEN));
    dc.selectBrush(Brush::solid(kRed));
    // ALTERNATE has to come first: the star is drawn twice on the same bitmap, and WINDING fills
    // the middle that the first check expects to be white.
    dc.setPolyFillMode(ALTERNATE);
    dc.polygon(star);
    EXPECT_EQ(at(16, 17), kWhite);
    EXPECT_EQ(at(16, 6), kRed);
    dc.setPolyFillMode(WINDING);
    dc.polygon(star);
    EXPECT_EQ(at(16, 17), kRed);
}

TEST_F(Canvas, WidePensAndShapesReachingOutOfTheBitmap)
{
    dc.selectPen(Pen{PS_SOLID, 3, kRed});
    dc.moveTo(4, 10);
    dc.lineTo(20, 10);
    // Three pixels wide and centred on y = 10, the line reaches one row up and one down, to rows 9
    // and 11.
    EXPECT_EQ(at(4, 9), kRed);
    EXPECT_EQ(at(12, 11), kRed);
    EXPECT_EQ(at(12, 13), kWhite);
    dc.selectPen(Pen::stock(NULL_PEN));
    dc.selectBrush(Brush::solid(kBlue));
    // The corners lie far outside on three sides, so the fill has to be cut to the bitmap. Only
    // the top edge at y = 20 is inside, and row 19 stays white.
    dc.polygon({{-50, 20}, {80, 20}, {80, 90}, {-50, 90}});
    EXPECT_EQ(at(0, 31), kBlue);
    EXPECT_EQ(at(31, 20), kBlue);
    EXPECT_EQ(at(31, 19), kWhite);
    dc.polygon({{100, 100}, {120, 100}, {120, 120}}); // wholly outside: nothing, no failure
}

TEST_F(Canvas, ClipAndViewportOrigin)
{
    dc.setViewportOrg({10, 10});
    // The clip is given in logical coordinates: with the origin at (10, 10), 0,0,4,4 covers device
    // pixels 10 to 13. The pixels read back are device pixels.
    dc.intersectClipRect({0, 0, 4, 4});
    dc.fillRect({-5, -5, 10, 10}, Brush::solid(kRed));
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(13, 13), kRed);
    EXPECT_EQ(at(14, 14), kWhite);
    EXPECT_EQ(at(9, 9), kWhite);
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 4, 4}));
    // Save returns the level that restore goes back to; the clip narrowed to one pixel in between
    // has to widen again.
    int level = dc.save();
    dc.intersectClipRect({0, 0, 1, 1});
    dc.restore(level);
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 4, 4}));
}

TEST_F(Canvas, OpaqueTextFillsItsCellAndStaysInsideTheClip)
{
    // The fixture's 32 by 32 pixels are too small to show that nothing is painted beyond the
    // text's cell.
    Bitmap big(120, 40, false, kWhite);
    DeviceContext tdc(&big);
    tdc.setBkColor(kBlue);
    tdc.setTextColor(kRed);
    Size ext = tdc.textExtent("Hallo");
    ASSERT_GT(ext.cx, 10);
    ASSERT_EQ(ext.cy, tdc.textMetrics().height);
    tdc.textOut(0, 0, "Hallo");
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            ColorRef c = big.pixel(x, y);
            bool inside = x < ext.cx && y < ext.cy;
            if (c == kRed || c == kBlue) {
                EXPECT_TRUE(inside) << x << "," << y;
            }
            red += c == kRed;
            blue += c == kBlue;
            // A pixel blended between text and background would have none of the three colours and
            // be counted here.
            other += c != kRed && c != kBlue && c != kWhite;
        }
    EXPECT_GT(red, 10);
    // The opaque background fills the whole cell, so it outnumbers the glyph pixels.
    EXPECT_GT(blue, red);
    EXPECT_EQ(other, 0); // no antialiasing

    // drawText clips to its rectangle unless told not to.
    Bitmap clip(120, 40, false, kWhite);
    DeviceContext cdc(&clip);
    cdc.setBkMode(TRANSPARENT);
    Rect r{0, 0, 6, 40};
    cdc.drawText("WWWWWW", r, DT_SINGLELINE);
    // Six capital Ws are far wider than the 6 pixel rectangle, so anything from column 6 on would
    // be text that got past the clip.
    for (int y = 0; y < 40; ++y)
        for (int x = 6; x < 120; ++x)
            ASSERT_EQ(clip.pixel(x, y), kWhite);
}

TEST_F(Canvas, DrawTextMeasuresAndAligns)
{
    // DT_CALCRECT measures and writes the result into the rectangle: two lines give twice the font
    // height, and the width becomes that of the text instead of the 200 passed in.
    Rect calc{0, 0, 200, 0};
    int h = dc.drawText("ab\ncd", calc, DT_CALCRECT);
    EXPECT_EQ(h, 2 * dc.textMetrics().height);
    EXPECT_EQ(calc.bottom, h);
    EXPECT_EQ(calc.right, dc.textExtent("ab").cx);
    Rect prefix{0, 0, 200, 0};
    dc.drawText("&Datei", prefix, DT_CALCRECT | DT_SINGLELINE);
    // The ampersand marks a mnemonic and takes no width, unless DT_NOPREFIX makes it an ordinary
    // character as below.
    EXPECT_EQ(prefix.right, dc.textExtent("Datei").cx);
    Rect noPrefix{0, 0, 200, 0};
    dc.drawText("&Datei", noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(noPrefix.right, dc.textExtent("&Datei").cx);
}

TEST(SysColors, ClassicTableAndAutomationColours)
{
    EXPECT_EQ(sysColor(COLOR_BTNFACE), rgb(192, 192, 192));
    EXPECT_EQ(sysColor(COLOR_HIGHLIGHT), rgb(0, 0, 128));
    EXPECT_EQ(sysColor(COLOR_WINDOW), rgb(255, 255, 255));
    // An index outside the table gives 0, which is black, and no failure.
    EXPECT_EQ(sysColor(999), 0u);
    // With the high bit set the low bits are a system colour index; without it the value is
    // already a colour and passes unchanged.
    EXPECT_EQ(translateColor(0x80000000u | COLOR_BTNSHADOW), rgb(128, 128, 128));
    EXPECT_EQ(translateColor(rgb(1, 2, 3)), rgb(1, 2, 3));
}

} // namespace

// Bounds accumulation reports what the drawing reached in logical
// coordinates, also beyond the clip and the bitmap, so a caller learns how
// wide its content is; a reset starts afresh.
TEST_F(Canvas, BoundsReachWhatWasDrawnBeyondTheClip)
{
    Bitmap small(40, 20, false, rgb(255, 255, 255));
    // This local context hides the fixture's member of the same name.
    DeviceContext dc(&small);
    // Logical x is device x plus 10, so the 40 pixel bitmap shows logical columns 10 to 49 and the
    // clip leaves 10 to 29 of them. The fill to 90 and the line to 70 go past both.
    dc.setViewportOrg({-10, 0});
    dc.intersectClipRect({10, 0, 30, 20});
    EXPECT_TRUE(dc.bounds().isEmpty());
    struct Case {
        const char* what;
        std::function<void(DeviceContext&)> draw;
        int left, right;
    };
    // The right bound is exclusive: a line to x = 70 paints 69 last and reports 70. For text it is
    // the start plus the measured width.
    const std::vector<Case> cases = {
        {"fill",
         [](DeviceContext& d) {
             d.fillRect({5, 2, 90, 6}, Brush::solid(0));
         },
         5, 90},
        {"line",
         [](DeviceContext& d) {
             d.moveTo(12, 3);
             d.lineTo(70, 3);
         },
         12, 70},
        {"text",
         [](DeviceContext& d) {
             d.setBkMode(TRANSPARENT);
             d.textOut(20, 0, "BOHRUNG_8");
         },
         20, 20 + dc.textExtent("BOHRUNG_8").cx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bounds only grow, so without the reset the line would still report the fill's 5 and 90.
        dc.resetBounds();
        c.draw(dc);
        EXPECT_EQ(dc.bounds().left, c.left);
        EXPECT_EQ(dc.bounds().right, c.right);
    }
    Bitmap source(8, 8, false, rgb(0, 0, 0));
    DeviceContext src(&source);
    dc.resetBounds();
    // Columns 100 to 107 lie wholly beyond the bitmap, so no pixel is written, yet the blit
    // counts: right is 100 + 8, bottom 4 + 8.
    dc.bitBlt(100, 4, 8, 8, src, 0, 0, SRCCOPY);
    EXPECT_EQ(dc.bounds().left, 100);
    EXPECT_EQ(dc.bounds().right, 108);
    EXPECT_EQ(dc.bounds().bottom, 12);
}
