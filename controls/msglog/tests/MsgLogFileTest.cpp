// The log file: its content after a session, FileReset and files that cannot be opened.

#include "controls/msglog/Ledra60ListCtrl.h"
#include "controls/msglog/MsgLog.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedMechanism.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/threads/EndFlush.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

using namespace mox;
using namespace mox::msglog;

namespace {

using mox::testing::readFile;

std::tm at(int wday, int mday, int mon, int h, int m, int s)
{
    std::tm t{};
    t.tm_wday = wday;
    t.tm_mday = mday;
    t.tm_mon = mon - 1;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

// The file once it holds the text, or as it is when a generous deadline passes.
std::string fileOnceItHolds(const std::filesystem::path& path, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::string content = readFile(path);
        if (content.find(text) != std::string::npos || std::chrono::steady_clock::now() > deadline)
            return content;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class MsgLogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = CMsgLog::create();
        disp = com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(log.get()));
        list = CLedra60ListCtrl::create();
        com::invoke(disp, IMsgLog::AttachList, com::ComPtr<com::IUnknown>(list->identity()));
        // Each stamp takes the next time.
        log->setClock([this] { return times.at(std::min(next++, times.size() - 1)); });
    }
    // A step of the log's user ends: the statistics are read.
    void endStep()
    {
        short level = 0;
        long errors = 0, warnings = 0;
        com::invoke(disp, IMsgLog::Statistics, &level, &errors, &warnings);
    }
    std::vector<std::tm> times{at(1, 5, 3, 14, 2, 9), at(1, 5, 3, 14, 5, 31), at(2, 6, 3, 8, 0, 0)};
    std::size_t next = 0;
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"msglog-file"};
    com::ComPtr<CMsgLog> log;
    com::ComPtr<com::IDispatch> disp;
    com::ComPtr<CLedra60ListCtrl> list;
};

TEST_F(MsgLogFileTest, SessionMatchesTheFixtureByteForByte)
{
    const auto path = dir.path() / "session.log";
    com::invoke(disp, IMsgLog::File, path.string(), "0001");
    com::invoke(disp, IMsgLog::AddT, short(1), "Start");
    com::invoke(disp, IMsgLog::AddT, short(-1), "trace only in the file");
    com::invoke(disp, IMsgLog::AddTM, short(2), "Zeile 1\nZeile 2", short(1), short(3));
    com::invoke(disp, IMsgLog::FileEnable, 0L);
    com::invoke(disp, IMsgLog::AddT, short(1), "only in the list");
    com::invoke(disp, IMsgLog::FileEnable, 1L);
    com::invoke(disp, IMsgLog::AddTS, short(3), "Größe %s 100%", 1L, 2L);
    com::invoke(disp, IMsgLog::AddT, short(0), com::Variant()); // a null text is an empty one
    // Written when a step ends: the file holds them before it is closed.
    endStep();
    EXPECT_NE(readFile(path).find("100%\n\n"), std::string::npos);
    com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());

    std::string expected = readFile(std::string(MOX_TEST_DATA_DIR) + "/session.log");
    expected.replace(expected.find("@LOGFILE@"), 9, path.string());
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(list->model().count(), 5);
}

TEST_F(MsgLogFileTest, FileTwiceClosesTheFirstWithItsStamp)
{
    const auto first = dir.path() / "a.log";
    const auto second = dir.path() / "b.log";
    com::invoke(disp, IMsgLog::File, first.string(), com::Variant());
    com::invoke(disp, IMsgLog::AddT, short(1), "one");
    com::invoke(disp, IMsgLog::File, second.string(), com::Variant());
    com::invoke(disp, IMsgLog::AddT, short(1), "two");
    endStep();
    EXPECT_EQ(readFile(first), "Logfile: " + first.string()
                                   + "\ncreated: Monday,05.03 at 14:02:09\none\nclosed: Monday,05.03 at 14:05:31\n");
    EXPECT_EQ(readFile(second), "Logfile: " + second.string() + "\ncreated: Tuesday,06.03 at 08:00:00\ntwo\n");
    // The last release closes without a stamp.
    log.reset();
    disp.reset();
    EXPECT_EQ(readFile(second), "Logfile: " + second.string() + "\ncreated: Tuesday,06.03 at 08:00:00\ntwo\n");
}

TEST_F(MsgLogFileTest, FileResetStartsTheOpenFileAnew)
{
    com::invoke(disp, IMsgLog::FileReset); // no file: nothing happens
    EXPECT_EQ(list->model().count(), 0);
    EXPECT_EQ(next, 0u);

    const auto path = dir.path() / "reset.log";
    com::invoke(disp, IMsgLog::File, path.string(), com::Variant());
    com::invoke(disp, IMsgLog::AddT, short(1), "gone after the reset");
    com::invoke(disp, IMsgLog::FileReset);
    EXPECT_EQ(readFile(path), "Logfile: " + path.string() + "\nreopened:Monday,05.03 at 14:05:31\n");
    com::invoke(disp, IMsgLog::AddT, short(1), "after");
    endStep();
    EXPECT_EQ(readFile(path), "Logfile: " + path.string() + "\nreopened:Monday,05.03 at 14:05:31\nafter\n");
}

// Each entry reaches the file shortly after it is logged, whatever its level
// and size, with nothing logged after it and no step of the log's user
// ended: a script that follows the file never waits long for a line that is
// decided already. With the writing behind switched off each one is there at
// once. (The deadline is generous: a busy machine may be slow to run the
// file's thread; how soon the lines come is the benchmark's business.)
TEST_F(MsgLogFileTest, EachEntryReachesTheFileShortlyAfterItIsLogged)
{
    for (const bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "written behind" : "written as logged");
        const mox::testing::ScopedMechanism mechanism(sys::Mechanism::LogWriteBehind, behind);
        const auto path = dir.path() / (behind ? "behind.log" : "lines.log");
        com::invoke(disp, IMsgLog::File, path.string(), com::Variant());
        std::string expected = readFile(path);
        const std::string longLine(CMsgLogFile::kBlockSize + 10, 'x');
        const std::pair<short, std::string> entries[] = {
            {1, "[08:00:00] Konvertierung gestartet..."},
            {-1, "trace only in the file"},
            {2, "Zeile 1\nZeile 2"},
            {1, longLine},
            {1, "[08:00:01] Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)"}};
        for (const auto& [level, text] : entries) {
            com::invoke(disp, IMsgLog::AddT, level, text);
            expected += text + "\n";
            EXPECT_EQ(behind ? fileOnceItHolds(path, expected) : readFile(path), expected) << text.substr(0, 40);
        }
        // Many short entries in a row, more than a block holds.
        for (int i = 0; i < 5000; ++i) {
            const std::string text = "Meldung " + std::to_string(i);
            com::invoke(disp, IMsgLog::AddT, short(1), text);
            expected += text + "\n";
        }
        EXPECT_EQ(behind ? fileOnceItHolds(path, expected) : readFile(path), expected);
        com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
        EXPECT_EQ(readFile(path), expected + "closed: Monday,05.03 at 14:05:31\n");
        next = 0;
    }
}

// The same seen from outside the logging process: the line is in the file
// shortly after it was logged while the process still runs, without
// anything logged after it, and stays when the process is killed (SIGKILL,
// which no handler sees).
TEST_F(MsgLogFileTest, ALoggedLineIsInTheFileBeforeTheProcessEnds)
{
    const mox::testing::ScopedMechanism behind(sys::Mechanism::LogWriteBehind, true);
    const auto path = dir.path() / "process.log";
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        com::invoke(disp, IMsgLog::File, path.string(), com::Variant());
        com::invoke(disp, IMsgLog::AddT, short(1), "[08:00:01] Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)");
        const char byte = 'x';
        (void)!::write(told[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close(told[1]);
    char byte = 0;
    const bool logged = ::read(told[0], &byte, 1) == 1;
    ::close(told[0]);
    const std::string line = "\n[08:00:01] Konvertierung erfolgreich\n0 Fehler; 0 Warnung(en)\n";
    const std::string whileRunning = fileOnceItHolds(path, line);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(logged);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_NE(whileRunning.find(line), std::string::npos) << whileRunning;
    EXPECT_EQ(readFile(path), whileRunning);
}

// However the process ends right after logging, before the file's thread
// wrote anything, the file holds every line once and in order: through exit
// without closing the log, a signal that ends it, the quick end of an
// unattended run (the log closed, then std::_Exit), and an end that skips
// the exit handlers (_exit) after FlushBeforeEnd, on the logging thread or
// on another while the logging thread is stuck (a run ended as stalled). A
// block's worth and more is logged, so that a full block was written on the
// way and the rest waits.
TEST_F(MsgLogFileTest, EveryEndOfTheProcessLeavesEveryLineInTheFile)
{
    const mox::testing::ScopedMechanism behind(sys::Mechanism::LogWriteBehind, true);
    enum class End { exitWithoutClose, terminated, closedThenQuickExit, flushedThenExit, stalledAndEndedByAnother };
    const struct {
        const char* name;
        End end;
        bool closingStamp;
        int status; // the exit status, or -signal
    } cases[] = {
        {"exit", End::exitWithoutClose, false, 0},
        {"SIGTERM", End::terminated, false, -SIGTERM},
        {"File closes, std::_Exit", End::closedThenQuickExit, true, 0},
        {"FlushBeforeEnd, _exit", End::flushedThenExit, false, 4},
        {"stalled, FlushBeforeEnd and _exit on another thread", End::stalledAndEndedByAnother, false, 3},
    };
    std::string lines;
    for (int i = 0; i < 4000; ++i)
        lines += "Makro 139 an Zeile " + std::to_string(i) + "\n";
    ASSERT_GT(lines.size(), CMsgLogFile::kBlockSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / "end.log";
        std::filesystem::remove(path);
        std::fflush(nullptr); // nothing of this process's buffers is written twice by an exit
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            com::invoke(disp, IMsgLog::File, path.string(), com::Variant());
            std::atomic<bool> logged{false};
            if (c.end == End::stalledAndEndedByAnother)
                std::thread([&logged] {
                    while (!logged.load())
                        ::usleep(100);
                    sys::FlushBeforeEnd();
                    ::_exit(3);
                }).detach();
            for (int i = 0; i < 4000; ++i)
                com::invoke(disp, IMsgLog::AddT, short(0), "Makro 139 an Zeile " + std::to_string(i));
            switch (c.end) {
            case End::exitWithoutClose:
                std::exit(0);
            case End::terminated:
                ::raise(SIGTERM);
                break;
            case End::closedThenQuickExit:
                com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
                std::_Exit(0);
            case End::flushedThenExit:
                sys::FlushBeforeEnd();
                ::_exit(4);
            case End::stalledAndEndedByAnother:
                logged.store(true);
                for (;;)
                    ::pause();
            }
            ::_exit(99);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), c.status);
        const std::string head = "Logfile: " + path.string() + "\ncreated: Monday,05.03 at 14:02:09\n";
        const std::string closed = c.closingStamp ? "closed: Monday,05.03 at 14:05:31\n" : "";
        const std::string text = readFile(path);
        EXPECT_TRUE(text == head + lines + closed) << text.size() << " bytes, " << head.size() + lines.size()
                                                   << " expected; the end: " << text.substr(text.size() - 100);
    }
}

// The path is kept in memory: a path that the first line of the file cannot
// give back (longer than 259 bytes, or holding a line break) still resets
// that file and creates no other one.
TEST_F(MsgLogFileTest, FileResetResetsThePathItWasOpenedOn)
{
    std::filesystem::path deep = dir.path();
    for (int i = 0; i < 6; ++i)
        deep /= std::string(50, char('a' + i));
    std::filesystem::create_directories(deep);
    for (const std::filesystem::path& path :
         std::vector<std::filesystem::path>{deep / "long.log", dir.path() / "line\nbreak.log"}) {
        SCOPED_TRACE(path.string());
        ASSERT_GT(path.string().size(), 9u);
        com::invoke(disp, IMsgLog::File, path.string(), com::Variant());
        com::invoke(disp, IMsgLog::AddT, short(1), "before");
        com::invoke(disp, IMsgLog::FileReset);
        const std::string content = readFile(path);
        EXPECT_EQ(content.find("before"), std::string::npos) << content;
        EXPECT_NE(content.find("\nreopened:"), std::string::npos) << content;
        com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
    }
    std::size_t files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    for (std::int32_t i = 0; i < list->model().count(); ++i)
        EXPECT_EQ(list->model().record(i)->text(), "before") << "no failure reported";
}

TEST_F(MsgLogFileTest, FileResetThatCannotReopenReportsIt)
{
    const auto sub = dir.path() / "sub";
    std::filesystem::create_directory(sub);
    const std::string path = (sub / "x.log").string();
    com::invoke(disp, IMsgLog::File, path, com::Variant());
    std::filesystem::remove_all(sub);
    com::invoke(disp, IMsgLog::FileReset);
    com::invoke(disp, IMsgLog::AddT, short(1), "in memory");
    ASSERT_EQ(list->model().count(), 2);
    EXPECT_EQ(list->model().record(0)->text(), "Logfile [" + path + "] kann nicht geöffnet werden.");
    EXPECT_EQ(list->model().record(1)->text(), "in memory");
    EXPECT_FALSE(std::filesystem::exists(sub));
}

TEST_F(MsgLogFileTest, UnopenableFileIsReportedOnceAndTheLogGoesOn)
{
    const auto plainFile = dir.path() / "plain";
    std::ofstream(plainFile) << "x";
    // A missing folder, a plain file as folder, no name, a folder, a name too
    // long: the common reasons in the module's words whatever the locale,
    // others in the system's.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{(dir.path() / "missing" / "x.log").string(), "Datei oder Ordner nicht vorhanden"},
                 {(plainFile / "x.log").string(), "ein Teil des Pfades ist kein Ordner"},
                 {"", "kein Dateiname angegeben"},
                 {dir.str(), "an dieser Stelle steht ein Ordner"},
                 {(dir.path() / std::string(300, 'n')).string(), std::strerror(ENAMETOOLONG)}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        com::invoke(disp, IMsgLog::ListReset);
        com::invoke(disp, IMsgLog::StatisticReset);
        ::testing::internal::CaptureStderr();
        com::invoke(disp, IMsgLog::File, path, com::Variant());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "Logfile [" + path + "] kann nicht geöffnet werden. (" + reason + ")\n");
        com::invoke(disp, IMsgLog::AddT, short(1), "still logging");
        ASSERT_EQ(list->model().count(), 2);
        EXPECT_EQ(list->model().record(0)->text(), "Logfile [" + path + "] kann nicht geöffnet werden.");
        EXPECT_EQ(list->model().record(0)->level(), 2);
        EXPECT_EQ(list->model().record(1)->text(), "still logging");
        short level = 0;
        long errors = 0, warnings = 0;
        com::invoke(disp, IMsgLog::Statistics, &level, &errors, &warnings);
        EXPECT_EQ(warnings, 1);
        com::invoke(disp, IMsgLog::FileReset); // no file open: nothing
        EXPECT_EQ(list->model().count(), 2);
    }
}

// A name planted in a shared folder (a link to the user's own file, a file
// of another user, a device) is never written; a new log file is the user's alone.
TEST_F(MsgLogFileTest, OnlyARegularFileOfTheUserIsWrittenNeverThroughALink)
{
    mox::testing::ScopedTempDir home{"msglog-victim"};
    const auto victim = home.path() / "bashrc";
    std::ofstream(victim) << "export PATH\n";
    const auto planted = dir.path() / "Mox5.log";
    std::filesystem::create_symlink(victim, planted);
    const auto dangling = dir.path() / "dangling.log";
    std::filesystem::create_symlink(home.path() / "made-through-link", dangling);
    std::vector<std::string> refused = {planted.string(), dangling.string(), "/dev/null"};
    mox::testing::ScopedTempDir shared{"msglog-shared"};
    const auto foreign = shared.path() / "foreign.log";
    if (::geteuid() == 0) {
        std::ofstream(foreign) << "another user's\n";
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        refused.push_back(foreign.string());
    }
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        com::invoke(disp, IMsgLog::File, path, com::Variant());
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("kann nicht geöffnet werden"), std::string::npos);
        com::invoke(disp, IMsgLog::AddT, short(1), "message");
    }
    EXPECT_EQ(readFile(victim), "export PATH\n");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "made-through-link"));
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    if (::geteuid() == 0)
        EXPECT_EQ(readFile(foreign), "another user's\n");

    const auto fresh = dir.path() / "fresh.log";
    com::invoke(disp, IMsgLog::File, fresh.string(), com::Variant());
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // An existing file of the user's own is started anew.
    com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
    com::invoke(disp, IMsgLog::File, fresh.string(), com::Variant());
    const std::string content = readFile(fresh);
    EXPECT_EQ(content.rfind("Logfile: " + fresh.string() + "\ncreated: ", 0), 0u) << content;
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2) << content;
    if (::geteuid() != 0)
        GTEST_SKIP() << "a log file of another user needs root to make (chown)";
}

} // namespace

// A file that holds something else than a log (a drawing named by mistake)
// is never truncated; an empty file and a former log are written as always.
TEST_F(MsgLogFileTest, AFileThatIsNoLogIsNeverWritten)
{
    const auto drawing = dir.path() / "Teil.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    const std::string before = readFile(drawing);
    ::testing::internal::CaptureStderr();
    com::invoke(disp, IMsgLog::File, drawing.string(), com::Variant());
    const std::string said = ::testing::internal::GetCapturedStderr();
    com::invoke(disp, IMsgLog::AddT, short(1), "message");
    com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
    EXPECT_EQ(readFile(drawing), before);
    const std::string refused =
        "Logfile [" + drawing.string() + "] wird nicht geschrieben: die Datei ist kein Protokoll dieses Programms.";
    // The text says why: no reason in parentheses repeats it.
    EXPECT_EQ(said, refused + "\n");
    EXPECT_EQ(list->model().record(0)->text(), refused);
    EXPECT_EQ(list->model().record(0)->level(), 2);

    const auto former = dir.path() / "former.log", empty = dir.path() / "empty.log";
    std::ofstream(former) << "Logfile: " << former.string() << "\nold line\n";
    std::ofstream{empty};
    for (const auto& path : {former, empty}) {
        com::invoke(disp, IMsgLog::File, path.string(), com::Variant());
        com::invoke(disp, IMsgLog::AddT, short(1), "new line");
        com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
        const std::string text = readFile(path);
        EXPECT_EQ(text.rfind("Logfile: " + path.string() + "\n", 0), 0u) << text;
        EXPECT_NE(text.find("\nnew line\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("old line"), std::string::npos) << text;
    }
}

// Asked for, every message of at least the given level goes to standard error
// as well, one line each behind the prefix; traces and lower levels do not.
TEST_F(MsgLogFileTest, MessagesFromALevelOnGoToStandardErrorOneLineEach)
{
    const std::string path = (dir.path() / "echo.log").string();
    com::invoke(disp, IMsgLog::StandardError, short(2), "Mox5: ");
    ::testing::internal::CaptureStderr();
    com::invoke(disp, IMsgLog::File, path, com::Variant());
    com::invoke(disp, IMsgLog::AddT, short(-1), "trace");
    com::invoke(disp, IMsgLog::AddT, short(1), "info");
    com::invoke(disp, IMsgLog::AddT, short(2), "Zeichnung\n[/a/b.dxf]\nnicht gefunden");
    com::invoke(disp, IMsgLog::AddT, short(3), "Fehler\tmit\x1b Steuerzeichen");
    com::invoke(disp, IMsgLog::StandardError, short(5), "");
    com::invoke(disp, IMsgLog::AddT, short(4), "nicht mehr");
    com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Mox5: Zeichnung [/a/b.dxf] nicht gefunden\nMox5: Fehler\\x09mit\\x1b Steuerzeichen\n");
    // The log file keeps the messages as they were logged.
    EXPECT_NE(readFile(path).find("\nZeichnung\n[/a/b.dxf]\nnicht gefunden\n"), std::string::npos);
}
