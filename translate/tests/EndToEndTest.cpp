// The tool end to end: driven without a display, it makes an English library
// for the drawing module from the module's German texts (a copy of the German
// library in use, a few strings and a dialog caption translated) and writes
// it; after the language setting changes to ENG and the running module is
// told so, the module logs those texts in English and its dialog reads English.

#include "app/program/Mox5Ids.h"
#include "base/NlsMessageWindow.h"
#include "base/tests/LanguageWindows.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/ICadDoc60.h"
#include "caddoc/INlsSupport.h"
#include "controls/msglog/DLedra60List.h"
#include "modkit/IMsgLog.h"
#include "modkit/ModuleTexts.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Object.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/registry/Registry.h"
#include "platform/resources/StringTable.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/TemplateDialog.h"
#include "translate/CopyFileContents.h"
#include "translate/DialogRow.h"
#include "translate/ModuleRow.h"
#include "translate/StringBlockRow.h"
#include "translate/WriteDlg.h"
#include "translate/tests/ScriptedDialogs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace mox;
using namespace mox::translate;
namespace fs = std::filesystem;

namespace {

const std::string kBin = MOX_BIN_DIR;

struct ListDesc {
    static constexpr com::Guid iid = msglog::DLedra60List::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::methodRet<&T::AddMessage>(msglog::DLedra60List::AddMessage,
                                                                                       "AddMessage"));
};

// A message list that keeps the texts the message log hands it.
class TextList : public com::Object<TextList, com::Dispatch<TextList, ListDesc>> {
public:
    std::vector<std::string> texts;
    com::HRESULT AddMessage(short, const std::string& text, short, short, long, long, long* added)
    {
        texts.push_back(text);
        if (added)
            *added = 1;
        return com::S_OK;
    }
};

com::ComPtr<com::IDispatch> create(const char* progId)
{
    com::ComPtr<com::IDispatch> d;
    EXPECT_EQ(com::createInstance(progId, d), com::S_OK) << com::lastErrorText();
    return d;
}

// Translates the string `id` of the module's rows.
void translateString(CModuleRow& module, std::uint32_t id, const std::string& text)
{
    for (auto& type : module.types)
        for (auto& resource : type->resources)
            if (resource->ItemType() == kStringBlockRowType
                && resource->Id() == res::ResId(std::uint16_t(id / 16 + 1))) {
                std::vector<CTextRow> rows;
                ASSERT_TRUE(resource->FillTexts(rows));
                // The string's key is the offset of its length prefix: walk the block to it.
                std::size_t offset = 0;
                const auto data = resource->Texts()->Data();
                for (std::uint32_t k = id / 16 * 16; k < id; ++k)
                    offset += 2 + 2 * std::size_t(data[offset] | (data[offset + 1] << 8));
                ASSERT_TRUE(resource->Texts()->SetTranslation(text, int(offset), kStringText));
                return;
            }
    FAIL() << "no string block for " << id;
}

TEST(Glossa60EndToEnd, AnEnglishLibraryMadeByTheToolReachesTheRunningDrawingModule)
{
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir("glossa-e2e");
    translate::testing::ScriptedDialogs dialogs;
    const std::string module = (dir.path() / "Figura60.so").string();
    const std::string german = (dir.path() / "Figura60DEU.res").string();
    const std::string english = (dir.path() / "Figura60ENG.res").string();
    fs::copy_file(kBin + "/Figura60.so", module);
    fs::copy_file(kBin + "/Figura60DEU.res", german);
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", module}), 0);
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/Ledra60.so"}), 0);
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "DEU"));

    // The running module, its texts from the German library.
    auto nls = create("Figura60.NlsSupport");
    auto doc = create("Figura60.CadDoc60");
    auto log = create("Ledra60.MsgLog");
    auto list = TextList::create();
    com::invoke(log, msglog::IMsgLog::AttachList, list->identity());
    com::invoke(doc, caddoc::ICadDoc60::SetLedra60, log);
    com::invoke(nls, caddoc::INlsSupport::Activate, 1L);
    auto loadTexts = [&] {
        list->texts.clear();
        long h = 0;
        com::invoke(doc, caddoc::ICadDoc60::DocumentLoad, &h, "");
        return list->texts;
    };
    ASSERT_EQ(loadTexts(), (std::vector<std::string>{"Lade Datei:  ...", "Kein Zeichnungsname angegeben !",
                                                     "1 Fehler; 0 Warnung(en)"}));

    // The tool: the German library is in use, so it works on a copy.
    CModuleRow row(module, 1);
    dialogs.files = {german, english};
    ASSERT_EQ(row.Pair(), kAnswerChanged);
    ASSERT_EQ(row.LibraryPath(), english);
    translateString(row, IDS_LOAD_START, "Loading file: %s ...");
    translateString(row, IDS_LOAD_NONAME, "No drawing name given !");
    translateString(row, IDS_LOAD_ERRORS, "%d errors %d warnings");
    // And the group-code dialog: its caption.
    CDialogRow* dialog = nullptr;
    for (auto& type : row.types)
        for (auto& r : type->resources)
            if (r->ItemType() == kDialogRowType && r->Id() == res::ResId(std::uint16_t(IDD_GROUP_CODES)))
                dialog = static_cast<CDialogRow*>(r.get());
    ASSERT_NE(dialog, nullptr);
    TextRef caption;
    ASSERT_TRUE(dialog->Texts()->Load(row.Module(), dialog->Key()) && dialog->Texts()->TemplateText(0, caption));
    std::string moduleCaption, shown;
    ASSERT_TRUE(dialog->Texts()->GetTexts(caption.key, caption.kind, moduleCaption, shown));
    EXPECT_EQ(moduleCaption, "Dxf Gruppencodes");
    ASSERT_TRUE(dialog->Texts()->SetTranslation("DXF group codes", caption.key, caption.kind));
    CWriteDlg write;
    ASSERT_EQ(write.WriteModule(row, false), 0);
    EXPECT_EQ(write.Lines(), std::vector<std::string>{english + " OK"});

    // Switch the language and tell the running module.
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "ENG"));
    ASSERT_TRUE(nlstest::waitForLanguageWindows(getpid()));
    ASSERT_EQ(Quorin::vCNlsMessageWindow::sendChangeLanguage(getpid()), 1);
    const std::vector<std::string> expected = {"Loading file:  ...", "No drawing name given !", "1 errors 0 warnings"};
    std::vector<std::string> got;
    // The change arrives on the module's language thread and runs on this one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got != expected && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        got = loadTexts();
    }
    EXPECT_EQ(got, expected);
    long active = 0;
    com::invoke(nls, caddoc::INlsSupport::GetLanguageModuleHandle, &active);
    EXPECT_EQ(active, modules::moduleHandleOfPath(english));

    // The module's dialog, read for the language ENG as modules read theirs by path.
    const auto bytes = kit::loadModuleResource(module, 5, IDD_GROUP_CODES);
    ASSERT_TRUE(bytes);
    auto built = ui::buildDialog(*bytes);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->windowTitle().toStdString(), "DXF group codes");
    EXPECT_EQ(built->controlText(1), "OK");

    com::invoke(nls, caddoc::INlsSupport::Activate, 0L);
    com::invoke(doc, caddoc::ICadDoc60::Reset);
    com::invoke(log, msglog::IMsgLog::DetachList);
    // The German library is as it was.
    res::ResourceFile deu;
    ASSERT_TRUE(deu.load(german));
    EXPECT_EQ(res::readString(deu, IDS_LOAD_NONAME, 0x0407), "Kein Zeichnungsname angegeben !");
}

// The main program's library: a dialog translated by the tool, read for the
// language ENG as a module reads its resources by path and built by the UI
// layer as every template dialog is.
TEST(Glossa60EndToEnd, ATranslatedDialogIsBuiltInEnglishFromTheWrittenLibrary)
{
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir("glossa-e2e-dialog");
    const std::string english = (dir.path() / "Mox5ENG.res").string();
    ASSERT_EQ(CopyFileContents(kBin + "/Mox5DEU.res", english), 0);
    CModuleRow row(kBin + "/Mox5", 1);
    ASSERT_TRUE(row.PairWith(english));
    CDialogRow* dialog = nullptr;
    for (auto& type : row.types)
        for (auto& r : type->resources)
            if (r->ItemType() == kDialogRowType && r->Id() == res::ResId(std::uint16_t(IDD_COMMAND_LINE)))
                dialog = static_cast<CDialogRow*>(r.get());
    ASSERT_NE(dialog, nullptr);
    std::vector<CTextRow> rows;
    ASSERT_TRUE(dialog->FillTexts(rows));
    std::string m, t;
    auto translate = [&](const std::string& german, const std::string& text) {
        for (const CTextRow& r : rows)
            if (dialog->Texts()->GetTexts(r.key, r.kind, m, t) && m == german) {
                ASSERT_TRUE(dialog->Texts()->SetTranslation(text, r.key, r.kind));
                return;
            }
        FAIL() << german;
    };
    translate("Kommandozeilenparameter", "Command line parameters");
    translate("Fehler:", "Error:");
    CWriteDlg write;
    ASSERT_EQ(write.WriteModule(row, false), 0);

    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "ENG"));
    const auto bytes = kit::loadModuleResource((dir.path() / "Mox5").string(), 5, IDD_COMMAND_LINE);
    ASSERT_TRUE(bytes);
    std::string error;
    auto built = ui::buildDialog(*bytes, {}, &error);
    ASSERT_TRUE(built) << error;
    EXPECT_EQ(built->windowTitle().toStdString(), "Command line parameters");
    EXPECT_EQ(built->controlText(IDC_CMDLINE_ERROR), "Error:");
    EXPECT_EQ(built->controlText(1), "OK");
}

} // namespace
