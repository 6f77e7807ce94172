// The main window on a real X display: Xvfb with a window manager (openbox),
// Mox5 on the xcb platform, resized through the window manager by xdotool and
// grabbed with xwd, as a user sees it. Only a window manager shows what
// configure requests and their many intermediate sizes do to the panes.

#include "app/program/FrameLayout.h"
#include "app/program/tests/SampleRunFixture.h"
#include "platform/testing/ReadFile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using mox::testing::readFile;
using namespace std::chrono_literals;

namespace {

using mox::testing::kBin;
using mox::testing::kSample;

// A window dump of xwd (format 2, ZPixmap, 24 or 32 bits a pixel) as an image.
QImage readXwd(const std::string& bytes)
{
    auto word = [&](std::size_t i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    if (bytes.size() < 100)
        return {};
    const std::uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const std::uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const std::size_t start = headerSize + std::size_t(colours) * 12;
    const std::uint32_t step = bitsPerPixel / 8;
    if (format != 2 || (step != 3 && step != 4) || bytes.size() < start + std::size_t(bytesPerLine) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + y * bytesPerLine + x * step;
            // Least significant byte first: blue, green, red.
            const QRgb c = byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[step - 3], p[step - 2], p[step - 1]);
            image.setPixel(int(x), int(y), c);
        }
    return image;
}

class XSession : public mox::testing::SampleRunFixture {
protected:
    XSession() : SampleRunFixture("mox5-xsession") {}
    void SetUp() override
    {
        for (const char* tool :
             {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xwd", "/usr/bin/xprop"})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is missing (scripts/setup.sh installs it)";
        SampleRunFixture::SetUp();
        if (HasFatalFailure())
            return;

        // A display number that no other server holds.
        int number = 300 + getpid() % 500;
        while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        display_ = ":" + std::to_string(number);
        server_.pid =
            mox::testing::startProgram({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        ASSERT_GT(server_.pid, 0);
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 400 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(25ms);
        ASSERT_TRUE(fs::exists(socket)) << "Xvfb did not start";
        setenv("DISPLAY", display_.c_str(), 1);
        manager_.pid = mox::testing::startProgram({"/usr/bin/openbox"});
        ASSERT_GT(manager_.pid, 0);
        // The window manager has taken over once it names its check window.
        bool managed = false;
        for (int i = 0; i < 200 && !managed; ++i) {
            managed =
                run({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
            if (!managed)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(managed) << "openbox did not start";
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    // Runs a tool; its standard output.
    std::string run(std::vector<std::string> argv)
    {
        const std::string out = (dir_ / "tool-output.txt").string();
        mox::testing::runProgram(std::move(argv), out);
        return readFile(out);
    }
    // Starts Mox5 on the xcb platform and waits for its window; the window id.
    std::string startMox5(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"/usr/bin/env", "QT_QPA_PLATFORM=xcb", kBin + "/Mox5"};
        argv.insert(argv.end(), args.begin(), args.end());
        program_.pid = mox::testing::startProgram(argv, (dir_ / "Mox5-output.txt").string());
        for (int i = 0; i < 300; ++i) {
            const std::string id = run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Mox5$"});
            if (!id.empty())
                return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // The window's client area as the screen shows it.
    QImage grab(const std::string& window)
    {
        const std::string file = (dir_ / "window.xwd").string();
        mox::testing::runProgram({"/usr/bin/xwd", "-silent", "-id", window, "-out", file});
        return readXwd(readFile(file));
    }
    // Resizes the window through the window manager in steps, as a dragged
    // edge does, and lets the program follow.
    void resizeInSteps(const std::string& window, QSize from, QSize to)
    {
        for (int step = 1; step <= 12; ++step) {
            const QSize size = from + (to - from) * step / 12;
            run({"/usr/bin/xdotool", "windowsize", window, std::to_string(size.width()),
                 std::to_string(size.height())});
            std::this_thread::sleep_for(60ms);
        }
        std::this_thread::sleep_for(1500ms);
    }

    std::string display_;
    mox::testing::EndsWithTheTest server_, manager_, program_;
};

// The rows of the image whose pixel at x is pure black: the drawing view's
// background in that column.
int blackRows(const QImage& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    return n;
}

// Text lines in the information pane: bands of rows with dark pixels in the
// left 240 pixels.
int textLines(const QImage& image)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool dark = false;
        for (int x = 30; x < 240 && x < image.width() && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < 80;
        if (dark && !inLine)
            ++lines;
        inLine = dark;
    }
    return lines;
}

} // namespace

// Shrunk to 420 x 300 through the window manager and enlarged again, the
// information pane shows its tree again and the drawing view takes its share
// of the height, as on the screen a user looks at.
TEST_F(XSession, PanesKeepTheirContentThroughShrinkingAndGrowing)
{
    // The information pane was left 250 pixels wide at the last close.
    ASSERT_TRUE(mox::app::CFrameLayout(-1).WritePanes({{774, 460}, {774, 230}, {250, 690}}));
    const std::string window = startMox5({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    run({"/usr/bin/xdotool", "windowsize", window, "1024", "720"});
    std::this_thread::sleep_for(1500ms);

    const QImage before = grab(window);
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.width(), 1024);
    const int linesBefore = textLines(before);
    ASSERT_GT(linesBefore, 8) << "the tree of the drawing: its path, layers, blocks";
    const int viewBefore = blackRows(before, before.width() - 30);
    ASSERT_GT(viewBefore, 300);

    resizeInSteps(window, {1024, 720}, {420, 300});
    const QImage small = grab(window);
    ASSERT_EQ(small.width(), 420);
    resizeInSteps(window, {420, 300}, {1024, 720});
    const QImage after = grab(window);
    ASSERT_EQ(after.width(), 1024);

    EXPECT_EQ(textLines(after), linesBefore) << "the information pane lost its tree";
    EXPECT_GT(blackRows(after, after.width() - 30), viewBefore * 9 / 10) << "the drawing view kept a small height";
}

// With a display, an unattended run without "Context=" and without a default
// context converts as the window does and ends by itself: it never waits with
// its window open for a user to close it.
TEST_F(XSession, AnUnattendedRunWithoutAContextConvertsAndEnds)
{
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_.path());
    program_.pid = mox::testing::startProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=xcb", kBin + "/Mox5", kSample, "/Profile=" + profile_, "/Convert=1"},
        (dir_ / "Mox5-output.txt").string());
    fs::current_path(cwd);
    ASSERT_GT(program_.pid, 0);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < mox::testing::kHangSeconds * 20 && !ended; ++i) {
        ended = waitpid(program_.pid, &status, WNOHANG) == program_.pid;
        if (!ended)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ended) << "the run waits with its window open\n" << readFile(dir_ / "Mox5-output.txt");
    program_.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(dir_ / "Mox5-output.txt");
    EXPECT_EQ(readFile(dir_ / "Werkstueck.mpr").rfind("[H\r\n", 0), 0u);
}
