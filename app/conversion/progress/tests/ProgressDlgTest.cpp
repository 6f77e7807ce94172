// The progress dialog under the offscreen platform, built from the
// program's own resources.

#include "app/conversion/progress/ProgressDlg.h"
#include "app/conversion/RunLog.h"
#include "app/conversion/progress/TextProgressCtrl.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceFile.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

mox::res::ResourceFile OwnResources()
{
    mox::res::ResourceFile file;
    EXPECT_TRUE(mox::res::loadOwnModuleResources(file));
    return file;
}

// Pixels of the bar as it paints itself.
QImage Paint(CTextProgressCtrl& bar)
{
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    bar.render(&image);
    return image;
}

// Without an animation file the bar starts at the animation's left edge
// and the animation is hidden.
TEST(ProgressDlg, WithoutAnimationTheBarTakesItsPlace)
{
    const mox::res::ResourceFile resources = OwnResources();
    mox::testing::ScopedTempDir empty("progress");
    CProgressDlg dlg(resources, empty.str());
    ASSERT_TRUE(dlg.IsBuilt());
    ASSERT_TRUE(dlg.Bar());
    ASSERT_TRUE(dlg.Animation());
    EXPECT_EQ(dlg.Bar()->geometry().left(), dlg.Animation()->geometry().left());
    EXPECT_TRUE(dlg.Animation()->isHidden());
    dlg.SetExpertText("Werkstückexperte; selektierte Enties untersuchen ...");
    EXPECT_EQ(dlg.Dialog()->controlText(CProgressDlg::kExpert), "Werkstückexperte; selektierte Enties untersuchen ...");
}

// Dialog 140 is a popup with a border but without a caption: the window
// manager is asked for no title bar and no title-bar buttons.
TEST(ProgressDlg, HasNoTitleBar)
{
    const mox::res::ResourceFile resources = OwnResources();
    mox::testing::ScopedTempDir empty("progress");
    CProgressDlg dlg(resources, empty.str());
    ASSERT_TRUE(dlg.IsBuilt());
    const Qt::WindowFlags flags = dlg.Dialog()->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::FramelessWindowHint})
        EXPECT_FALSE(flags & hint) << hint;
}

// A range of 0 to 0 paints nothing; otherwise the done part is the
// highlight colour up to the fraction of the width.
TEST(ProgressDlg, BarPaintsTheDoneFraction)
{
    CTextProgressCtrl bar;
    bar.resize(200, 20);
    bar.SetRange(0, 0);
    QImage nothing = Paint(bar);
    EXPECT_EQ(nothing.pixel(10, 10), QColor(Qt::black).rgb());
    bar.SetRange(0, 4);
    bar.SetPos(1);
    QImage quarter = Paint(bar);
    EXPECT_NE(quarter.pixel(10, 2), quarter.pixel(190, 2));
    EXPECT_EQ(quarter.pixel(45, 2), quarter.pixel(10, 2));
    EXPECT_EQ(quarter.pixel(55, 2), quarter.pixel(190, 2));
}

// The count stays readable on both parts: over the done part it is drawn in
// the highlight text colour, over the rest in the window text colour.
TEST(ProgressDlg, CountContrastsWithBothParts)
{
    using namespace mox::ui;
    auto qcolour = [](ColorRef c) { return QColor(redOf(c), greenOf(c), blueOf(c)).rgb(); };
    const QRgb done = qcolour(sysColor(COLOR_HIGHLIGHT));
    const QRgb rest = qcolour(sysColor(COLOR_WINDOW));
    CTextProgressCtrl bar;
    bar.resize(300, 30);
    bar.SetRange(0, 6003);
    bar.SetPos(5500); // the text lies wholly over the done part
    bar.SetText("5500 / 6003");
    const int split = int(300 * 5500.0 / 6003);
    // Text pixels over the done part are those that differ from its fill:
    // all of them lighter than the fill, none darker (the window text colour).
    auto contrast = [](QRgb a, QRgb b) { return std::abs(qGray(a) - qGray(b)); };
    QImage full = Paint(bar);
    int textOnDone = 0, darkerOnDone = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < split; ++x) {
            const QRgb c = full.pixel(x, y);
            if (c == done)
                continue;
            ++textOnDone;
            darkerOnDone += qGray(c) < qGray(done) ? 1 : 0;
        }
    EXPECT_GT(textOnDone, 20);
    EXPECT_EQ(darkerOnDone, 0);
    // Over the rest the count is still the window text colour.
    bar.SetPos(0);
    QImage empty = Paint(bar);
    int darkOnRest = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            darkOnRest += contrast(empty.pixel(x, y), rest) > 100 ? 1 : 0;
    EXPECT_GT(darkOnRest, 20);
}

// The progress handle of the connection drives the dialog: expert line
// once per pair of ids, rule line, bar text "position / upper".
TEST(ProgressDlg, HandleDrivesTheDialog)
{
    const mox::res::ResourceFile resources = OwnResources();
    mox::testing::ScopedTempDir empty("progress");
    CProgressDlg* shown = nullptr;
    ProgressFactory factory = [&]() -> std::unique_ptr<IProgressView> {
        auto dlg = std::make_unique<CProgressDlg>(resources, empty.str());
        shown = dlg.get();
        return dlg;
    };
    CRunLog log;
    CProgressHandle handle;
    handle.Open(factory);
    ASSERT_TRUE(shown);
    handle.SetExpertText(61226, 61248, log);
    handle.SetRuleText("Layer=WST");
    handle.SetRange(3);
    handle.Position() = 2;
    handle.Step(log);
    EXPECT_EQ(shown->Dialog()->controlText(CProgressDlg::kExpert),
              "Werkstückexperte; selektierte Enties untersuchen ...");
    EXPECT_EQ(shown->Dialog()->controlText(CProgressDlg::kRule), "Layer=WST");
    EXPECT_EQ(shown->Bar()->Text().toStdString(), "2 / 3");
    EXPECT_EQ(shown->Bar()->Pos(), 2);
    handle.Close();
    EXPECT_FALSE(handle.IsOpen());
    // Without a dialog every call is without effect.
    handle.SetRange(5);
    handle.Step(log);
}

// A repaint paints the dialog alone, at once: what the program's other
// windows queued meanwhile (here a queued call, as the drawing's information
// tree queues its rebuild after a change of the selection, and a pending
// update of another window) waits until the run returns to the event loop.
TEST(ProgressDlg, RepaintPaintsTheDialogAloneAndLeavesTheRestQueued)
{
    const mox::res::ResourceFile resources = OwnResources();
    mox::testing::ScopedTempDir empty("progress");
    CProgressDlg dlg(resources, empty.str());
    ASSERT_TRUE(dlg.IsBuilt());
    dlg.Show();
    ASSERT_TRUE(dlg.Dialog()->isVisible());

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } bar, other;
    dlg.Bar()->installEventFilter(&bar);
    QWidget window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    window.installEventFilter(&other);

    bool queuedRan = false;
    QMetaObject::invokeMethod(
        &window, [&] { queuedRan = true; }, Qt::QueuedConnection);
    window.update();
    dlg.SetRange(10);
    dlg.SetPosition(7, "7 / 10");
    dlg.Repaint();
    EXPECT_GT(bar.paints, 0) << "the bar was not painted";
    EXPECT_FALSE(queuedRan) << "the repaint ran work queued by another window";
    EXPECT_EQ(other.paints, 0) << "the repaint painted another window";

    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedRan);
}

// The handle repaints at most once per interval: with a step every
// millisecond, the first step, then the first one after each interval, and
// the last step of the range, which is always shown; positions and texts
// shown are those of the step.
TEST(ProgressHandle, RepaintsAtMostOncePerIntervalAndAlwaysAtTheEnd)
{
    struct Recording : IProgressView {
        std::vector<std::pair<std::int32_t, std::string>>* shown;
        std::int32_t position = -1;
        std::string text;
        void SetExpertText(const std::string&) override {}
        void SetRuleText(const std::string&) override {}
        void SetRange(std::int32_t) override {}
        void SetPosition(std::int32_t p, const std::string& t) override
        {
            position = p;
            text = t;
        }
        void Repaint() override { shown->emplace_back(position, text); }
    };
    std::vector<std::pair<std::int32_t, std::string>> shown;
    CProgressHandle handle;
    auto now = std::chrono::steady_clock::time_point{};
    handle.SetClock([&] { return now; });
    handle.Open([&] {
        auto view = std::make_unique<Recording>();
        view->shown = &shown;
        return view;
    });
    CRunLog log;
    const std::int32_t steps = 1000;
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(CProgressHandle::kRepaintInterval);
    ASSERT_GE(interval.count(), 35);
    ASSERT_LE(interval.count(), 45); // about 25 times a second
    handle.SetRange(steps);
    std::vector<std::pair<std::int32_t, std::string>> expected;
    auto last = now;
    for (std::int32_t p = 1; p <= steps; ++p) {
        handle.Position() = p;
        if (p == 1 || now - last >= interval || p == steps) {
            expected.emplace_back(p, std::to_string(p) + " / " + std::to_string(steps));
            last = now;
        }
        handle.Step(log);
        now += std::chrono::milliseconds(1);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_LE(shown.size(), std::size_t(steps / interval.count() + 2));
}

} // namespace

#include "app/conversion/progress/TabStops.h"

namespace {

// The widest text decides; a missing text counts as nothing.
TEST(TabStops, WidestTextInDialogUnits)
{
    CRunLog texts(nullptr, [](std::uint32_t id) -> std::optional<std::string> {
        if (id == 1)
            return std::string("K:");
        if (id == 2)
            return std::string("Konturbearbeitungsexperte");
        return std::nullopt;
    });
    const std::uint32_t narrow[] = {1};
    const std::uint32_t both[] = {1, 2, 3};
    const std::uint32_t missing[] = {3};
    EXPECT_GT(GetTabStopForTexts(narrow, texts), 0);
    EXPECT_GT(GetTabStopForTexts(both, texts), GetTabStopForTexts(narrow, texts));
    EXPECT_EQ(GetTabStopForTexts(missing, texts), 0);
}

} // namespace
