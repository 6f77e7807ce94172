// The document connection without the post-processor interface module: a
// server that cannot be created is reported and nothing else is done.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/Macro.h"
#include "app/conversion/tests/TestSupport.h"
#include "platform/testing/ReadFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace mox;
using namespace mox::conversion;
using namespace mox::conversion::testing;

namespace {

using DocConnectionAlone = LogFixture;

TEST_F(DocConnectionAlone, ServerThatCannotBeCreatedIsReported)
{
    CDocConnection connection(log.get());
    EXPECT_EQ(connection.Connect(nullptr), 0);
    ASSERT_EQ(list->messages.size(), 1u);
    EXPECT_EQ(list->messages[0].level, 4);
    EXPECT_EQ(list->messages[0].text, "Kein Zugriff auf Interface [Context] Komponente [MOXIF60.DLL]");
    EXPECT_EQ(connection.CadDoc(), nullptr);
    // A run without the rule query ends after its start with the level reached.
    list->messages.clear();
    EXPECT_EQ(CConversionRun(connection).Convert(), 4);
    EXPECT_EQ(list->At(4),
              std::vector<std::string>{"Kein Zugriff auf Interface [QueryEntities] Komponente [MOXIF60.DLL]"});
}

// A traced macro's line in the log file: the head as "[PRIO%06d T%03d ID%03d]"
// writes it, negative numbers with their sign inside the width, then the
// entries in the dump form.
TEST_F(DocConnectionAlone, MacroDumpLine)
{
    struct Case {
        std::int32_t number, priority, tool;
        const char* head;
    } cases[] = {
        {102, 200, 1, "[PRIO000200 T001 ID102]"},
        {7, -5, -7, "[PRIO-00005 T-07 ID007]"},
        {1234, 2147483647, -1234, "[PRIO2147483647 T-1234 ID1234]"},
        {0, -2147483647 - 1, 0, "[PRIO-2147483648 T000 ID000]"},
    };
    mox::testing::ScopedTempDir dir;
    com::invoke(log, IMsgLog::File, (dir / "dump.log").string(), std::string());
    std::vector<std::string> expected;
    {
        CDocConnection connection(log.get());
        for (const Case& k : cases) {
            CMacro m(k.number, k.priority);
            m.Resize(2, false);
            m.SetLong(m.Find("TNO"), k.tool, connection);
            m.SetDouble(m.Find("XA"), -0.5, CParaValue::kMarkX, connection);
            m.ReadTool(connection);
            m.SetPriority(k.priority);
            m.Dump(connection, {});
            expected.push_back(std::string(k.head) + " TNO[" + std::to_string(k.tool) + "] XA[-0.500000]");
        }
    }
    log.reset(); // the log file is complete when the log ends
    // The values' pool records ("#n ") left out.
    std::vector<std::string> lines;
    std::string line;
    for (char ch : mox::testing::readFile(dir / "dump.log"))
        if (ch == '\n') {
            if (line.rfind("[PRIO", 0) == 0)
                lines.push_back(std::regex_replace(line, std::regex("#[0-9]+ "), ""));
            line.clear();
        } else if (ch != '\r') {
            line += ch;
        }
    EXPECT_EQ(lines, expected);
}

// Times and dates of the run are written in the C locale, whatever the user's.
TEST(DocConnection, TimesInTheCLocale)
{
    setenv("TZ", "UTC", 1);
    tzset();
    CDocConnection connection;
    connection.SetClock([] { return std::time_t(1797251445); });
    connection.StampNow();
    EXPECT_EQ(connection.FormatTime("%X"), "12:30:45");
    EXPECT_EQ(connection.FormatTime("%x"), "12/14/26");
    EXPECT_EQ(connection.FormatTime("%c"), "Mon Dec 14 12:30:45 2026");
}

} // namespace
