// The document connection without the post-processor interface module: a
// server that cannot be created is reported and nothing else is done.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
