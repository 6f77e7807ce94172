// The entry point and the main dialog under the offscreen platform: modules
// from their handles, the menu's enabled states, pairing through the menu,
// texts in the right tree and an edit committed there.

#include "translate/TranslateDlg.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ResourceFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/TemplateDialog.h"
#include "translate/DialogRow.h"
#include "translate/Glossa60Ids.h"
#include "translate/SplitterBar.h"
#include "translate/ToolResources.h"
#include "translate/TreeHost.h"
#include "translate/WriteDlg.h"
#include "translate/tests/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <functional>

using namespace mox;
using namespace mox::translate;
namespace fs = std::filesystem;

namespace {

const std::string kBin = MOX_BIN_DIR;

using DiravodarFn = std::int32_t (*)(com::Variant, std::int32_t, com::Variant);

// The items at the top level of a tree.
int topLevelCount(const CTreeHost& tree)
{
    int n = 0;
    for (unsigned item = tree.Root(); item; item = tree.NextSameParent(item))
        ++n;
    return n;
}

// The tree control the dialog hosts, registered in the test's own registry.
class TranslateDialog : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    void SetUp() override { ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/Arbor60.so"}), 0); }
};

bool enabled(CTranslateDlg& dlg, int id)
{
    QAction* a = ui::findCommand(dlg.Menu(), id);
    EXPECT_NE(a, nullptr) << id;
    return a && a->isEnabled();
}

// The resource row of a module (type and id), or null.
CResourceRow* resourceRow(CModuleRow& module, int itemType, std::uint16_t id)
{
    for (auto& type : module.types)
        for (auto& r : type->resources)
            if (r->ItemType() == itemType && r->Id() == res::ResId(id))
                return r.get();
    return nullptr;
}

// Points the dialog's only module row at the fixture (which carries version
// information of its own) and pairs it through the menu with a copy of the
// fixture in `dir`: its texts translate to themselves. Null when it fails.
CModuleRow* pairWithFixture(CTranslateDlg& dlg, translate::testing::ScriptedDialogs& dialogs, const fs::path& dir)
{
    const std::string library = (dir / "TextsENG.res").string();
    fs::copy_file(MOX_TEXTS_RES, library);
    CModuleRow* module = dlg.Modules().at(0);
    *module = CModuleRow(MOX_TEXTS_RES, module->Handle());
    if (!dlg.LeftTree().Select(dlg.LeftTree().Root()))
        return nullptr;
    dialogs.files = {library};
    dlg.OnCommand(ID_PAIR);
    return module->IsPaired() ? module : nullptr;
}

TEST(Glossa60Entry, TakesAnArrayOfHandlesOrNothingAndRefusesOtherTypes)
{
    void* library = dlopen((kBin + "/Glossa60.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<DiravodarFn>(dlsym(library, "Diravodar"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(com::Variant(std::string("Figura60.so")), 0, com::Variant()), 0);
    EXPECT_EQ(entry(com::Variant(std::int32_t(5)), 0, com::Variant()), 0);
    // Without a display the dialog is built and closed at once.
    EXPECT_EQ(entry(com::Variant(), 0, com::Variant()), 1);
    EXPECT_EQ(entry(com::Variant(std::vector<std::int32_t>{0, modules::ownModuleHandle()}), 0, com::Variant()), 1);
    dlclose(library);
}

TEST_F(TranslateDialog, ShowsTheNonZeroHandlesInArrayOrder)
{
    void* figura = dlopen((kBin + "/Figura60.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(figura, nullptr);
    const std::string figuraPath = fs::canonical(kBin + "/Figura60.so").string();
    const std::int32_t own = modules::ownModuleHandle();
    CTranslateDlg dlg({0, modules::moduleHandleOfPath(figuraPath), 0, 12345, own});
    ASSERT_TRUE(dlg.LeftTree().IsValid());
    ASSERT_EQ(topLevelCount(dlg.LeftTree()), 3);
    EXPECT_EQ(dlg.Modules()[0]->Path(), figuraPath);
    EXPECT_EQ(dlg.Modules()[1]->Path(), "error filename");
    EXPECT_EQ(dlg.Modules()[2]->Path(), modules::modulePathOfHandle(own));
    EXPECT_EQ(dlg.windowTitle(), "Glossa60 V1.0");
    EXPECT_TRUE(dlg.HasTypeIcons()) << "bitmap 1002 of the tool's resources";
    dlclose(figura);

    CTranslateDlg empty({});
    EXPECT_EQ(topLevelCount(empty.LeftTree()), 0);
    EXPECT_FALSE(enabled(empty, ID_WRITE_ALL));
}

TEST_F(TranslateDialog, PairsThroughTheMenuShowsTextsAndTakesEdits)
{
    mox::testing::ScopedTempDir dir("glossa-dialog");
    translate::testing::ScriptedDialogs dialogs;
    const std::string library = (dir.path() / "TextsENG.res").string();
    fs::copy_file(MOX_TEXTS_RES, library);
    // The fixture is both module and library: its texts translate to themselves.
    void* self = dlopen(nullptr, RTLD_NOW);
    CTranslateDlg dlg({modules::ownModuleHandle()});
    dlclose(self);
    CModuleRow* module = dlg.Modules().at(0);
    // Point the row at the fixture, which carries version information of its own.
    *module = CModuleRow(MOX_TEXTS_RES, module->Handle());
    ASSERT_TRUE(dlg.LeftTree().Select(dlg.LeftTree().Root()));
    EXPECT_FALSE(enabled(dlg, ID_WRITE_MODULE));
    EXPECT_FALSE(enabled(dlg, ID_WRITE_OTHER));
    EXPECT_FALSE(enabled(dlg, ID_RELEASE));

    dialogs.files = {library};
    dlg.OnCommand(ID_PAIR);
    ASSERT_EQ(module->LibraryPath(), library) << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
    EXPECT_TRUE(enabled(dlg, ID_WRITE_MODULE));
    EXPECT_TRUE(enabled(dlg, ID_RELEASE));
    EXPECT_TRUE(enabled(dlg, ID_WRITE_ALL));
    EXPECT_FALSE(enabled(dlg, ID_PREVIEW));

    CDialogRow* dialogRow = nullptr;
    for (auto& type : module->types)
        for (auto& r : type->resources)
            if (r->ItemType() == kDialogRowType && r->Id() == res::ResId(102))
                dialogRow = static_cast<CDialogRow*>(r.get());
    ASSERT_NE(dialogRow, nullptr);
    ASSERT_TRUE(dlg.SelectRow(dialogRow));
    EXPECT_TRUE(enabled(dlg, ID_PREVIEW));
    const auto texts = dlg.ShownTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(topLevelCount(dlg.RightTree()), 4);
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"Neuer Dialog", "Neuer Dialog"}));
    EXPECT_EQ(texts[1].second, "Abbrechen");
    // The right tree's in-place edit opens on a selected text row.
    ASSERT_TRUE(dlg.RightTree().Select(dlg.RightTree().Root()));
    EXPECT_TRUE(dlg.RightTree().InplaceEditItem());
    // A committed edit reaches the row's translation table; an empty one keeps it.
    ASSERT_TRUE(dlg.EditTranslation(1, "Cancel"));
    ASSERT_TRUE(dlg.EditTranslation(1, ""));
    EXPECT_EQ(dlg.ShownTexts()[1].second, "Cancel");
    TextRef ref;
    ASSERT_TRUE(dialogRow->Texts()->TemplateText(1, ref));
    EXPECT_EQ(dialogRow->Texts()->Entry(ref.key, ref.kind)->Wide(), u"Cancel");
    dlg.OnCommand(ID_PREVIEW); // builds the translated dialog (shown only with a display)

    dlg.OnCommand(ID_RELEASE);
    EXPECT_FALSE(module->IsPaired());
    EXPECT_EQ(topLevelCount(dlg.RightTree()), 0);
    EXPECT_EQ(dlg.LeftTree().FirstChild(dlg.LeftTree().Root()), 0u);
    EXPECT_FALSE(enabled(dlg, ID_WRITE_MODULE));
}

// The right tree's texts of a dialog stay while the left tree repaints that
// dialog's row (which reads its caption), while the dialog is previewed and
// after it was written.
TEST_F(TranslateDialog, ADialogsTextsStayShownThroughRepaintsPreviewAndWriting)
{
    mox::testing::ScopedTempDir dir("glossa-shown");
    translate::testing::ScriptedDialogs dialogs;
    CTranslateDlg dlg({modules::ownModuleHandle()});
    CModuleRow* module = pairWithFixture(dlg, dialogs, dir.path());
    ASSERT_NE(module, nullptr);
    CResNode* dialogRow = resourceRow(*module, kDialogRowType, 102);
    ASSERT_NE(dialogRow, nullptr);
    // Every type row open, so that the dialog's row is drawn.
    CTreeHost& left = dlg.LeftTree();
    for (unsigned type = left.FirstChild(left.Root()); type; type = left.NextSameParent(type))
        left.ShowItem(type, 5);
    dlg.show();
    const std::pair<std::string, std::string> caption{"Neuer Dialog", "Neuer Dialog"};
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the left tree painted the dialog's row", [&] { left.Widget()->grab(); }},
        {"the preview", [&] { dlg.OnCommand(ID_PREVIEW); }},
        {"writing", [&] { dlg.OnCommand(ID_WRITE_MODULE); }},
    };
    for (const auto& [what, action] : cases) {
        // Selected afresh: the right tree fills with the dialog's texts.
        ASSERT_TRUE(dlg.SelectRow(module));
        ASSERT_TRUE(dlg.SelectRow(dialogRow));
        ASSERT_EQ(dlg.ShownTexts().at(0), caption);
        action();
        EXPECT_EQ(dlg.ShownTexts().at(0), caption) << "after " << what;
        EXPECT_EQ(dlg.ShownTexts().at(1).first, "Abbrechen") << "after " << what;
    }
}

// Selects a resource row and translates its text `from` to `to`.
void translateText(CTranslateDlg& dlg, CResNode* row, const std::string& from, const std::string& to)
{
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(dlg.SelectRow(row));
    const auto texts = dlg.ShownTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i].first == from) {
            ASSERT_TRUE(dlg.EditTranslation(int(i), to));
            return;
        }
    FAIL() << "no text " << from;
}

std::string menuTitle(const QMenuBar* menu, int index)
{
    const auto actions = menu->actions();
    return index < actions.size() ? actions[index]->text().toStdString() : std::string();
}

// The tool's two dialogs come from templates 1000 and 1005 of its resources.
// A copy of the tool is handed to the tool as a module: it pairs with a copy
// of the German library, its captions, OK button and menu are translated and
// written, and the tool is built again for each language setting.
TEST_F(TranslateDialog, TheToolTranslatesItsOwnDialogsAndIsRebuiltInTheLanguage)
{
    mox::testing::ScopedTempDir dir("glossa-own");
    translate::testing::ScriptedDialogs dialogs;
    const std::string tool = (dir.path() / "Glossa60.so").string();
    const std::string german = (dir.path() / "Glossa60DEU.res").string();
    const std::string english = (dir.path() / "Glossa60ENG.res").string();
    fs::copy_file(kBin + "/Glossa60.so", tool);
    fs::copy_file(kBin + "/Glossa60DEU.res", german);
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "DEU"));
    void* loaded = dlopen(tool.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    {
        auto resources = std::make_shared<CToolResources>(tool);
        EXPECT_EQ(resources->LibraryPath(), german);
        CTranslateDlg dlg({modules::moduleHandleOfPath(tool)}, nullptr, resources);
        ASSERT_TRUE(dlg.IsCreated());
        // The template's controls: the bar (static 1003) between the hosted trees 1000 and 1004.
        ui::TemplateDialog* page = dlg.Page();
        EXPECT_EQ(page->control(IDC_LEFT_TREE), dlg.LeftTree().Widget());
        EXPECT_EQ(page->control(IDC_RIGHT_TREE), dlg.RightTree().Widget());
        EXPECT_EQ(page->control(IDC_SPLITTER), static_cast<QWidget*>(dlg.Splitter()));
        EXPECT_TRUE(page->problems().empty());
        EXPECT_EQ(dlg.Splitter()->x(), page->units().toPixelsX(142));
        EXPECT_EQ(dlg.Splitter()->width(), page->units().toPixelsX(8));
        EXPECT_EQ(page->width(), page->units().toPixelsX(347));
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);

        // The tool's own library is a module like any other: the German library
        // is in use, so the tool works on a copy, the English library.
        CModuleRow* module = dlg.Modules().at(0);
        ASSERT_TRUE(dlg.LeftTree().Select(dlg.LeftTree().Root()));
        dialogs.files = {german, english};
        dlg.OnCommand(ID_PAIR);
        ASSERT_EQ(module->LibraryPath(), english);
        translateText(dlg, resourceRow(*module, kDialogRowType, IDD_TRANSLATE), "Glossa60 V1.0",
                      "Glossa60 V1.0 - translation");
        translateText(dlg, resourceRow(*module, kDialogRowType, IDD_WRITE), "Resource DLL('s) schreiben ...",
                      "Writing resource libraries ...");
        translateText(dlg, resourceRow(*module, kDialogRowType, IDD_WRITE), "OK", "Close");
        translateText(dlg, resourceRow(*module, kMenuRowType, IDR_TRANSLATE_MENU), "Datei", "File");
        translateText(dlg, resourceRow(*module, kMenuRowType, IDR_TRANSLATE_MENU), "Ende", "Exit");
        translateText(dlg, resourceRow(*module, kStringBlockRowType, IDS_LIBRARY_IN_USE / 16 + 1),
                      "Diese Resourcedatei ist bereits in Gebrauch und sollte daher nicht überschrieben werden. Soll "
                      "mit einer Kopie gearbeitet werden?",
                      "This library is in use. Work on a copy?");
        ASSERT_TRUE(dlg.SelectRow(module));
        dlg.OnCommand(ID_WRITE_MODULE);
    }
    dlclose(loaded);

    struct Case {
        const char* language;
        std::string library, caption, file, end, writeCaption, ok, inUse;
    };
    const std::string inUseGerman = "Diese Resourcedatei ist bereits in Gebrauch und sollte daher nicht "
                                    "überschrieben werden. Soll mit einer Kopie gearbeitet werden?";
    const Case cases[] = {
        {"ENG", english, "Glossa60 V1.0 - translation", "File", "Exit", "Writing resource libraries ...", "Close",
         "This library is in use. Work on a copy?"},
        {"DEU", german, "Glossa60 V1.0", "Datei", "Ende", "Resource DLL('s) schreiben ...", "OK", inUseGerman},
        // No library for the language: the tool's own resources.
        {"FRA", "", "Glossa60 V1.0", "Datei", "Ende", "Resource DLL('s) schreiben ...", "OK", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", c.language));
        auto resources = std::make_shared<CToolResources>(tool);
        EXPECT_EQ(resources->LibraryPath(), c.library);
        CTranslateDlg dlg({}, nullptr, resources);
        ASSERT_TRUE(dlg.IsCreated());
        EXPECT_EQ(dlg.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(menuTitle(dlg.Menu(), 0), c.file);
        QAction* end = ui::findCommand(dlg.Menu(), ID_END);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->text().toStdString(), c.end);
        EXPECT_EQ(end->statusTip().toStdString(), "zurück zur Applikation");
        CWriteDlg write(&dlg, resources.get());
        ASSERT_NE(write.Dialog(), nullptr);
        EXPECT_EQ(write.Dialog()->windowTitle().toStdString(), c.writeCaption);
        EXPECT_EQ(write.Dialog()->controlText(1), c.ok);
        if (c.library.empty())
            continue;
        // Pairing the tool with the library it runs on asks in the language too.
        void* again = dlopen(tool.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(again, nullptr);
        {
            CTranslateDlg self({modules::moduleHandleOfPath(tool)}, nullptr, resources);
            ASSERT_TRUE(self.LeftTree().Select(self.LeftTree().Root()));
            dialogs.shown.clear();
            dialogs.files = {c.library};
            dialogs.answers = {ui::IDCANCEL};
            self.OnCommand(ID_PAIR);
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, c.inUse);
        }
        dlclose(again);
    }
}

// A language library whose template is damaged or missing (one made for an
// older tool) still opens the tool: the template comes from the tool itself.
TEST_F(TranslateDialog, ADamagedOrMissingTemplateOfTheLibraryGivesWayToTheToolsOwn)
{
    mox::testing::ScopedTempDir dir("glossa-damaged");
    const std::string tool = (dir.path() / "Glossa60.so").string();
    const std::string german = (dir.path() / "Glossa60DEU.res").string();
    fs::copy_file(kBin + "/Glossa60.so", tool);
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "DEU"));
    res::ResourceFile original;
    ASSERT_TRUE(original.load(kBin + "/Glossa60DEU.res"));
    const res::ResourceEntry* main = original.find(res::ResId(5), res::ResId(IDD_TRANSLATE));
    ASSERT_NE(main, nullptr);
    const std::vector<std::uint8_t> cut(main->data.begin(), main->data.begin() + 30);
    const std::pair<const char*, std::function<void(res::ResourceFile&)>> cases[] = {
        {"cut off", [&](res::ResourceFile& f) { f.setData(res::ResId(5), res::ResId(IDD_TRANSLATE), 0x0407, cut); }},
        {"missing", [](res::ResourceFile& f) { f.remove(res::ResId(5), res::ResId(IDD_TRANSLATE), 0x0407); }},
    };
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        res::ResourceFile library = original;
        damage(library);
        ASSERT_TRUE(library.save(german));
        auto resources = std::make_shared<CToolResources>(tool);
        ASSERT_EQ(resources->LibraryPath(), german);
        CTranslateDlg dlg({}, nullptr, resources);
        ASSERT_TRUE(dlg.IsCreated());
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Glossa60 V1.0");
        EXPECT_EQ(dlg.Page()->control(IDC_LEFT_TREE), dlg.LeftTree().Widget());
    }
}

void pressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST_F(TranslateDialog, EscapeAsksBeforeUnwrittenTranslationsAreLost)
{
    translate::testing::ScriptedDialogs dialogs;
    {
        // Nothing translated: Escape closes at once.
        CTranslateDlg dlg({});
        dlg.show();
        pressEscape(&dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_TRUE(dialogs.shown.empty());
    }
    mox::testing::ScopedTempDir dir("glossa-escape");
    CTranslateDlg dlg({modules::ownModuleHandle()});
    CModuleRow* module = pairWithFixture(dlg, dialogs, dir.path());
    ASSERT_NE(module, nullptr);
    CResNode* dialogRow = resourceRow(*module, kDialogRowType, 102);
    ASSERT_NE(dialogRow, nullptr);
    ASSERT_TRUE(dlg.SelectRow(dialogRow));
    ASSERT_TRUE(dlg.EditTranslation(1, "Cancel"));
    dlg.show();
    dialogs.shown.clear();

    // "Nein": the tool stays open with the translation.
    dialogs.answers = {ui::IDNO};
    pressEscape(&dlg);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].type, unsigned(ui::MB_YESNO | ui::MB_ICONQUESTION));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.ShownTexts()[1].second, "Cancel");
    // "Ende" asks too.
    dialogs.answers = {ui::IDNO};
    dlg.OnCommand(ID_END);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(dlg.isVisible());
    // "Ja": closed.
    dialogs.answers = {ui::IDYES};
    pressEscape(&dlg);
    EXPECT_EQ(dialogs.shown.size(), 3u);
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace
