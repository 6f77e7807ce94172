// The module kit's log client against the real message log and list.

#include "modkit/MsgLogClient.h"

#include "modkit/IMsgLog.h"
#include "controls/msglog/Ledra60ListCtrl.h"
#include "controls/msglog/MsgLog.h"
#include "modkit/ModuleResources.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/resources/ResourceFile.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace mox;
using namespace mox::kit;
using msglog::IMsgLog;

namespace {

// Runs the client functions with a real log and list and checks both ends: the records in the
// list's model and the message lines in the log's file. SetUp attaches the text resource and the
// list before a test logs anything, and file() makes the log write its file before reading it. The
// tests cover formatted, raw, missing and broken texts, and a null log.
class MsgLogClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(texts.load(CLIENT_TEXTS_RES));
        ModuleResources::Instance().AttachLibrary(&texts, CLIENT_TEXTS_RES);
        log = msglog::CMsgLog::create();
        list = msglog::CLedra60ListCtrl::create();
        disp = log.get();
        com::invoke(disp, IMsgLog::AttachList, com::ComPtr<com::IUnknown>(list->identity()));
        com::invoke(disp, IMsgLog::File, logfile.string(), com::Variant());
    }
    // ModuleResources is one instance for the whole program, and texts dies with the fixture, so
    // the library must be detached before the next test.
    void TearDown() override { ModuleResources::Instance().DetachLibrary(); }

    // Returns the log file's messages without its two heading lines. For "Logfile:
    // a\nstamp\nmsg\n" the search ends at the second line feed and "msg\n" is returned. With fewer
    // than two line feeds, npos + 1 wraps to 0 and the whole text comes back.
    std::string file()
    {
        // The log writes its file when a step of its user ends.
        short level = 0;
        long errors = 0, warnings = 0;
        com::invoke(disp, IMsgLog::Statistics, &level, &errors, &warnings);
        std::ifstream in(logfile, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string all = s.str();
        // The messages only: behind the "Logfile:" line and the stamp.
        std::size_t start = all.find('\n', all.find('\n') + 1) + 1;
        return all.substr(start);
    }
    const msglog::Msg60* entry(std::int32_t i) { return list->model().record(i); }

    mox::testing::ScopedRegistry registry;
    // Declared before logfile, which is built from it, and before log, so the folder outlives the
    // log that writes into it.
    mox::testing::ScopedTempDir dir{"msglogclient"};
    std::filesystem::path logfile = dir.path() / "client.log";
    res::ResourceFile texts;
    com::ComPtr<msglog::CMsgLog> log;
    com::ComPtr<msglog::CLedra60ListCtrl> list;
    // Borrowed from log, which holds the reference.
    com::IDispatch* disp = nullptr;
};

TEST_F(MsgLogClientTest, LogTextFormatsTheModulesString)
{
    LogText(disp, 2, 3000, std::string("Kontur"));
    ASSERT_EQ(list->model().count(), 1);
    EXPECT_EQ(entry(0)->text(), "Layer [Kontur] nicht gefunden");
    EXPECT_EQ(entry(0)->level(), 2);
    EXPECT_EQ(file(), "Layer [Kontur] nicht gefunden\n");

    // Before the language support is active the module's own texts serve.
    ModuleResources::Instance().DetachLibrary();
    // Id 3000 exists in both places: the attached library has the "Layer" text, the module itself
    // "Eingebaut: %s". TearDown detaches once more after this.
    LogText(disp, 1, 3000, "eigen");
    EXPECT_EQ(entry(1)->text(), "Eingebaut: eigen");
}

TEST_F(MsgLogClientTest, LogMarkedCarriesMarkAndSource)
{
    LogMarked(disp, 3, 3001, 1, 4, 77, 2, "A = 1 +");
    ASSERT_EQ(list->model().count(), 1);
    const msglog::Msg60* r = entry(0);
    EXPECT_EQ(r->text(), "Kriterium fehlerhaft:\nA = 1 +");
    EXPECT_EQ(r->MarkLine(), 1);
    EXPECT_EQ(r->MarkChar(), 4);
    EXPECT_EQ(r->SourceH(), 77);
    EXPECT_EQ(r->SourceL(), 2);
}

TEST_F(MsgLogClientTest, MissingStringLogsTheNoteAtTraceThenAnEmptyText)
{
    // Each missing id gives two file lines, the note and an empty message, but one list record
    // that keeps the caller's level and source.
    LogText(disp, 2, 4711, "x");
    LogMarked(disp, 3, 4712, 1, 1, 5, 6);
    LogSource(disp, 1, 4713, 8, 9);
    EXPECT_EQ(file(), "Error loading Stringresource #4711\n\nError loading Stringresource #4712\n\n"
                      "Error loading Stringresource #4713\n\n");
    ASSERT_EQ(list->model().count(), 3) << "the notes reach the file only";
    EXPECT_EQ(entry(0)->text(), "");
    EXPECT_EQ(entry(0)->level(), 2);
    EXPECT_EQ(entry(1)->text(), "");
    EXPECT_EQ(entry(1)->SourceH(), 5);
    EXPECT_EQ(entry(2)->SourceL(), 9);
    short level = 0;
    long errors = 0, warnings = 0;
    // The levels logged were 2, 3 and 1, so the highest, 3, is expected. file() has already called
    // Statistics once, so reading must not reset it.
    com::invoke(disp, IMsgLog::Statistics, &level, &errors, &warnings);
    EXPECT_EQ(level, 3);
}

TEST_F(MsgLogClientTest, LogSourceTakesTheTextAsItStands)
{
    // The same string 3001 that LogMarked fills in; here its %s must stay.
    LogSource(disp, 2, 3001, 77, 2);
    ASSERT_EQ(list->model().count(), 1);
    EXPECT_EQ(entry(0)->text(), "Kriterium fehlerhaft:\n%s");
    EXPECT_EQ(entry(0)->SourceH(), 77);
    EXPECT_EQ(entry(0)->SourceL(), 2);
}

TEST_F(MsgLogClientTest, LogErrorFormatsOnlyTextsWithPercent)
{
    // The text has no percent sign, so the argument is ignored. LogError takes no level; its
    // records get level 3.
    LogError(disp, 3002, 1, "unused");
    LogError(disp, 3003, 17);
    LogError(disp, 4711, 1); // missing: nothing at all
    ASSERT_EQ(list->model().count(), 2);
    EXPECT_EQ(entry(0)->text(), "Lesefehler ohne Platzhalter");
    EXPECT_EQ(entry(0)->level(), 3);
    EXPECT_EQ(entry(1)->text(), "Lesefehler in Zeile 17");
    EXPECT_EQ(file(), "Lesefehler ohne Platzhalter\nLesefehler in Zeile 17\n");
}

TEST_F(MsgLogClientTest, LogResourceLetsTheLogLoadTheText)
{
    // The log finds this program by its module handle and reads its built-in text.
    LogResource(disp, 1, 3000);
    // A missing string still adds a record, with an empty text.
    LogResource(disp, 1, 4711);
    ASSERT_EQ(list->model().count(), 2);
    EXPECT_EQ(entry(0)->text(), "Eingebaut: %s");
    EXPECT_EQ(entry(1)->text(), "");
}

TEST_F(MsgLogClientTest, BrokenFormatsPrintPlaceholders)
{
    // Only %s takes the argument; the other two specifiers are replaced by a note in the text.
    LogText(disp, 1, 3004, "x"); // "Defekt: %s %n %99999d"
    LogText(disp, 1, 3000); // "%s" without its argument
    EXPECT_EQ(entry(0)->text(), "Defekt: x <refused %n> <width out of range>");
    EXPECT_EQ(entry(1)->text(), "Layer [<missing>] nicht gefunden");
}

TEST_F(MsgLogClientTest, WithoutLogNothingHappens)
{
    LogResource(nullptr, 1, 3000);
    LogText(nullptr, 1, 3000, "x");
    // A missing string must not produce a note either when there is no log.
    LogText(nullptr, 1, 4711);
    LogMarked(nullptr, 1, 3000, 1, 1, 1, 1, "x");
    LogSource(nullptr, 1, 3000, 1, 1);
    LogError(nullptr, 3003, 1);
    EXPECT_EQ(list->model().count(), 0);
    EXPECT_EQ(file(), "");
}

} // namespace
