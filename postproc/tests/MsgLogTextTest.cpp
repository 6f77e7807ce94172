/*
 * Checks how string ids and arguments become calls on a message log, and what is sent when the
 * string is missing, the arguments do not fit or there is no log. Most tests pass a fake log as a
 * plain IDispatch and compare the entries it recorded, in order. Messages from ProfileFile take
 * the same way through CMsgLogMessages. The last test uses the real log instead: its module is
 * loaded and registered in a temporary registry, messages are logged, and the log file is read
 * back after the object is released and the module unloaded.
 */
#include "postproc/MsgLogText.h"

#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/ObjectMap.h"

#include "platform/modules/ModuleHandles.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ModuleResources.h"
#include "postproc/ProfileFile.h"
#include "postproc/tests/FakeMsgLog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>

namespace mox::postproc {
namespace {

using testing::FakeMsgLog;
using testing::LogEntry;

// The test program carries the module's own resources, so texts come from there.
class MsgLogTextTest : public ::testing::Test {
protected:
    com::ComPtr<FakeMsgLog> log = FakeMsgLog::create();
    // Lends the pointer without adding a reference; the fixture's log member keeps the object
    // alive.
    com::IDispatch* disp() { return log.get(); }
};

TEST_F(MsgLogTextTest, LogsStringsByIdInTheFourForms)
{
    // Arguments fill the placeholders in order: the path, 5 and "kaputt" give "Datei [/p/a.ini]"
    // and "Fehler [5 : kaputt]".
    CMsgLogText::LogId(disp(), 3, 164, {std::string("/p/a.ini"), 5L, std::string("kaputt")});
    // The four numbers after the string id, 1, 17, 4711 and 2, are not part of the text; they
    // reach the log unchanged as the last fields of the entry.
    CMsgLogText::LogIdAt(disp(), 2, 163, 1, 17, 4711, 2, {std::string("x.ini"), 2L, 3L, std::string("Datei fehlt")});
    CMsgLogText::LogIdSource(disp(), 1, 163, 99, 1);
    // Sends the module handle and the id 118 instead of a text, so the recorded text is empty and
    // loading the string is left to the log.
    CMsgLogText::LogResource(disp(), 4, 118);

    const std::vector<LogEntry> expected = {
        {"AddT", 3, "Fehler beim Dateiformat:\nDatei [/p/a.ini]\nFehler [5 : kaputt]"},
        {"AddTMS", 2, "Fehler beim Dateizugriff:\nDatei [x.ini]\nFehler [OS2 / 3 : Datei fehlt]", 1, 17, 4711, 2},
        // AddTS takes the text as it stands.
        {"AddTS", 1, "Fehler beim Dateizugriff:\nDatei [%s]\nFehler [OS%ld / %ld : %s]", -1, -1, 99, 1},
        {"AddR", 4, "", -1, -1, 0, 0, ModuleResources::Instance().OwnHandle(), 118},
    };
    EXPECT_EQ(log->entries, expected);
}

// Each call yields two entries: a fallback at level -1 naming the id, then the usual call with an
// empty text. For id 4000 at level 2 that is "#4000" at -1, then "" at 2. The ids 4000 to 4002
// must therefore stay unused in the resources.
TEST_F(MsgLogTextTest, MissingStringLogsTheFallbackAndAnEmptyTextAtTheLevel)
{
    CMsgLogText::LogId(disp(), 2, 4000, {1L});
    CMsgLogText::LogIdAt(disp(), 3, 4001, 1, 5, 7, 0);
    CMsgLogText::LogIdSource(disp(), 4, 4002, 8, 1);
    const std::vector<LogEntry> expected = {
        {"AddTM", -1, "Error loading Stringresource #4000", 0, 30}, {"AddT", 2, ""},
        {"AddTM", -1, "Error loading Stringresource #4001", 0, 30}, {"AddTMS", 3, "", 1, 5, 7, 0},
        {"AddTM", -1, "Error loading Stringresource #4002", 0, 30}, {"AddTS", 4, "", -1, -1, 8, 1},
    };
    EXPECT_EQ(log->entries, expected);
}

TEST_F(MsgLogTextTest, ArgumentsThatDoNotFitTheFormatAreNeverReadBeyond)
{
    // 164 asks for a text, a number and a text.
    CMsgLogText::LogId(disp(), 3, 164, {7L});
    ASSERT_EQ(log->entries.size(), 1u);
    // Arguments are matched by position, not by type: 7 stands where the first text belongs and is
    // rejected there, not moved on to the number placeholder. The other two find nothing left.
    EXPECT_EQ(log->entries[0].text,
              "Fehler beim Dateiformat:\nDatei [<wrong argument>]\nFehler [<missing> : <missing>]");
}

TEST_F(MsgLogTextTest, NoLogNoMessage)
{
    CMsgLogText::LogId(nullptr, 3, 164);
    CMsgLogText::LogResource(nullptr, 3, 164);
    // Without a constructor argument the messages have no log, which must be as harmless as the
    // null pointers above.
    CMsgLogMessages messages;
    messages.Log(1, 166, {});
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(MsgLogTextTest, ProfileFileMessagesReachTheLog)
{
    mox::testing::ScopedTempDir dir("moxif-log");
    CMsgLogMessages messages(disp());
    ProfileTree tree;
    ProfileFile file(tree, messages);
    EXPECT_FALSE(file.ReadProfileFile(""));
    const std::string missing = dir.str() + "/fehlt.ini";
    EXPECT_FALSE(file.ReadProfileFile(missing));
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[0], (LogEntry{"AddT", 1, "Kein Profil geladen ..."}));
    EXPECT_EQ(log->entries[1].level, 3);
    // Only the beginning is compared, since rfind from position 0 matches there or not at all. The
    // system's error number and text that follow are left open.
    EXPECT_EQ(log->entries[1].text.rfind("Fehler beim Dateizugriff:\nDatei [" + missing + "]\nFehler [OS2 / ", 0), 0u)
        << log->entries[1].text;
}

// Through the real message log, created by ProgID: texts, the fallback and the
// statistics as the log keeps them, read back from its log file.
TEST(MsgLogTextRealLogTest, LogsIntoLedra60)
{
    using msglog::IMsgLog;
    // Must exist before DllRegisterServer is called, so that the entries land in the temporary
    // registry.
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir("moxif-ledra");
    // The log's module registers itself, as regsvr would have it do.
    void* module = dlopen(MOX_BIN_DIR "/Ledra60.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<com::DllRegisterServerFn>(dlsym(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), com::S_OK);
    com::ComPtr<com::IDispatch> log;
    ASSERT_EQ(com::createInstance("Ledra60.MsgLog", log), com::S_OK) << com::lastErrorText();
    const std::string path = dir.str() + "/mox.log";
    ASSERT_EQ(com::invoke(log, IMsgLog::File, path, com::Variant()), com::S_OK);

    CMsgLogText::LogId(log.get(), 2, 164, {std::string("a.ini"), 5L, std::string("kaputt")});
    CMsgLogText::LogIdAt(log.get(), 3, 4000, 1, 5, 7, 0);
    // The log loads string 118 of this program itself, by its module handle.
    CMsgLogText::LogResource(log.get(), 1, 118);

    short highest = 0;
    long errors = 0, warnings = 0;
    ASSERT_EQ(com::invoke(log, IMsgLog::Statistics, &highest, &errors, &warnings), com::S_OK);
    // The messages came at levels 2, -1, 3 and 1, so 3 is the highest. Neither the fallback at -1
    // nor the resource text adds to the errors.
    EXPECT_EQ(highest, 3);
    EXPECT_EQ(errors, 1); // the empty text of the missing string still counts
    EXPECT_EQ(warnings, 1);
    ASSERT_EQ(com::invoke(log, IMsgLog::File, com::Variant(), com::Variant()), com::S_OK);

    // The object's code lives in the loaded module, so the last reference has to go before
    // dlclose; a later release would call into unmapped memory.
    log.reset();
    dlclose(module);

    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    // Searching for one connected piece also checks the order. The blank line after "#4000" is the
    // empty text of the second call.
    EXPECT_NE(content.str().find("\nFehler beim Dateiformat:\nDatei [a.ini]\nFehler [5 : kaputt]\n"
                                 "Error loading Stringresource #4000\n\nMPR - Headeroptionen\n"),
              std::string::npos)
        << content.str();
}

} // namespace
} // namespace mox::postproc
