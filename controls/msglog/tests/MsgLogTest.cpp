// The message log driven through its DISPIDs, with a real message list attached.

#include "controls/msglog/MsgLog.h"
#include "controls/msglog/DLedra60List.h"
#include "modkit/IMsgLog.h"
#include "controls/msglog/Ledra60ListCtrl.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::msglog;

namespace {

using mox::testing::readFile;

// The defaults are values that none of the checks expects, so an out-parameter the log did not
// write shows up as a wrong number instead of passing for a zero count.
struct Stats {
    short level = -99;
    long errors = -1;
    long warnings = -1;
};

// Calls to the log go through disp, as an automation client makes them, while list is read
// directly through its model to see what arrived. The members are destroyed in reverse order, so
// the references to log and list are given up before the temporary directory that holds the log
// files.
class MsgLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = CMsgLog::create();
        list = CLedra60ListCtrl::create();
        disp = com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(log.get()));
        ASSERT_EQ(com::invoke(disp, IMsgLog::AttachList, com::ComPtr<com::IUnknown>(list->identity())), com::S_OK);
    }
    // Reads the level and both counts in one call. Asking also ends a step of the log, so tests
    // that read the log file back call this first, even when they ignore the result.
    Stats stats()
    {
        Stats s;
        EXPECT_EQ(com::invoke(disp, IMsgLog::Statistics, &s.level, &s.errors, &s.warnings), com::S_OK);
        return s;
    }
    std::string listText(std::int32_t i)
    {
        return list->model().record(i) ? list->model().record(i)->text() : "<none>";
    }

    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"msglog"};
    com::ComPtr<CMsgLog> log;
    com::ComPtr<CLedra60ListCtrl> list;
    com::ComPtr<com::IDispatch> disp;
};

// The stored level is the given one held to the range 0 to 4, with -1 as the one negative value
// that survives: -2 becomes 0, 9 becomes 4, -1 stays. Level 2 counts as a warning, 3 and 4 count
// as errors.
TEST_F(MsgLogTest, ClampsEveryLevelAndCountsWarningsAndErrors)
{
    struct Case {
        short given;
        short stored;
    };
    const Case cases[] = {{-32768, 0}, {-5, 0}, {-2, 0}, {-1, -1}, {0, 0}, {1, 1},
                          {2, 2},      {3, 3},  {4, 4},  {5, 4},   {9, 4}, {32767, 4}};
    for (const Case& c : cases) {
        // Both resets are needed in each round: the checks below expect one row at most and counts
        // that come from this case alone.
        com::invoke(disp, IMsgLog::ListReset);
        com::invoke(disp, IMsgLog::StatisticReset);
        com::invoke(disp, IMsgLog::AddT, c.given, "text");
        Stats s = stats();
        SCOPED_TRACE(c.given);
        if (c.stored == -1) {
            EXPECT_EQ(list->model().count(), 0) << "trace reaches the file only";
        } else {
            // Must be fatal, because the next line dereferences record 0.
            ASSERT_EQ(list->model().count(), 1);
            EXPECT_EQ(list->model().record(0)->level(), c.stored);
        }
        // The highest level starts at 0, so a trace at -1 leaves it there. Given 9, the row holds
        // 4, the level reads 4, errors 1 and warnings 0.
        EXPECT_EQ(s.level, std::max<short>(c.stored, 0));
        EXPECT_EQ(s.warnings, c.stored == 2 ? 1 : 0);
        EXPECT_EQ(s.errors, c.stored >= 3 ? 1 : 0);
    }
}

TEST_F(MsgLogTest, StatisticsAfterAMixOfMessagesAndReset)
{
    // The reset takes this error out of the statistics but not out of the list, which is why the
    // row count at the end still includes it.
    com::invoke(disp, IMsgLog::AddT, short(3), "e");
    com::invoke(disp, IMsgLog::StatisticReset);
    EXPECT_EQ(stats().level, 0);
    EXPECT_EQ(stats().errors, 0);
    com::invoke(disp, IMsgLog::AddT, short(1), "i");
    // The four ways to add differ in what follows the text: nothing, two shorts for the mark, two
    // longs for the source, or mark and source together.
    com::invoke(disp, IMsgLog::AddTM, short(2), "w", short(1), short(1));
    com::invoke(disp, IMsgLog::AddTS, short(4), "f", 7L, 8L);
    com::invoke(disp, IMsgLog::AddTMS, short(-1), "t", short(1), short(2), 3L, 4L);
    com::invoke(disp, IMsgLog::AddT, short(0), "x");
    Stats s = stats();
    EXPECT_EQ(s.level, 4);
    EXPECT_EQ(s.errors, 1);
    EXPECT_EQ(s.warnings, 1);
    // Null out-parameters are skipped.
    EXPECT_EQ(com::invoke(disp, IMsgLog::Statistics, static_cast<short*>(nullptr), static_cast<long*>(nullptr),
                          static_cast<long*>(nullptr)),
              com::S_OK);
    // Statistics count whatever the output switches say.
    com::invoke(disp, IMsgLog::ListEnable, 0L);
    com::invoke(disp, IMsgLog::AddT, short(3), "hidden");
    EXPECT_EQ(stats().errors, 2);
    EXPECT_EQ(list->model().count(), 5) << "e, i, w, f, x; not the trace, not the hidden one";
}

// A warning logged before a reset (a drawing load, a conversion) still
// counts for the run as a whole.
TEST_F(MsgLogTest, RunStatisticsSurviveEveryReset)
{
    // Takes the same out-parameters as stats(), but asks for the totals that StatisticReset leaves
    // alone.
    auto run = [this] {
        Stats s;
        EXPECT_EQ(com::invoke(disp, IMsgLog::RunStatistics, &s.level, &s.errors, &s.warnings), com::S_OK);
        return s;
    };
    EXPECT_EQ(run().level, 0);
    com::invoke(disp, IMsgLog::AddT, short(2), "w");
    com::invoke(disp, IMsgLog::StatisticReset);
    com::invoke(disp, IMsgLog::AddT, short(1), "i");
    com::invoke(disp, IMsgLog::AddT, short(-1), "t");
    com::invoke(disp, IMsgLog::StatisticReset);
    EXPECT_EQ(stats().level, 0);
    EXPECT_EQ(stats().warnings, 0);
    Stats s = run();
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.warnings, 1);
    EXPECT_EQ(s.errors, 0);
    // Level 9 is stored as 4 and counts as an error, so together with the 3 the run has two
    // errors. Its one warning is still the "w" from the start.
    com::invoke(disp, IMsgLog::AddT, short(9), "f");
    com::invoke(disp, IMsgLog::AddT, short(3), "e");
    com::invoke(disp, IMsgLog::StatisticReset);
    s = run();
    EXPECT_EQ(s.level, 4);
    EXPECT_EQ(s.errors, 2);
    EXPECT_EQ(s.warnings, 1);
}

TEST_F(MsgLogTest, LevelPropertiesAndModuleHandle)
{
    const std::pair<com::DispId, short> props[] = {{IMsgLog::LevelTrace, -1}, {IMsgLog::LevelText, 0},
                                                   {IMsgLog::LevelInfo, 1},   {IMsgLog::LevelWarning, 2},
                                                   {IMsgLog::LevelError, 3},  {IMsgLog::LevelFatal, 4}};
    for (auto [id, value] : props) {
        short v = -99;
        EXPECT_EQ(com::getProperty(disp, id, v), com::S_OK);
        EXPECT_EQ(v, value);
    }
    // Starts out as a string, so the checks on type and value pass only if the call replaces the
    // content with a 32-bit integer.
    com::Variant handles("stale");
    ASSERT_EQ(com::invoke(disp, IMsgLog::GetModuleHandles, &handles), com::S_OK);
    ASSERT_EQ(handles.vt(), com::VT_I4);
    std::int32_t h = 0;
    handles.toLong(h);
    EXPECT_EQ(h, modules::ownModuleHandle());
    EXPECT_FALSE(modules::modulePathOfHandle(h).empty());
    EXPECT_EQ(modules::modulePathOfHandle(h ^ 0x5A5A5A5A), "");
}

TEST_F(MsgLogTest, LoggingByLogItems)
{
    long on = -1;
    com::getProperty(disp, IMsgLog::Logging, on, "0002");
    EXPECT_EQ(on, 0) << "no log-item text yet";
    com::invoke(disp, IMsgLog::File, com::Variant(), "0001,0002");
    struct Case {
        const char* what;
        long expected;
    };
    // Logging is a plain substring search, not a comparison of whole items: "1,0" is found across
    // the comma of "0001,0002", and an empty text occurs in any text.
    for (Case c : {Case{"0002", 1}, Case{"0001", 1}, Case{"0003", 0}, Case{"1,0", 1}, Case{"", 1}}) {
        on = -1;
        EXPECT_EQ(com::getProperty(disp, IMsgLog::Logging, on, c.what), com::S_OK);
        EXPECT_EQ(on, c.expected) << c.what;
    }
    on = -1;
    com::getProperty(disp, IMsgLog::Logging, on, com::Variant());
    EXPECT_EQ(on, 0) << "a null text occurs nowhere";
    com::invoke(disp, IMsgLog::File, com::Variant(), com::Variant());
    on = -1;
    com::getProperty(disp, IMsgLog::Logging, on, "0002");
    EXPECT_EQ(on, 0);
}

TEST_F(MsgLogTest, AddRLoadsTheCallersStringAndReportsAMissingOne)
{
    const auto logfile = dir.path() / "addr.log";
    com::invoke(disp, IMsgLog::File, logfile.string(), com::Variant());
    const long own = modules::ownModuleHandle();
    com::invoke(disp, IMsgLog::AddR, short(1), own, 1000L);
    com::invoke(disp, IMsgLog::AddR, short(9), own, 4711L);
    com::invoke(disp, IMsgLog::AddR, short(2), 12345L, 1000L); // no module has this handle
    // A string that cannot be loaded still makes a row, at its clamped level (9 becomes 4) and
    // with an empty text; the reason goes to the log file.
    ASSERT_EQ(list->model().count(), 3);
    EXPECT_EQ(listText(0), "Zeichnung geladen");
    EXPECT_EQ(listText(1), "");
    EXPECT_EQ(list->model().record(1)->level(), 4);
    EXPECT_EQ(listText(2), "");
    stats(); // a step ends: the log file gets its entries
    const std::string file = readFile(logfile);
    // The search text spans two entries, so it also checks their order and the empty line after
    // the error.
    EXPECT_NE(file.find("Zeichnung geladen\nError loading Stringresource #4711\n\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Error loading Stringresource #1000\n\n"), std::string::npos) << file;
    EXPECT_EQ(stats().level, 4);
}

TEST_F(MsgLogTest, AttachDetachAndListReset)
{
    // An object without _DLedra60List keeps the present attachment.
    auto other = CMsgLog::create();
    com::invoke(disp, IMsgLog::AttachList, com::ComPtr<com::IUnknown>(other->identity()));
    // Neither this empty argument nor the object before it replaces the list: message "a" still
    // arrives there.
    com::invoke(disp, IMsgLog::AttachList, com::Variant());
    com::invoke(disp, IMsgLog::AddT, short(1), "a");
    EXPECT_EQ(list->model().count(), 1);
    com::invoke(disp, IMsgLog::ListReset);
    EXPECT_EQ(list->model().count(), 0);
    com::invoke(disp, IMsgLog::DetachList);
    com::invoke(disp, IMsgLog::AddT, short(1), "b");
    EXPECT_EQ(list->model().count(), 0);
    long h = 77;
    com::invoke(disp, IMsgLog::GetMsg60, -1L, &h);
    EXPECT_EQ(h, 77) << "without a list the value stays as the caller set it";
}

TEST_F(MsgLogTest, GetMsg60GetSplittedAndGetSource)
{
    com::invoke(disp, IMsgLog::AddT, short(1), "first");
    com::invoke(disp, IMsgLog::AddTMS, short(3), "A\nB\nC", short(1), short(2), 11L, 22L);
    com::invoke(disp, IMsgLog::AddT, short(2), "A\nB\nC");
    long h = -5;
    com::invoke(disp, IMsgLog::GetMsg60, 1L, &h);
    ASSERT_NE(h, 0);
    short type = 0, ch = 0;
    std::string msg, err;
    com::invoke(disp, IMsgLog::GetSplitted, h, &type, &msg, &err, &ch);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(msg, "A\nC");
    EXPECT_EQ(err, "B");
    EXPECT_EQ(ch, 2);
    long hs = 0, ls = 0;
    com::invoke(disp, IMsgLog::GetSource, h, &hs, &ls);
    EXPECT_EQ(hs, 11);
    EXPECT_EQ(ls, 22);

    long selected = 0;
    com::invoke(disp, IMsgLog::GetMsg60, -1L, &selected); // the newest is selected
    com::invoke(disp, IMsgLog::GetSplitted, selected, &type, &msg, &err, &ch);
    EXPECT_EQ(msg, "A\nB\nC");
    EXPECT_EQ(err, "");
    EXPECT_EQ(ch, -1);
    com::invoke(disp, IMsgLog::GetSource, selected, &hs, &ls);
    EXPECT_EQ(hs, 0);

    long none = 9;
    // Three entries exist, so index 5 names none and 0 is written. With no list attached the value
    // would stay untouched.
    com::invoke(disp, IMsgLog::GetMsg60, 5L, &none);
    EXPECT_EQ(none, 0);

    // Handle 0, and a handle whose entry is gone, read as "no record".
    for (long stale : {0L, h}) {
        // The list is emptied before either handle is tried, so h names an entry that no longer
        // exists.
        com::invoke(disp, IMsgLog::ListReset);
        type = 0, ch = 0, msg = "x", err = "y";
        com::invoke(disp, IMsgLog::GetSplitted, stale, &type, &msg, &err, &ch);
        EXPECT_EQ(type, -9999);
        EXPECT_EQ(ch, -1);
        EXPECT_EQ(msg, "");
        EXPECT_EQ(err, "");
        hs = ls = 5;
        com::invoke(disp, IMsgLog::GetSource, stale, &hs, &ls);
        EXPECT_EQ(hs, 0);
        EXPECT_EQ(ls, 0);
    }
}

TEST_F(MsgLogTest, SplittingEdgeCases)
{
    struct Case {
        const char* text;
        short line, chr;
        const char* msg;
        const char* err;
    };
    const Case cases[] = {
        {"", -1, -1, "", ""},
        {"\n\nA", -1, -1, "A", ""}, // without mark: line breaks at the very start go
        {"A\n", -1, -1, "A\n", ""}, // a break at the end keeps an empty last line
        {"A\nB\n", 1, 3, "A\n", "B"},
        {"A\nB", 1, 1, "A", "B"},
        {"A\nB\nC", 1, 0, "A\nB\nC", ""}, // character 0: the list keeps no mark
        {"A\nB\nC", 5, 2, "A\nB\nC", ""}, // a mark line beyond the text
    };
    for (const Case& c : cases) {
        com::invoke(disp, IMsgLog::AddTM, short(1), c.text, c.line, c.chr);
        long h = 0;
        // The list is not cleared between cases; -1 fetches the newest entry, which is the one
        // just added.
        com::invoke(disp, IMsgLog::GetMsg60, -1L, &h);
        short type = 0, ch = 0;
        std::string msg, err;
        com::invoke(disp, IMsgLog::GetSplitted, h, &type, &msg, &err, &ch);
        EXPECT_EQ(msg, c.msg) << c.text;
        EXPECT_EQ(err, c.err) << c.text;
    }
}

TEST_F(MsgLogTest, TextsWithPercentSignsGoToFileAndListUnchanged)
{
    const auto logfile = dir.path() / "pct.log";
    com::invoke(disp, IMsgLog::File, logfile.string(), com::Variant());
    // Message texts are data, not printf formats: used as a format, this one would ask for
    // arguments that nobody passed.
    com::invoke(disp, IMsgLog::AddT, short(1), "%s %d %n %999999d %%");
    EXPECT_EQ(listText(0), "%s %d %n %999999d %%");
    stats(); // a step ends: the log file gets its entries
    EXPECT_NE(readFile(logfile).find("\n%s %d %n %999999d %%\n"), std::string::npos);
}

} // namespace
