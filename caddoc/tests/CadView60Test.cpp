// The drawing view control as the main program hosts it: created by its
// class identifier from the registered module, linked to a drawing document
// created by ProgID, driven through its DISPIDs, its window painted under the
// offscreen platform and its BtnClick event received by a host's sink.

#include "caddoc/DCadView60.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/ICadDoc60.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/WidgetControl.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <memory>

using namespace mox;
using namespace mox::caddoc;

namespace {

const std::string kData = MOX_TEST_DATA_DIR;

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// The pixels of one colour in an image, and their bounds.
struct Pixels {
    int count = 0;
    QRect bounds;
};

Pixels pixelsOf(const QImage& image, QRgb colour)
{
    Pixels p;
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) {
                ++p.count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (p.count)
        p.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return p;
}

// Whether a pixel of the colour lies within 1 pixel of (x, y).
bool near(const QImage& image, double x, double y, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
            if (image.valid(px, py) && image.pixel(px, py) == colour)
                return true;
        }
    return false;
}

// The main program's drawing view: forwards BtnClick to SelectPoint.
class Host {
public:
    explicit Host(com::IDispatch* view) : view_(view) {}
    com::HRESULT BtnClick(short button, long x, long y)
    {
        clicks.push_back({button, x, y});
        return com::invoke(view_, DCadView60::SelectPoint, short(x), short(y));
    }
    struct Click {
        short button;
        long x, y;
    };
    std::vector<Click> clicks;
    com::EventConnection<Host, DCadView60Events> events;

private:
    com::IDispatch* view_;
};

class CadView60 : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    com::ComPtr<com::IWidgetControl> control;
    com::ComPtr<com::IDispatch> view, doc;
    QWidget* window = nullptr;
    std::unique_ptr<QWidget> parent;

    void SetUp() override
    {
        ASSERT_EQ(com::registerModule(std::string(MOX_BIN_DIR) + "/Figura60.so"), com::S_OK);
        ASSERT_EQ(com::createInstance(CLSID_CadView60Ctrl.toString(), control), com::S_OK) << com::lastErrorText();
        view = control.query<com::IDispatch>();
        ASSERT_EQ(com::createInstance(kCadDoc60ProgId, doc), com::S_OK);
        parent = std::make_unique<QWidget>();
        window = control->CreateWidget(parent.get());
        ASSERT_NE(window, nullptr);
        window->setGeometry(0, 0, 240, 140);
        parent->show();
        com::invoke(doc, ICadDoc60::SetCadView60, com::Variant(view.get()));
    }
    void TearDown() override
    {
        com::invoke(doc, ICadDoc60::Reset);
        window = nullptr;
        parent.reset();
        view.reset();
        control.reset();
        doc.reset();
        com::freeUnusedLibraries();
    }

    long load(const std::string& name)
    {
        long h = -1;
        com::invoke(doc, ICadDoc60::DocumentLoad, &h, kData + "/" + name);
        return h;
    }
    QImage pixels() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void perform(short cmd, short status) { com::invoke(view, DCadView60::Perform, cmd, status); }
    long selected()
    {
        long n = -1;
        com::getProperty(doc, ICadDoc60::SelectedEntities, n);
        return n;
    }
};

TEST_F(CadView60, ShowsTheDrawingFittedWithEveryEntityAtItsPlace)
{
    ASSERT_GT(load("controls.dxf"), 0);
    const QImage image = pixels();
    // The red frame (100 x 50 drawing units) keeps its proportions.
    const Pixels frame = pixelsOf(image, kRed);
    ASSERT_GT(frame.count, 100);
    const QRect r = frame.bounds;
    const double sx = (r.right() - r.left()) / 100.0, sy = (r.bottom() - r.top()) / 50.0;
    EXPECT_NEAR(sx / sy, 1.0, 0.05);
    auto at = [&](double x, double y) { return std::pair{r.left() + x * sx, r.bottom() - y * sy}; };
    // The circle at (20, 25) radius 5, the insert's circle at (80, 25) radius 3
    // (both blue), the arc's top at (50, 35) (green).
    auto [c1x, c1y] = at(25, 25);
    EXPECT_TRUE(near(image, c1x, c1y, kBlue));
    auto [c2x, c2y] = at(83, 25);
    EXPECT_TRUE(near(image, c2x, c2y, kBlue));
    auto [ax, ay] = at(50, 35);
    EXPECT_TRUE(near(image, ax, ay, kGreen));
    // Nothing blue in the middle of the frame.
    auto [mx, my] = at(50, 10);
    EXPECT_FALSE(near(image, mx, my, kBlue));
}

TEST_F(CadView60, PerformMarksWithoutRepaintRepaintsWithoutEraseAndIgnoresLocked)
{
    ASSERT_GT(load("controls.dxf"), 0);
    const QImage normal = pixels();
    perform(1, kViewMarkSelection); // marking: nothing painted yet
    EXPECT_EQ(pixels(), normal);
    perform(1, kViewOverlay); // the overlay: unselected entities dimmed, now
    const QImage overlay = pixels();
    EXPECT_NE(overlay, normal);
    EXPECT_EQ(pixelsOf(overlay, kRed).count, 0);
    perform(1, kViewNormalDrawing); // back to normal drawing, no repaint
    EXPECT_EQ(pixels(), overlay);
    perform(0, kViewLocked); // no such command: nothing changes
    perform(1, kViewNormal);
    EXPECT_EQ(pixels(), normal);
}

TEST_F(CadView60, APressFiresBtnClickAndPicksWithinFivePixels)
{
    ASSERT_GT(load("controls.dxf"), 0);
    Host host(view.get());
    ASSERT_EQ(host.events.connect(view.get(), host), com::S_OK);
    const QImage before = pixels();
    const QRect r = pixelsOf(before, kRed).bounds;
    // A miss (the middle of the frame, far from any entity): the mode stays.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(r.left() + r.width() / 2, r.bottom() - r.height() / 6));
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.clicks[0].button, 0);
    EXPECT_EQ(host.clicks[0].x, r.left() + r.width() / 2);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(pixels(), before);
    // 4 pixels above the bottom edge: that line is selected and shown marked (white).
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(r.left() + r.width() / 3, r.bottom() - 4));
    ASSERT_EQ(host.clicks.size(), 2u);
    EXPECT_EQ(selected(), 1);
    const QImage marked = pixels();
    EXPECT_TRUE(near(marked, r.left() + r.width() / 3, r.bottom(), kWhite));
    EXPECT_EQ(pixelsOf(marked, kRed).count, 0);
    host.events.disconnect();
}

TEST_F(CadView60, PicksOnlyInTheListedDocuments)
{
    const long first = load("controls.dxf");
    ASSERT_GT(first, 0);
    const QRect r = pixelsOf(pixels(), kRed).bounds;
    com::Variant docs(std::vector<std::int32_t>{first + 1000, first}); // one unknown, one loaded
    com::invoke(view, DCadView60::SelectPointInDocuments, &docs, short(r.left() + 10), short(r.bottom()));
    EXPECT_EQ(selected(), 1);
    com::Variant unknown(std::int32_t(first + 1000));
    com::invoke(view, DCadView60::SelectPointInDocuments, &unknown, short(r.left() + 10), short(r.top()));
    EXPECT_EQ(selected(), 1);
}

// The documents argument is checked as the document checks its own: a
// document listed twice is picked once, and an argument that is neither a
// number nor an array of numbers picks nothing and is noted in the log.
TEST_F(CadView60, ADocumentsArgumentOfAnotherTypeIsNotedInTheLog)
{
    ASSERT_EQ(com::registerModule(std::string(MOX_BIN_DIR) + "/Ledra60.so"), com::S_OK);
    com::ComPtr<com::IDispatch> log;
    ASSERT_EQ(com::createInstance("Ledra60.MsgLog", log), com::S_OK);
    mox::testing::ScopedTempDir files("view-log");
    const std::string logFile = (files / "log.txt").string();
    com::invoke(log, msglog::IMsgLog::File, com::Variant(logFile), com::Variant());
    com::invoke(doc, ICadDoc60::SetLedra60, com::Variant(log.get()));
    const long first = load("controls.dxf");
    ASSERT_GT(first, 0);
    const QRect r = pixelsOf(pixels(), kRed).bounds;
    com::Variant text("1");
    com::invoke(view, DCadView60::SelectPointInDocuments, &text, short(r.left() + 10), short(r.bottom()));
    EXPECT_EQ(selected(), 0);
    com::Variant twice(std::vector<std::int32_t>{std::int32_t(first), std::int32_t(first)});
    com::invoke(view, DCadView60::SelectPointInDocuments, &twice, short(r.left() + 10), short(r.bottom()));
    EXPECT_EQ(selected(), 1);
    com::invoke(log, msglog::IMsgLog::File, com::Variant(), com::Variant()); // closes the file
    std::ifstream in(logFile);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("SelectPointInDocuments: ungültiges Argument"), std::string::npos) << written;
}

TEST_F(CadView60, GripsAreSwitchedAndUnknownHandlesSwitchNothing)
{
    ASSERT_GT(load("controls.dxf"), 0);
    const QImage normal = pixels();
    long result = -1;
    com::invokeResult(view, DCadView60::ActivateGrip, result, 123456L, 0L, short(1)); // names no entity
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pixels(), normal);
    com::invokeResult(view, DCadView60::ActivateGrip, result, 0L, 0L, short(1)); // every entity shows grips
    const QImage grips = pixels();
    EXPECT_NE(grips, normal);
    com::invokeResult(view, DCadView60::ActivateGrip, result, 0L, 0L, short(3)); // set and cleared: a change
    EXPECT_EQ(pixels(), normal);
}

TEST_F(CadView60, ColoursOfBackgroundAndZeroPoint)
{
    com::putProperty(view, DCadView60::ColorBackground, long(0x00FFFFFF));
    com::putProperty(view, DCadView60::ColorZeropoint, long(0x000000FF));
    long background = 0, zero = 0;
    com::getProperty(view, DCadView60::ColorBackground, background);
    com::getProperty(view, DCadView60::ColorZeropoint, zero);
    EXPECT_EQ(background, 0x00FFFFFF);
    EXPECT_EQ(zero, 0x000000FF);
    perform(1, kViewNormal);
    const QImage image = pixels();
    EXPECT_EQ(image.pixel(2, 2), kWhite);
    EXPECT_GT(pixelsOf(image, kRed).count, 0); // the zero-point marks
}

TEST_F(CadView60, StaleOrMadeUpDocumentLinksAndHugeDrawingsPaintSafely)
{
    ASSERT_GT(load("controls.dxf"), 0);
    com::invoke(view, DCadView60::SetCadDoc60, 987654L); // names no document: nothing changes
    perform(1, kViewNormal);
    EXPECT_GT(pixelsOf(pixels(), kRed).count, 0);
    com::invoke(view, DCadView60::SetCadDoc60, 0L); // detached: background and zero point only
    perform(1, kViewNormal);
    EXPECT_EQ(pixelsOf(pixels(), kRed).count, 0);
    com::invoke(view, DCadView60::SelectPoint, short(10), short(10));
    EXPECT_EQ(selected(), 0);

    com::invoke(doc, ICadDoc60::SetCadView60, com::Variant(view.get()));
    com::invoke(doc, ICadDoc60::Reset); // the document's list goes; the view paints its background
    perform(0, kViewFit);
    perform(1, kViewNormal);
    EXPECT_EQ(pixelsOf(pixels(), kRed).count, 0);

    com::invoke(doc, ICadDoc60::SetCadView60, com::Variant(view.get()));
    ASSERT_GT(load("huge.dxf"), 0);
    perform(0, kViewFit);
    perform(1, kViewNormal);
    (void)pixels();
    com::invoke(view, DCadView60::SelectPoint, short(120), short(70));
}

} // namespace

TEST_F(CadView60, PropertyPageShowsThatThereIsNothingToSet)
{
    com::ComPtr<com::IWidgetControl> page;
    ASSERT_EQ(com::createInstance(kCadView60PropPageProgId, page), com::S_OK) << com::lastErrorText();
    QWidget host;
    QWidget* widget = page->CreateWidget(&host);
    ASSERT_NE(widget, nullptr);
    auto* label = widget->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Die Zeichnungsansicht hat keine einstellbaren Eigenschaften.");
    EXPECT_EQ(widget->parentWidget(), &host);
    page.reset();
}
