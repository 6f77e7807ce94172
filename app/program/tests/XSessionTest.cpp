// The main window on a real X display: Xvfb with a window manager (openbox),
// Mox5 on the xcb platform, driven with the keys and mouse actions of
// xdotool and grabbed with xwd, as a user sees it. Only a window manager
// shows what configure requests and their many intermediate sizes do to the
// panes, and only a real X server delivers keys and focus to the widget that
// holds the focus, as the context dialog and the profile editor meet them.

#include "app/program/FrameLayout.h"
#include "app/program/tests/SampleRunFixture.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/XServer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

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

// Pixels of a scroll bar's trough in the rectangle: the classic look fills
// it with a checkerboard of white and button-face grey.
int troughPixels(const QImage& image, const QRect& rect)
{
    const QRgb grey = qRgb(0xc0, 0xc0, 0xc0), white = qRgb(0xff, 0xff, 0xff);
    const QRect r = rect.intersected(image.rect().adjusted(0, 0, -1, -1));
    int n = 0;
    for (int y = r.top(); y < r.bottom(); ++y)
        for (int x = r.left(); x < r.right(); ++x)
            n += image.pixel(x, y) == grey && image.pixel(x + 1, y) == white && image.pixel(x, y + 1) == white
                         && image.pixel(x + 1, y + 1) == grey
                     ? 1
                     : 0;
    return n;
}

// The rows of the rectangle in which the two images differ (images of
// different sizes differ in its first row).
std::vector<int> differingRows(const QImage& a, const QImage& b, const QRect& rect)
{
    if (a.size() != b.size() || !a.rect().contains(rect))
        return {rect.top()};
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Regions of the 1024 x 720 window with the default layout: the profile
// editor's tree, its scroll bar and its status line at the bottom, the
// drawing view above the editor.
QRect editorTree(const QImage& w) { return {0, w.height() - 245, w.width(), 180}; }
QRect editorBar(const QImage& w) { return {w.width() - 40, w.height() - 245, 40, 180}; }
QRect statusLine(const QImage& w) { return {0, w.height() - 64, w.width() / 2, 14}; }
QRect drawingView(const QImage& w) { return {w.width() / 2, 30, w.width() / 2 - 10, w.height() / 2}; }

// One X server with its window manager serves every test of the suite; each
// test starts its own Mox5 on it.
class XSession : public mox::testing::SampleRunFixture {
protected:
    XSession() : SampleRunFixture("mox5-xsession") {}
    static void SetUpTestSuite()
    {
        for (const char* tool :
             {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xwd", "/usr/bin/xprop"})
            if (!fs::exists(tool)) {
                skipReason_ = std::string(tool) + " is missing (scripts/setup.sh installs it)";
                return;
            }
        // The server picks a display number that no other server holds.
        const mox::testing::XServer server =
            mox::testing::startXServer("/usr/bin/Xvfb", {"-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        server_ = server.pid;
        display_ = server.display;
        if (server_ <= 0) {
            skipReason_ = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", display_.c_str(), 1);
        manager_ = mox::testing::startProgram({"/usr/bin/openbox"});
        // The window manager has taken over once it names its check window.
        if (manager_ <= 0 || !waitUntil([] {
                return tool({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id")
                       != std::string::npos;
            }))
            skipReason_ = "openbox did not start";
    }
    static void TearDownTestSuite()
    {
        // A window manager or server that takes no notice of SIGTERM (one
        // told while it still starts) is killed after a while: the suite
        // never waits for it for ever.
        for (pid_t* pid : {&manager_, &server_})
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                bool ended = false;
                for (int i = 0; i < 250 && !ended; ++i) {
                    ended = waitpid(*pid, nullptr, WNOHANG) == *pid;
                    if (!ended)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (!ended) {
                    kill(*pid, SIGKILL);
                    waitpid(*pid, nullptr, 0);
                }
                *pid = -1;
            }
        unsetenv("DISPLAY");
    }
    void SetUp() override
    {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        SampleRunFixture::SetUp();
    }

    // Polls the condition until it holds or the time is up.
    template <class Condition>
    static bool waitUntil(Condition condition, std::chrono::milliseconds limit = 8s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(40ms);
        }
        return true;
    }
    // Runs a tool; its standard output.
    static std::string tool(std::vector<std::string> argv)
    {
        char name[] = "/tmp/mox5-xsession-tool-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return {};
        close(fd);
        mox::testing::runProgram(std::move(argv), name);
        std::string out = readFile(name);
        fs::remove(name);
        return out;
    }
    std::string run(std::vector<std::string> argv) { return tool(std::move(argv)); }
    // Keys, text and mouse actions through xdotool, as the X server delivers them.
    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "/usr/bin/xdotool");
        run(std::move(args));
    }
    // The first visible window whose name matches, empty for none.
    std::string findWindow(const std::string& name)
    {
        const std::string id = run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", name});
        return id.substr(0, id.find('\n'));
    }
    // Waits for a window of that name that has painted itself (it is no
    // longer mostly black, as a window is before its first paint).
    std::string waitForWindow(const std::string& name)
    {
        std::string id;
        waitUntil([&] {
            id = findWindow(name);
            if (id.empty())
                return false;
            const QImage image = grab(id);
            if (image.isNull())
                return false;
            int black = 0;
            for (int y = 0; y < image.height(); y += 4)
                for (int x = 0; x < image.width(); x += 4)
                    black += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
            return black * 2 < (image.width() / 4) * (image.height() / 4);
        });
        return id;
    }
    bool waitUntilGone(const std::string& name)
    {
        return waitUntil([&] { return findWindow(name).empty(); });
    }
    // Starts Mox5 on the xcb platform and waits for its window; the window id.
    std::string startMox5(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"/usr/bin/env", "QT_QPA_PLATFORM=xcb", kBin + "/Mox5"};
        argv.insert(argv.end(), args.begin(), args.end());
        program_.pid = mox::testing::startProgram(argv, (dir_ / "Mox5-output.txt").string());
        std::string id;
        waitUntil([&] { return !(id = findWindow("^Mox5$")).empty(); }, 30s);
        return id;
    }
    // Mox5 in a window of 1024 x 720 with the profile editor's page in front.
    std::string startWithEditorPage(const std::vector<std::string>& args)
    {
        const std::string window = startMox5(args);
        if (window.empty())
            return {};
        run({"/usr/bin/xdotool", "windowsize", window, "1024", "720"});
        if (!waitUntil([&] { return grab(window).size() == QSize(1024, 720); }))
            return {};
        // "Einstellungen", "Profil ändern".
        xdo({"key", "alt+e"});
        xdo({"key", "Down", "Return"});
        return window;
    }
    // Waits until the profile editor shows its scroll bar (it shows the
    // sample profile); the window's image then, empty when it does not.
    QImage waitForEditorBar(const std::string& window)
    {
        QImage image;
        return waitUntil([&] {
            image = grab(window);
            return troughPixels(image, editorBar(image)) > 40;
        })
                   ? image
                   : QImage();
    }
    // Chooses the workpiece section's rule, the sample profile's fifth row,
    // with the keyboard and types a new selection text into its editor.
    void retypeWorkpieceRule(const std::string& window, const QImage& shown, const std::string& text)
    {
        xdo({"mousemove", "--window", window, "600", std::to_string(editorTree(shown).y() + 10), "click", "1"});
        xdo({"key", "Home", "Down", "Down", "Down", "Down", "F2", "End"});
        xdo({"key", "--repeat", "30", "BackSpace"});
        xdo({"type", text});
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

    // With MOX_XSESSION_PICTURES set, what the screen shows is kept there as
    // a PNG of that name, for a look at the windows a change touched.
    // A window given by its id is grabbed by itself (a dialog of its own visual
    // shows black in the screen's picture).
    void keepPicture(const std::string& name, const std::string& window = {})
    {
        const char* folder = std::getenv("MOX_XSESSION_PICTURES");
        if (!folder || !*folder)
            return;
        const std::string file = (dir_ / "screen.xwd").string();
        if (window.empty())
            mox::testing::runProgram({"/usr/bin/xwd", "-silent", "-root", "-out", file});
        else
            mox::testing::runProgram({"/usr/bin/xwd", "-silent", "-id", window, "-out", file});
        readXwd(readFile(file)).save(QString::fromStdString((fs::path(folder) / (name + ".png")).string()));
    }
    // The number of times the text stands in the profile file.
    int countInProfile(const std::string& text)
    {
        const std::string saved = readFile(profile_);
        int n = 0;
        for (std::size_t at = saved.find(text); at != std::string::npos; at = saved.find(text, at + 1))
            ++n;
        return n;
    }
    // The scale (option 9) taken into the sample profile through the options
    // section's menu: its field opens with the value it starts with.
    void addScaleOption(const std::string& window, const QImage& shown)
    {
        xdo({"mousemove", "--window", window, "600", std::to_string(editorTree(shown).y() + 10), "click", "1"});
        keys({"Home", "shift+F10"});
        keys({"Up", "Up", "Right"}); // from the bottom: "Experten", "Optionen"; the first option
        keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}); // the ninth
    }
    // Keys, with time for a popup menu or a question to come.
    void keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        xdo(std::move(names));
        std::this_thread::sleep_for(400ms);
    }

    // The zero point the saved profile holds: the value of option 1, the
    // first option object written ("0" lower left to "3" upper right).
    char zeroPointInProfile()
    {
        const std::string saved = readFile(profile_);
        const std::string option1("COption\x01\0\0\0\x01", 12);
        const std::size_t at = saved.find(option1);
        return at == std::string::npos ? '?' : saved[at + option1.size()];
    }
    // Clicks the zero point's corner icon (0 lower left to 3 upper right) of
    // "Nullpunkt in Zeichnung", the sample profile's second row.
    void clickZeroPoint(const std::string& window, const QImage& shown, int corner)
    {
        const int x = kOptionTextLeft + 14 + 28 * corner;
        xdo({"mousemove", "--window", window, std::to_string(x),
             std::to_string(editorTree(shown).y() + kZeroPointIconsY), "click", "1"});
        std::this_thread::sleep_for(300ms);
    }
    // Clicks the convert button, at the bottom of the work pane above the status bar.
    void clickConvert(const std::string& window, const QImage& shown)
    {
        xdo({"mousemove", "--window", window, "300", std::to_string(shown.height() - 36), "click", "1"});
    }
    static constexpr int kOptionTextLeft = 67; // an option's text area, from the window's left
    static constexpr int kZeroPointIconsY = 48; // the icons of option 1, from the tree's top

    static inline std::string skipReason_, display_;
    static inline pid_t server_ = -1, manager_ = -1;
    mox::testing::EndsWithTheTest program_;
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

// "Kontext bearbeiten" with the keys of the X server: a name typed into the
// combo box and taken with Tab or Enter brings the question whether the
// context is to be made; yes makes it, no leaves it. CTRL+DEL on the chosen
// context asks and deletes it.
TEST_F(XSession, ContextsAreMadeAndDeletedWithTheKeyboard)
{
    const std::string window = startMox5({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    // "Einstellungen", "Kontext".
    xdo({"key", "alt+e"});
    xdo({"key", "Return"});
    const std::string dialog = waitForWindow("^Kontext bearbeiten$");
    ASSERT_FALSE(dialog.empty()) << "the context dialog did not open";
    // The combo box's field: the first white pixels from the top in the middle.
    const QImage image = grab(dialog);
    int fieldTop = 0;
    while (fieldTop < image.height() && image.pixel(image.width() / 2, fieldTop) != qRgb(255, 255, 255))
        ++fieldTop;
    ASSERT_LT(fieldTop, image.height() / 2);
    auto typeIntoCombo = [&](const std::string& name, const std::string& key) {
        xdo({"mousemove", "--window", dialog, std::to_string(image.width() / 2), std::to_string(fieldTop + 5), "click",
             "1"});
        xdo({"key", "ctrl+a"});
        xdo({"type", name});
        xdo({"key", key});
    };
    auto exists = [](const std::string& name) {
        return mox::reg::regKeyExists(mox::reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context\\" + name);
    };

    // Tab takes the name; the question is answered no.
    typeIntoCombo("Halle", "Tab");
    ASSERT_FALSE(waitForWindow("^Halle$").empty()) << "no question for the typed name";
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitUntilGone("^Halle$"));
    EXPECT_FALSE(exists("Halle"));

    // Enter takes the name; the question is answered yes.
    typeIntoCombo("Werkstatt", "Return");
    ASSERT_FALSE(waitForWindow("^Werkstatt$").empty()) << "no question for the typed name";
    xdo({"key", "Return"});
    ASSERT_TRUE(waitUntilGone("^Werkstatt$"));
    EXPECT_TRUE(waitUntil([&] { return exists("Werkstatt"); })) << "the context was not made";

    // CTRL+DEL on the context just made and chosen.
    xdo({"key", "ctrl+Delete"});
    ASSERT_FALSE(waitForWindow("^Werkstatt$").empty()) << "no question before deleting";
    xdo({"key", "Return"});
    ASSERT_TRUE(waitUntilGone("^Werkstatt$"));
    EXPECT_TRUE(waitUntil([&] { return !exists("Werkstatt"); })) << "the context was not deleted";
    EXPECT_TRUE(exists("Test"));
}

// The profile editor's tree filled while it is on the screen, and the
// information pane listing more selected entities than it has rows: both
// show their scroll bars at once, and the wheel scrolls them.
TEST_F(XSession, TreesShowTheirScrollBarsAndFollowTheWheel)
{
    ASSERT_TRUE(mox::app::CFrameLayout(-1).WritePanes({{774, 460}, {774, 230}, {250, 690}}));
    const std::string drawing = std::string(MOX_TEST_DATA_DIR) + "/VieleSaegeschnitte.dxf";
    const std::string window = startWithEditorPage({drawing, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    // "Profil Öffnen" with the sample profile, while the editor is in front.
    xdo({"key", "ctrl+p"});
    ASSERT_FALSE(waitForWindow("^Öffnen$").empty()) << "no file dialog";
    xdo({"type", profile_});
    xdo({"key", "Return"});
    ASSERT_TRUE(waitUntilGone("^Öffnen$"));
    QImage shown = waitForEditorBar(window);
    EXPECT_FALSE(shown.isNull()) << "the profile editor shows no scroll bar";
    if (shown.isNull())
        shown = grab(window);

    // The last rule, the saw cuts', selects 200 lines: the information pane lists them.
    const QRect info{0, 30, 300, shown.height() - 90};
    const int infoBefore = troughPixels(shown, info);
    xdo({"mousemove", "--window", window, "600", std::to_string(editorTree(shown).y() + 10), "click", "1"});
    xdo({"key", "End"});
    EXPECT_TRUE(waitUntil([&] {
        shown = grab(window);
        return troughPixels(shown, info) > infoBefore + 40;
    })) << "the information pane shows no scroll bar";

    // The wheel over each tree scrolls it: the editor shows its last rows
    // after End and goes up, the pane shows its first rows and goes down.
    for (const QRect& tree : {editorTree(shown), info}) {
        const QImage before = grab(window);
        xdo({"mousemove", "--window", window, std::to_string(tree.center().x()), std::to_string(tree.center().y()),
             "click", tree == info ? "5" : "4"});
        EXPECT_TRUE(waitUntil([&] { return !differingRows(before, grab(window), tree).empty(); }))
            << "the wheel did not scroll the tree at " << tree.x();
    }
}

// A rule's selection text typed and Tab to its result: the row shows the
// typed selection while the result is edited, as it does after Enter.
TEST_F(XSession, TabToTheResultKeepsTheTypedSelectionShown)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    retypeWorkpieceRule(window, shown, "Line,Layer.SAEGE");
    const QImage typing = grab(window);
    xdo({"key", "Tab"});
    // The result's editor is open once the tree has changed and settled.
    QImage editing = typing, previous;
    ASSERT_TRUE(waitUntil([&] {
        previous = editing;
        editing = grab(window);
        return !differingRows(typing, editing, editorTree(editing)).empty()
               && differingRows(previous, editing, editorTree(editing)).empty();
    }));
    xdo({"key", "Escape"});
    QImage closed;
    ASSERT_TRUE(waitUntil([&] {
        closed = grab(window);
        return !differingRows(editing, closed, editorTree(closed)).empty();
    }));
    // Only the result's line differs: the editor's frame around it.
    const std::vector<int> rows = differingRows(editing, closed, editorTree(closed));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back() - rows.front(), 24) << "rows " << rows.front() << " to " << rows.back();
}

// A faulty rule chosen with the mouse: its error stays in the status line
// once the mouse leaves the tree, as it does when chosen with the keyboard.
TEST_F(XSession, AFaultyRuleChosenWithTheMouseKeepsItsErrorShown)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage plain = waitForEditorBar(window); // "Ok ...", nothing selected in the drawing
    ASSERT_FALSE(plain.isNull()) << "the editor page is not in front";
    const int ruleY = plain.height() - 115; // the workpiece rule's selection line
    const QRect topRow{0, editorTree(plain).y() + 2, 400, 14};
    // The workpiece section's rule gets a faulty selection.
    retypeWorkpieceRule(window, plain, "Line,Farbe==");
    xdo({"key", "Return"});
    QImage error;
    ASSERT_TRUE(waitUntil([&] {
        error = grab(window);
        return !differingRows(plain, error, statusLine(error)).empty();
    })) << "the status line shows no error";

    // The contour rule further down, chosen with the keyboard, is fine: its
    // preview shows "Ok ..." and selects the contour in the drawing.
    xdo({"key", "Down", "Down"});
    QImage ok;
    ASSERT_TRUE(waitUntil([&] {
        ok = grab(window);
        return differingRows(plain, ok, statusLine(ok)).empty() && !differingRows(plain, ok, drawingView(ok)).empty();
    })) << "the contour rule's preview did not come";
    // The wheel scrolls the faulty rule back to its place; the mouse goes
    // onto it and clicks.
    xdo({"mousemove", "--window", window, "600", std::to_string(ruleY), "click", "4", "click", "4", "click", "4"});
    ASSERT_TRUE(waitUntil([&] { return differingRows(error, grab(window), topRow).empty(); }));
    xdo({"mousemove", "--window", window, "601", std::to_string(ruleY), "click", "1"});
    // Its preview takes the contour's selection back in the drawing.
    QImage chosen;
    ASSERT_TRUE(waitUntil([&] {
        chosen = grab(window);
        return !differingRows(ok, chosen, drawingView(chosen)).empty();
    })) << "the faulty rule's preview did not come";
    EXPECT_TRUE(differingRows(error, chosen, statusLine(chosen)).empty()) << "its error is not shown";

    // The mouse leaves the tree for the drawing; the menu "Ansicht" opened
    // after that tells when the program has seen it go.
    xdo({"mousemove", "--window", window, "600", "200"});
    xdo({"key", "alt+a"});
    QImage left;
    ASSERT_TRUE(waitUntil([&] {
        left = grab(window);
        return !differingRows(chosen, left, {0, 0, left.width(), 18}).empty();
    }));
    xdo({"key", "Escape", "Escape"});
    EXPECT_TRUE(differingRows(error, left, statusLine(left)).empty()) << "the error gave way to \"Ok ...\"";
}

// The profile editor with the keys of the X server: Shift+F10 opens the
// options section's menu, whose "Optionen" take the MPR scale in; "2,5" typed
// into it is stored as 2.5; Entf deletes the drilling rule. Strg+S writes what
// was typed. An untouched "Profil Neu" then closes without a question.
TEST_F(XSession, TheEditorTakesADecimalCommaAndItsMenuFromTheKeyboard)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    const std::string before = readFile(profile_);
    xdo({"mousemove", "--window", window, "600", std::to_string(editorTree(shown).y() + 10), "click", "1"});
    // A popup menu takes the keys once it is on the screen.
    auto keys = [&](std::vector<std::string> names) {
        names.insert(names.begin(), "key");
        xdo(std::move(names));
        std::this_thread::sleep_for(400ms);
    };
    keys({"Home", "shift+F10"});
    keys({"Up", "Up", "Right"}); // from the bottom: "Experten", "Optionen"; the first option
    keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}); // the ninth
    keys({"ctrl+a"});
    xdo({"type", "2,5"});
    keys({"Return"});
    // The rows: the options section, options 1, 2 and 9, the workpiece section
    // and its rule, the routing section and its rule, the drilling section and its rule.
    keys({"Home", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Delete"});
    keys({"ctrl+s"});
    std::string saved;
    ASSERT_TRUE(waitUntil([&] { return (saved = readFile(profile_)) != before; })) << "the profile was not saved";
    EXPECT_NE(saved.find(std::string("\x03") + "2.5"), std::string::npos) << "the scale is not 2.5";
    EXPECT_EQ(saved.find("Circle,Layer.BOHRUNG_8"), std::string::npos) << "the drilling rule is still there";
    EXPECT_NE(saved.find("Circle,Layer.BOHRUNG_5"), std::string::npos) << "another rule went";

    // "Profil Neu", left as it comes, and the window closed: no question.
    keys({"ctrl+n"});
    keys({"Escape"});
    xdo({"key", "alt+F4"});
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(program_.pid, &status, WNOHANG) == program_.pid; });
    EXPECT_TRUE(ended) << "the window asks before closing: " << findWindow("^Hinweis:$");
    if (ended)
        program_.pid = -1;
}

// The scale typed into its field and the convert button clicked without
// Enter: leaving the field commits the value, and the run takes it.
TEST_F(XSession, AScaleTypedWithoutEnterIsTheOneTheConversionTakes)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    addScaleOption(window, shown);
    keys({"ctrl+a"});
    xdo({"type", "4"});
    std::this_thread::sleep_for(300ms);
    keepPicture("scale-typed");
    // The convert button, at the bottom of the work pane above the status bar.
    xdo({"mousemove", "--window", window, "300", std::to_string(shown.height() - 36), "click", "1"});
    std::string mpr;
    ASSERT_TRUE(
        waitUntil([&] { return (mpr = readFile(this->mpr("Werkstueck.mpr"))).find("LA=") != std::string::npos; }, 30s))
        << "nothing converted\n"
        << readFile(dir_ / "Mox5-output.txt");
    EXPECT_NE(mpr.find("LA=\"2400\""), std::string::npos) << "the run did not take the typed scale 4";
    EXPECT_EQ(mpr.find("LA=\"1500\""), std::string::npos) << "the run took the scale 2.5 from before";
    keepPicture("scale-converted");
}

// Number fields with real keys: "1e3" typed key by key loses its "e" and
// the status bar says so; a refused value stays in its field with the
// reason; the information pane's rotation takes a decimal comma.
TEST_F(XSession, NumberFieldsSayWhatTheyRefuseAndTakeTheDecimalComma)
{
    ASSERT_TRUE(mox::app::CFrameLayout(-1).WritePanes({{774, 460}, {774, 230}, {250, 690}}));
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    const std::string before = readFile(profile_);
    const QRect statusBar{0, shown.height() - 20, shown.width() / 2, 18};
    addScaleOption(window, shown);
    keys({"ctrl+a"});

    // Two decimal separators: refused with the reason, the field stays open.
    xdo({"type", "2,5,1"});
    const QImage open = grab(window);
    keys({"Return"});
    QImage refused;
    EXPECT_TRUE(waitUntil([&] {
        refused = grab(window);
        return !differingRows(open, refused, statusLine(refused)).empty();
    })) << "no reason in the editor's status line";
    keepPicture("number-refused");
    // The field is still open: Escape closes it, the tree shows the row
    // without it, and the refusal of the dropped value leaves the status line.
    std::this_thread::sleep_for(600ms);
    const QImage stillOpen = grab(window);
    keys({"Escape"});
    EXPECT_TRUE(waitUntil([&] { return !differingRows(stillOpen, grab(window), editorTree(stillOpen)).empty(); }))
        << "the refused field closed";
    EXPECT_TRUE(waitUntil([&] { return differingRows(open, grab(window), statusLine(open)).empty(); }))
        << "the refusal of a dropped value stands in the status line";

    // "1e3" loses its "e": the editor's own status line under the tree says
    // so and keeps saying it until Enter stores what the field shows; the
    // window's status bar far below stays as it was.
    keys({"F2", "ctrl+a"});
    const QImage typing = grab(window);
    xdo({"type", "1e3"});
    QImage told;
    EXPECT_TRUE(waitUntil([&] {
        told = grab(window);
        return !differingRows(typing, told, statusLine(told)).empty();
    })) << "the editor's status line did not tell of the refused key";
    keepPicture("number-key-refused");
    std::this_thread::sleep_for(1500ms);
    const QImage later = grab(window);
    EXPECT_TRUE(differingRows(told, later, statusLine(later)).empty()) << "the note went before Enter";
    EXPECT_FALSE(differingRows(typing, later, statusLine(later)).empty()) << "the note went before Enter";
    EXPECT_TRUE(differingRows(typing, later, statusBar).empty()) << "the note went to the window's status bar";
    keys({"Return"});
    keys({"ctrl+s"});
    std::string saved;
    ASSERT_TRUE(waitUntil([&] { return (saved = readFile(profile_)) != before; })) << "the profile was not saved";
    EXPECT_NE(saved.find(std::string("\x02") + "13"), std::string::npos) << "the scale is not 13";

    // The information pane's drawing row, its rotation typed with a comma.
    const QImage unturned = grab(window);
    xdo({"mousemove", "--window", window, "60", "42", "click", "1"});
    keys({"Home", "F2", "ctrl+a"});
    xdo({"type", "30,5"});
    keys({"Return"});
    EXPECT_TRUE(waitUntil([&] { return !differingRows(unturned, grab(window), drawingView(unturned)).empty(); }))
        << "the drawing did not turn by 30,5 degrees";
    keepPicture("rotation-comma");
}

// The zero point chosen with the mouse stays through the keys that choose no
// corner: Strg+S writes the chosen upper right, a bare Strg or Shift changes
// nothing, and Strg+N answered "Ja" saves the chosen upper left.
TEST_F(XSession, KeysThatAreNoChoiceLeaveTheChosenZeroPoint)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    ASSERT_EQ(zeroPointInProfile(), '1') << "the sample's zero point is the lower right";
    const std::string before = readFile(profile_);
    clickZeroPoint(window, shown, 3);
    keepPicture("zero-point-upper-right");
    const QImage chosen = grab(window);
    keys({"ctrl+s"});
    ASSERT_TRUE(waitUntil([&] { return readFile(profile_) != before; })) << "the profile was not saved";
    EXPECT_EQ(zeroPointInProfile(), '3') << "Strg+S moved the zero point";

    // Bare modifier keys: the highlight stays, and so does the saved corner.
    keys({"ctrl"});
    keys({"shift"});
    keys({"ctrl+s"});
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(differingRows(chosen, grab(window), editorTree(chosen)).empty()) << "the highlight moved";
    EXPECT_EQ(zeroPointInProfile(), '3') << "a bare modifier moved the zero point";

    // Upper left, then "Profil Neu": the question's "Ja" saves the chosen corner.
    clickZeroPoint(window, shown, 2);
    keys({"ctrl+n"});
    const std::string question = waitForWindow("^Hinweis:$");
    ASSERT_FALSE(question.empty()) << "no question before the new profile";
    xdo({"key", "Return"});
    ASSERT_TRUE(waitUntilGone("^Hinweis:$"));
    EXPECT_TRUE(waitUntil([&] { return zeroPointInProfile() == '2'; }))
        << "Strg+N saved the zero point " << zeroPointInProfile();
}

// "2,5,1" typed into the scale and the convert button clicked: no run, the
// refusal in the message list, the former MPR file byte for byte, and the
// field still open with what was typed. Corrected, the next click converts.
TEST_F(XSession, ConvertStopsAtARefusedValue)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    clickConvert(window, shown);
    std::string first;
    ASSERT_TRUE(
        waitUntil([&] { return (first = readFile(mpr("Werkstueck.mpr"))).find("LA=") != std::string::npos; }, 30s))
        << "nothing converted\n"
        << readFile(dir_ / "Mox5-output.txt");
    std::this_thread::sleep_for(1s);
    first = readFile(mpr("Werkstueck.mpr"));
    const auto firstTime = fs::last_write_time(mpr("Werkstueck.mpr"));
    const QImage converted = grab(window);

    // Back to the editor with the page button, the scale typed as "2,5,1".
    xdo({"mousemove", "--window", window, std::to_string(shown.width() - 20), std::to_string(shown.height() - 36),
         "click", "1"});
    std::this_thread::sleep_for(600ms);
    addScaleOption(window, shown);
    keys({"ctrl+a"});
    xdo({"type", "2,5,1"});
    std::this_thread::sleep_for(300ms);
    clickConvert(window, shown);
    std::this_thread::sleep_for(3s);
    const QImage stopped = grab(window);
    keepPicture("convert-stopped");
    EXPECT_EQ(readFile(mpr("Werkstueck.mpr")), first) << "the run went past the refused scale";
    EXPECT_EQ(fs::last_write_time(mpr("Werkstueck.mpr")), firstTime);
    // The list in front with the refusal below the run's lines.
    const QRect list{0, shown.height() - 245, shown.width(), 170};
    EXPECT_FALSE(differingRows(converted, stopped, list).empty()) << "the list shows no refusal";

    // The field is still open with "2,5,1": a second click converts nothing either.
    clickConvert(window, shown);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(fs::last_write_time(mpr("Werkstueck.mpr")), firstTime) << "the run went past the refused scale";
}

// A priority left empty or typed with a decimal sign is refused with its
// reason; the section keeps its priority and its place in the tree, the
// saved profile and the program's order.
TEST_F(XSession, APriorityLeftEmptyOrWithADecimalSignIsRefused)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    const std::string before = readFile(profile_);
    // The drilling section (priority 200), the eighth row, and its priority field.
    xdo({"mousemove", "--window", window, "600", std::to_string(editorTree(shown).y() + 10), "click", "1"});
    const std::vector<std::string> toDrilling = {"Home", "Down", "Down", "Down", "Down", "Down", "Down", "Down"};
    for (const char* typed : {"", "1,2,3"}) {
        SCOPED_TRACE(typed);
        keys(toDrilling);
        keys({"F2", "ctrl+a", "Delete"});
        const QImage open = grab(window);
        xdo({"type", typed});
        keys({"Return"});
        QImage refused;
        EXPECT_TRUE(waitUntil([&] {
            refused = grab(window);
            return !differingRows(open, refused, statusLine(refused)).empty();
        })) << "no reason in the editor's status line";
        keepPicture(std::string("priority-refused-") + (*typed ? "decimal" : "empty"));
        keys({"Escape"});
    }
    // A change elsewhere, so that Strg+S writes: the zero point's upper left by its key.
    keys({"Home", "Down", "2", "ctrl+s"});
    std::string saved;
    ASSERT_TRUE(waitUntil([&] { return (saved = readFile(profile_)) != before; })) << "the profile was not saved";
    const std::string drilling("\x03\0\0\0\xc8\0\0\0", 8), bohrung5("\x06\0\0\0\x64\0\0\0", 8);
    EXPECT_NE(saved.find(drilling), std::string::npos) << "the drilling section lost its priority 200";
    EXPECT_LT(saved.find(drilling), saved.find(bohrung5)) << "the drilling section moved";
    clickConvert(window, shown);
    std::string program;
    ASSERT_TRUE(
        waitUntil([&] { return (program = readFile(mpr("Werkstueck.mpr"))).find("LA=") != std::string::npos; }, 30s))
        << "nothing converted\n"
        << readFile(dir_ / "Mox5-output.txt");
    keepPicture("priority-converted");
}

// Entf on a section asks before the section goes with its rules (no keeps
// it); a rule's Strg+C and Strg+V copy and paste it as the menu does, and the
// menu shows those keys.
TEST_F(XSession, ASectionGoesAfterAQuestionAndTheClipboardKeysWork)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage shown = waitForEditorBar(window);
    ASSERT_FALSE(shown.isNull()) << "the editor page is not in front";
    xdo({"mousemove", "--window", window, "600", std::to_string(editorTree(shown).y() + 10), "click", "1"});
    // The rows: the options section, options 1 and 2, the workpiece section
    // and its rule, the routing section and its rule, the drilling section and its rule.
    const std::vector<std::string> toDrilling = {"Home", "Down", "Down", "Down", "Down", "Down", "Down", "Down"};
    keys(toDrilling);
    keys({"Delete"});
    const std::string question = waitForWindow("^Hinweis:$");
    ASSERT_FALSE(question.empty()) << "no question before the section went";
    keepPicture("section-question", question);
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitUntilGone("^Hinweis:$"));

    // The routing rule, the seventh row: its menu, then copied and pasted behind itself.
    keys({"Up", "shift+F10"});
    keepPicture("rule-menu");
    keys({"Escape"});
    keys({"ctrl+c"});
    keys({"ctrl+v"});
    keys({"Escape"}); // the pasted rule's field
    keys({"ctrl+s"});
    ASSERT_TRUE(waitUntil([&] { return countInProfile("Polyline,Layer.KONTUR") == 3; })) << "the rule was not pasted";
    EXPECT_EQ(countInProfile("Circle,Layer.BOHRUNG_8"), 1) << "the section went without a yes";

    // Yes lets the section, now a row further down, go with its rule.
    keys(toDrilling);
    keys({"Down", "Delete"});
    ASSERT_FALSE(waitForWindow("^Hinweis:$").empty()) << "no question before the section went";
    xdo({"key", "Return"});
    ASSERT_TRUE(waitUntilGone("^Hinweis:$"));
    keys({"ctrl+s"});
    EXPECT_TRUE(waitUntil([&] { return countInProfile("Circle,Layer.BOHRUNG_8") == 0; }))
        << "the drilling section is still there";
    EXPECT_EQ(countInProfile("Polyline,Layer.KONTUR"), 3);
}

// A faulty rule chosen again and again with the mouse: its message stands
// once in the message list, whose long line gets a horizontal scroll bar
// that shows the line's end.
TEST_F(XSession, AFaultyRulesMessageStandsOnceAndItsLongLineScrollsSideways)
{
    const std::string window = startWithEditorPage({kSample, "/Profile=" + profile_, "/Context=Test"});
    ASSERT_FALSE(window.empty()) << readFile(dir_ / "Mox5-output.txt");
    const QImage plain = waitForEditorBar(window);
    ASSERT_FALSE(plain.isNull()) << "the editor page is not in front";
    const int ruleY = plain.height() - 115; // the workpiece rule's selection line
    const QRect topRow{0, editorTree(plain).y() + 2, 400, 14};
    // The message list's page, its horizontal scroll bar below its entries.
    const QRect list{0, plain.height() - 250, plain.width() - 30, 170};
    const QRect listBar{0, plain.height() - 68, plain.width() - 30, 18};
    // The page button right of the convert button switches between the editor and the list.
    auto switchPage = [&] {
        xdo({"mousemove", "--window", window, std::to_string(plain.width() - 20), std::to_string(plain.height() - 36),
             "click", "1"});
        std::this_thread::sleep_for(600ms);
    };
    // A selection text wider than the list, refused by the drawing.
    retypeWorkpieceRule(window, plain, "Line,Layr." + std::string(160, 'X'));
    xdo({"key", "Return"});
    QImage error;
    ASSERT_TRUE(waitUntil([&] {
        error = grab(window);
        return !differingRows(plain, error, statusLine(error)).empty();
    })) << "the status line shows no error";
    switchPage();
    const QImage logged = grab(window);
    keepPicture("message-list-long-line");
    EXPECT_GT(troughPixels(logged, listBar), 40) << "the long line has no horizontal scroll bar";
    switchPage();

    // The tree takes the keys again once the faulty rule is clicked.
    xdo({"mousemove", "--window", window, "600", std::to_string(ruleY), "click", "4", "click", "4", "click", "4"});
    xdo({"mousemove", "--window", window, "601", std::to_string(ruleY), "click", "1"});
    for (int i = 0; i < 5; ++i) {
        // The contour rule with the keyboard, the faulty one again with the mouse.
        keys({"Down", "Down"});
        ASSERT_TRUE(waitUntil([&] { return differingRows(plain, grab(window), statusLine(plain)).empty(); }))
            << "the contour rule's \"Ok ...\" did not come";
        xdo({"mousemove", "--window", window, "600", std::to_string(ruleY), "click", "4", "click", "4", "click", "4"});
        ASSERT_TRUE(waitUntil([&] { return differingRows(error, grab(window), topRow).empty(); }));
        xdo({"mousemove", "--window", window, "601", std::to_string(ruleY), "click", "1"});
        std::this_thread::sleep_for(900ms); // its preview, half a second after the click
        EXPECT_TRUE(differingRows(error, grab(window), statusLine(error)).empty()) << "its error is not shown";
    }
    switchPage();
    const QImage after = grab(window);
    keepPicture("message-list-after-five-clicks");
    EXPECT_TRUE(differingRows(logged, after, list).empty()) << "the list took another message";

    // A click into the bar's trough right of its thumb shows more of the line.
    xdo({"mousemove", "--window", window, std::to_string(plain.width() - 60), std::to_string(listBar.center().y()),
         "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return !differingRows(after, grab(window), list).empty(); }))
        << "the list did not scroll sideways";
    keepPicture("message-list-scrolled-sideways");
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
