/*
 * Checks the drawing renderer by its numbers and pixels, with no real drawing behind it. A fake
 * document source supplies extents, from which the renderer works out scale and device origin, and
 * it is called back during a paint to draw through the renderer it is handed. The paint lands in
 * an in-memory bitmap whose pixels are then read back. Commands and paints both alter one mode
 * word that carries over from call to call, so the order of calls within a test matters. A test
 * that expects a fit must set the document source before the size or the first paint, because the
 * fit asks the source for its extents.
 */
#include "cad/BoundingBox.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/CadRenderer.h"
#include "modkit/ModuleResources.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/ui/Bitmap.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mox::ui;

namespace {

// A document source of fixed extents that draws through a callback.
struct FakeDocuments : CRenderDocuments {
    bool HasLoadedDocument() const override { return loaded; }
    void ExtendVisible(CBoundingBox& box) override
    {
        // Without extents the box stays untouched, which is how the renderer learns that there is
        // nothing to fit.
        if (hasExtents)
            box.Extend(min, max);
    }
    void DrawDocuments(CCadRenderer& r) override
    {
        ++draws;
        // Tests that only count paints leave the callback empty, and calling an empty
        // std::function would throw.
        if (draw)
            draw(r);
    }
    void ResetSelection() override { ++resets; }

    // Read when command 16 asks to mark a selection: with false the renderer falls back to normal
    // drawing.
    bool loaded = true;
    bool hasExtents = true;
    CPoint3D min{0, 0, 0}, max{100, 100, 0};
    std::function<void(CCadRenderer&)> draw;
    int draws = 0;
    int resets = 0;
};

TEST(CadRenderer, ColourTableFollowsTheBackground)
{
    CCadRenderer r;
    EXPECT_EQ(r.Background(), rgb(0, 0, 0));
    EXPECT_EQ(r.ZeroPointColour(), rgb(128, 128, 128));
    EXPECT_EQ(r.Colour(1), rgb(255, 0, 0));
    EXPECT_EQ(r.Colour(5), rgb(0, 0, 255));
    struct Case {
        ColorRef background, seven, dimmed;
    } cases[] = {
        // The dimmed colour lies between background and foreground, never on
        // the selection's colour 7.
        {rgb(0, 0, 0), rgb(255, 255, 255), rgb(127, 127, 127)},
        {rgb(255, 255, 255), rgb(0, 0, 0), rgb(127, 127, 127)},
        {rgb(200, 100, 50), rgb(55, 155, 205), rgb(127, 127, 127)},
        {rgb(240, 240, 240), rgb(15, 15, 15), rgb(127, 127, 127)},
    };
    // One renderer takes all cases in turn, so each also shows that the table is rebuilt after the
    // previous background. Colour 7 is the complement per channel: 200, 100, 50 gives 55, 155,
    // 205. Background and complement add up to 255, so their midpoint is 127.5, cut to 127,
    // whatever the background.
    for (const Case& k : cases) {
        r.SetBackground(k.background);
        EXPECT_EQ(r.Colour(CCadRenderer::kBackground), k.background);
        EXPECT_EQ(r.Colour(7), k.seven);
        EXPECT_EQ(r.Colour(CCadRenderer::kDimmed), k.dimmed);
    }
    r.SetZeroPointColour(rgb(1, 2, 3));
    EXPECT_EQ(r.Colour(CCadRenderer::kZeroPoint), rgb(1, 2, 3));
}

// One renderer through a sequence of commands: the mode after each.
TEST(CadRenderer, CommandsChangeTheModeFlags)
{
    FakeDocuments docs;
    CCadRenderer r;
    EXPECT_EQ(r.Mode(), 0x420u);
    r.SetDocumentSource(&docs);
    struct Step {
        int command;
        bool loaded;
        std::uint32_t mode;
        int resets;
    } steps[] = {
        {1, true, 0x421, 0},  {2, true, 0x422, 0},
        {64, true, 0x460, 0}, {16, true, 0x450, 0}, // selection marking replaces normal drawing
        {32, true, 0x420, 1}, // back to normal: the selection is reset, loading ends
        {64, true, 0x460, 0}, {16, false, 0x420, 0}, // nothing loaded: normal drawing, loading ends
        {32, true, 0x420, 0}, // no marking to end: no reset
        {1, true, 0x421, 0},  {7, true, 0x421, 0}, // unknown commands change nothing
    };
    // The renderer is not reset between steps, so each expected mode includes what earlier
    // commands left. Command 2 turns 0x421 into 0x422 because the two display bits replace each
    // other, and 16 turns 0x460 into 0x450 because 0x10 takes the place of 0x20 while 0x40 stays.
    for (const Step& k : steps) {
        docs.loaded = k.loaded;
        // Cleared for each step, so the expected count is that of one command and not a running
        // total.
        docs.resets = 0;
        r.ApplyCommand(k.command);
        EXPECT_EQ(r.Mode(), k.mode) << k.command;
        EXPECT_EQ(docs.resets, k.resets) << k.command;
    }
    r.SetClientRect(Rect{0, 0, 100, 100});
    // The successful fit removes 0x400 and leaves the other bits alone. Command 1024 is that same
    // bit and asks for a new fit.
    EXPECT_EQ(r.Mode(), 0x21u);
    r.ApplyCommand(1024);
    EXPECT_EQ(r.Mode(), 0x421u);
    // Without a document source command 16 cannot mark.
    r.SetDocumentSource(nullptr);
    r.ApplyCommand(16);
    EXPECT_EQ(r.Mode(), 0x421u);
}

// The expected values follow from a margin of 8 pixels on each side, which leaves 200 x 100 of the
// 216 x 116 window. The smaller ratio serves both axes, and Y is negative because device rows grow
// downwards. For "wide", 200 / 400 = 0.5 wins over 100 / 10, the drawing is 5 pixels high, and its
// lower edge lies at 8 + 47.5 + 5 = 60.5, cut to 60.
TEST(CadRenderer, FitCentresTheExtentsWithAMargin)
{
    struct Case {
        const char* name;
        bool hasExtents;
        CPoint3D min, max;
        double scaleX, scaleY;
        Point origin;
        bool fitted;
    } cases[] = {
        {"square", true, {0, 0, 0}, {100, 100, 0}, 1.0, -1.0, {58, 108}, true},
        {"wide", true, {-50, 10, 0}, {350, 20, 0}, 0.5, -0.5, {8, 60}, true},
        {"horizontal line", true, {0, 5, 0}, {50, 5, 0}, 4.0, 0.0, {8, 58}, true},
        {"vertical line", true, {5, 0, 0}, {5, 50, 0}, 0.0, -2.0, {108, 108}, true},
        {"nothing visible", false, {}, {}, 1.0, -1.0, {108, 58}, false},
    };
    // An extent of zero must not be divided by: that axis gets scale 0 and the line is centred on
    // it, as with y = 8 + 50 = 58 for the horizontal line. With no extents at all the scale is 1
    // and the origin is the window's centre.
    for (const Case& k : cases) {
        FakeDocuments docs;
        docs.hasExtents = k.hasExtents;
        docs.min = k.min;
        docs.max = k.max;
        CCadRenderer r;
        r.SetDocumentSource(&docs);
        EXPECT_EQ(r.SetClientRect(Rect{0, 0, 216, 116}), k.fitted) << k.name;
        EXPECT_EQ(r.ScaleX(), k.scaleX) << k.name;
        EXPECT_EQ(r.ScaleY(), k.scaleY) << k.name;
        EXPECT_EQ(r.OriginDevice(), k.origin) << k.name;
        // A fit that found nothing stays pending, so the flag is the opposite of the returned
        // result.
        EXPECT_EQ((r.Mode() & CCadRenderer::kFitPending) != 0, !k.fitted) << k.name;
    }
}

TEST(CadRenderer, WorldToDeviceTruncatesTheScaledOffsets)
{
    FakeDocuments docs;
    docs.min = CPoint3D(0, 0, 0);
    docs.max = CPoint3D(300, 300, 0); // scale 1/3
    CCadRenderer r;
    r.SetDocumentSource(&docs);
    r.Resize(116, 116);
    EXPECT_EQ(r.WorldToDevice(CPoint3D(0, 0, 0)), (Point{8, 108}));
    // Truncation goes towards zero on both axes: 108 - 1 = 107, where rounding down would give
    // 106. The scaled offset is cut before the origin is added.
    EXPECT_EQ(r.WorldToDevice(CPoint3D(5, 5, 0)), (Point{9, 107})); // 1.67 and -1.67 truncated
    double x, y;
    r.WorldToDeviceExact(CPoint3D(5, 5, 0), &x, &y);
    EXPECT_NEAR(x, 8 + 5.0 / 3, 1e-12);
    EXPECT_NEAR(y, 108 - 5.0 / 3, 1e-12);
    // The current placement applies first.
    r.System().SetOrigin(CPoint3D(30, 0, 0));
    r.System().SetScale(CPoint3D(2, 2, 2));
    // The placement scales first and then shifts: 30 + 2 * 15 = 60 units, a third of which is 20
    // pixels, so x = 8 + 20 = 28.
    EXPECT_EQ(r.WorldToDevice(CPoint3D(15, 0, 0)), (Point{28, 108}));
    // The placement's scale counts here too: 2 * 1/3.
    EXPECT_NEAR(r.PixelsPerUnit(), 2.0 / 3, 1e-12);
}

// No document source is set here, so a paint succeeds without one.
TEST(CadRenderer, PaintResults)
{
    CCadRenderer r;
    EXPECT_EQ(r.Draw(nullptr, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}), CCadRenderer::kNoDeviceContext);
    Bitmap bitmap(10, 10);
    DeviceContext dc(&bitmap);
    r.ApplyCommand(2);
    EXPECT_EQ(r.Draw(&dc, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}), CCadRenderer::kPainted);
    // Overlay and loading last for one paint.
    EXPECT_TRUE(r.Mode() & CCadRenderer::kDisplayNormal);
    EXPECT_FALSE(r.Mode() & CCadRenderer::kDisplayOverlay);
    r.ApplyCommand(64);
    r.Draw(&dc, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10});
    // The mask looks at loading (0x40), overlay (0x02) and normal display (0x01); after the paint
    // only the last remains.
    EXPECT_EQ(r.Mode() & 0x43u, 0x01u);
}

// A small drawing painted offscreen: background, zero-point cross and
// symbol, a red line and a grip. The drawing's lower-left corner (10, 10)
// becomes the view origin; the dotted cross of the world origin lies apart.
TEST(CadRenderer, PaintsTheExpectedPixels)
{
    FakeDocuments docs;
    docs.min = CPoint3D(10, 10, 0);
    docs.max = CPoint3D(110, 110, 0);
    // With scale 1 and the corner (10, 10) at pixel (58, 108), the line starts at 58 + 10 = 68,
    // 108 - 40 = 68 and ends at x = 128. The grip's centre falls on (148, 18) and it reaches 3
    // pixels to each side. It is painted blue although red is selected.
    docs.draw = [](CCadRenderer& r) {
        r.SelectColour(1);
        r.MoveTo(CPoint3D(20, 50, 0));
        r.LineTo(CPoint3D(80, 50, 0));
        const CPoint3D grip(100, 100, 0);
        r.DrawGrips(1, &grip);
    };
    CCadRenderer r;
    r.SetDocumentSource(&docs);
    // The bitmap starts in a colour that no case expects, so black pixels prove that the paint
    // filled the background.
    Bitmap bitmap(216, 116, false, rgb(9, 9, 9));
    DeviceContext dc(&bitmap);
    const Rect all{0, 0, 216, 116};
    // No size was set beforehand, so the paint itself has to carry out the pending fit; the origin
    // checked below shows that it did.
    ASSERT_EQ(r.Draw(&dc, all, all), CCadRenderer::kPainted);
    EXPECT_EQ(docs.draws, 1);
    EXPECT_EQ(r.OriginDevice(), (Point{58, 108}));
    const ColorRef grey = rgb(128, 128, 128), black = rgb(0, 0, 0), red = rgb(255, 0, 0), blue = rgb(0, 0, 255);
    struct Case {
        const char* what;
        int x, y;
        ColorRef colour;
    } cases[] = {
        {"background", 200, 100, black},
        {"background", 30, 30, black},
        {"zero cross vertical", 58, 40, grey},
        {"zero cross horizontal", 190, 108, grey},
        {"zero symbol", 54, 104, grey},
        {"zero symbol", 62, 112, grey},
        {"line", 68, 68, red},
        {"line", 110, 68, red},
        {"line end not painted", 128, 68, black},
        {"grip centre", 148, 18, blue},
        {"grip corner", 145, 15, blue},
        {"grip corner", 151, 21, blue},
        {"beside the grip", 152, 18, black},
    };
    for (const Case& k : cases)
        EXPECT_EQ(bitmap.pixel(k.x, k.y), k.colour) << k.what << " " << k.x << "," << k.y;
    // Zero-point colour equal to the background: no crosses, no symbol.
    r.SetZeroPointColour(black);
    // Painting again into the same bitmap must cover the grey pixels of the first paint, so the
    // black found there also shows that the background was refilled.
    r.Draw(&dc, all, all);
    EXPECT_EQ(bitmap.pixel(58, 40), black);
    EXPECT_EQ(bitmap.pixel(54, 104), black);
}

} // namespace

namespace {

TEST(CadRenderer, LoadingPaintsOnlyItsTextInsideTheWindow)
{
    FakeDocuments docs;
    CCadRenderer r;
    r.SetDocumentSource(&docs);
    Bitmap bitmap(216, 116, false, rgb(0, 0, 0));
    DeviceContext dc(&bitmap);
    const Rect all{0, 0, 216, 116};
    r.ApplyCommand(64);
    ASSERT_EQ(r.Draw(&dc, all, all), CCadRenderer::kPainted);
    // While loading is shown the document source is not asked to draw at all.
    EXPECT_EQ(docs.draws, 0);
    // White text on black, kept inside: it ends near the bottom-right corner.
    int white = 0, whiteOutside = 0;
    for (int y = 0; y < 116; ++y) {
        for (int x = 0; x < 216; ++x) {
            if (bitmap.pixel(x, y) != rgb(255, 255, 255))
                continue;
            (x > 60 && y > 80 ? white : whiteOutside)++;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(whiteOutside, 0);
    // The next paint draws the drawing again.
    r.Draw(&dc, all, all);
    EXPECT_EQ(docs.draws, 1);
}

// White pixels of one loading paint into a black 216 x 116 window.
int LoadingTextPixels()
{
    // Everything is built anew for each call, so a result depends only on the resources attached
    // at that moment.
    FakeDocuments docs;
    CCadRenderer r;
    r.SetDocumentSource(&docs);
    Bitmap bitmap(216, 116, false, rgb(0, 0, 0));
    DeviceContext dc(&bitmap);
    const Rect all{0, 0, 216, 116};
    r.ApplyCommand(64);
    r.Draw(&dc, all, all);
    int white = 0;
    for (int y = 0; y < 116; ++y)
        for (int x = 0; x < 216; ++x)
            white += bitmap.pixel(x, y) == rgb(255, 255, 255);
    return white;
}

// The loading text is the module's string 215: a language library with a
// shorter text paints less, one without the text paints nothing.
TEST(CadRenderer, LoadingTextComesFromTheCurrentResources)
{
    const int own = LoadingTextPixels();
    mox::res::ResourceFile shortText;
    // Asserted before the library is attached, so a failure that leaves the test here leaves
    // nothing attached.
    ASSERT_TRUE(mox::res::setString(shortText, IDS_LOADING_DRAWING, 0x0407, "L"));
    mox::kit::ModuleResources::Instance().AttachLibrary(&shortText, "short.res");
    const int shorter = LoadingTextPixels();
    mox::res::ResourceFile none;
    mox::kit::ModuleResources::Instance().AttachLibrary(&none, "none.res");
    const int missing = LoadingTextPixels();
    // The module's resources are shared by the whole process, so the library is detached before
    // the local resource files go out of scope and before other tests look up strings.
    mox::kit::ModuleResources::Instance().DetachLibrary();
    EXPECT_GT(own, shorter);
    EXPECT_GT(shorter, 0);
    EXPECT_EQ(missing, 0);
}

TEST(CadRenderer, DirectionsAndArrowsInDevicePixels)
{
    CCadRenderer r;
    r.Resize(100, 100); // nothing to fit: scale 1 around the centre (50, 50)
    Bitmap bitmap(100, 100, false, rgb(0, 0, 0));
    DeviceContext dc(&bitmap);
    struct Painting : CRenderDocuments {
        bool HasLoadedDocument() const override { return true; }
        // Adds no extents, so the paint keeps the scale of 1 and the centred origin set up by
        // Resize.
        void ExtendVisible(CBoundingBox&) override {}
        void ResetSelection() override {}
        void DrawDocuments(CCadRenderer& r) override
        {
            r.SelectColour(3);
            r.MoveTo(CPoint3D(0, 0, 0));
            r.DrawDirection(CPoint3D(0, 5, 0), 20); // 20 pixels up, whatever the length
            r.SelectColour(1);
            r.DrawMarker(CPoint3D(-30, -30, 0), 5, 5);
            r.Dot(CPoint3D(30, -30, 0));
        }
    } painting;
    r.SetDocumentSource(&painting);
    const Rect all{0, 0, 100, 100};
    r.Draw(&dc, all, all);
    // The direction starts at (50, 50) and runs 20 pixels up to about row 30, so rows 31 and 29
    // bracket its end. The direction's own length of 5 units would have stopped at row 45.
    EXPECT_EQ(bitmap.pixel(50, 31), rgb(0, 255, 0));
    EXPECT_NE(bitmap.pixel(50, 29), rgb(0, 255, 0));
    EXPECT_EQ(bitmap.pixel(18, 78), rgb(255, 0, 0)); // marker frame around (20, 80)
    EXPECT_NE(bitmap.pixel(20, 80), rgb(255, 0, 0)); // hollow
    EXPECT_EQ(bitmap.pixel(80, 80), rgb(255, 0, 0)); // the dot
}

} // namespace
