// Menus and dialogs attached to a language library show its texts, and the
// other library's texts after a language change.

#include "base/NlsWindowTexts.h"
#include "base/Nls.h"
#include "base/NlsThrow.h"
#include "base/ui/NlsImages.h"
#include "base/ui/NlsWindowTransfer.h"

#include "platform/resources/ResourceFile.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowText.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

using namespace Quorin;

// Lets a test make the next allocation of its thread fail, to reach the
// records' out-of-memory sites.
namespace {
// Kept per thread, so an allocation on another thread cannot use up the failure meant for the
// test.
thread_local bool failNextAllocation = false;
}

// Replaces the allocation function of the whole test program. The flag is cleared before the
// throw, so exactly one allocation fails and the code that handles the exception can allocate
// again.
void* operator new(std::size_t size)
{
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a lack of memory, so a request for no bytes
    // asks for one.
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete have to hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string kBase = std::string(MOX_NLS_UI_LIBRARY_DIR) + "/NlsWindows";

// Builds the live dialog from the English library, so German texts seen in it later must have come
// from the language support. Gives null when the resource is not found, which callers check before
// using the dialog.
std::unique_ptr<mox::ui::TemplateDialog> englishDialog()
{
    mox::res::ResourceFile file;
    EXPECT_TRUE(file.load(kBase + "ENG.res"));
    const mox::res::ResourceEntry* e = file.find(mox::res::ResType::Dialog, mox::res::ResId(std::uint16_t(101)));
    EXPECT_NE(e, nullptr);
    return e ? mox::ui::buildDialog(e->data) : nullptr;
}

// Flattens the bar one level deep: each top title is followed by the entries of its menu, with "-"
// for a separator. A File menu with Open, a separator and Exit thus gives four strings.
std::vector<std::string> menuTexts(QMenuBar* bar)
{
    std::vector<std::string> out;
    for (QAction* top : bar->actions()) {
        out.push_back(top->text().toStdString());
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    }
    return out;
}

// Each test gets its own manager instance, released in TearDown. Members are initialised in the
// order of declaration, so the scoped registry is in place before vCNls::Instance runs; keep
// registry ahead of nls.
class NlsWindowTexts : public ::testing::Test {
protected:
    void SetUp() override { installQtWindowTransfer(); }
    void TearDown() override { vCNls::releaseInstance(); }

    mox::testing::ScopedRegistry registry;
    vCNls* nls = vCNls::Instance(false);
    HINSTANCE none = nullptr;
};

TEST_F(NlsWindowTexts, AttachedMenuAndDialogFollowTheLanguage)
{
    vCNlsText* texts = nls->addResource(kBase, none);
    QMainWindow main;
    main.menuBar()->addMenu("alt");
    // Attaching a menu only records it. The old entry stays until the dialog attached further down
    // causes the load that fills both.
    nls->attachMenu(texts, &main, 100);
    EXPECT_EQ(menuTexts(main.menuBar()), std::vector<std::string>{"alt"}) << "applied at the next load only";

    auto dialog = englishDialog();
    ASSERT_TRUE(dialog);
    // Control 203 has no text in the template, so a text set by hand shows whether the transfer
    // leaves such a control alone.
    mox::ui::setWindowText(dialog->control(203), "bleibt");
    // Attaching a dialog loads the library in image mode: both get the German texts at once.
    nls->attachDialog(texts, dialog.get(), 101, true);
    EXPECT_EQ(mox::ui::windowText(dialog.get()), "Einstellungen");
    EXPECT_EQ(dialog->controlText(202), "Wert:");
    EXPECT_EQ(dialog->controlText(2), "Abbrechen");
    EXPECT_EQ(dialog->controlText(203), "bleibt") << "an empty template text leaves the live one";
    EXPECT_EQ(menuTexts(main.menuBar()), (std::vector<std::string>{"&Datei", "Ö&ffnen", "-", "&Beenden"}));

    nls->changeLanguage("ENG");
    EXPECT_EQ(mox::ui::windowText(dialog.get()), "Settings");
    EXPECT_EQ(dialog->controlText(202), "Value:");
    EXPECT_EQ(menuTexts(main.menuBar()), (std::vector<std::string>{"&File", "&Open", "-", "E&xit"}));

    // Detached windows keep what they show; a detached menu is emptied.
    nls->detachMenu(&main);
    EXPECT_TRUE(menuTexts(main.menuBar()).empty());
    try {
        // A second detach of the same window finds no record and throws, whereas detachDialog
        // below reports the same situation by returning false.
        nls->detachMenu(&main);
        ADD_FAILURE() << "a detached menu is not attached any more";
    } catch (const vCNlsException::ItemNotAttached& e) {
        EXPECT_EQ(e.getErrorCode(), 1);
        EXPECT_EQ(e.getErrorText(), "hwndMainWindow not found");
        EXPECT_EQ(e.getMethod(), "vCNls::detachMenu 1");
    }
    EXPECT_TRUE(nls->detachDialog(texts, dialog.get()));
    EXPECT_FALSE(nls->detachDialog(texts, dialog.get()));
    // Neither window is attached any more, so this change must reach neither: the dialog stays
    // English and the menu stays empty.
    nls->changeLanguage("DEU");
    EXPECT_EQ(mox::ui::windowText(dialog.get()), "Settings");
    EXPECT_TRUE(menuTexts(main.menuBar()).empty());
}

TEST_F(NlsWindowTexts, DialogsInParallelModeTakeTextsOnlyWhereTheTreesAgree)
{
    vCNlsText* texts = nls->addResource(kBase, none);
    auto dialog = englishDialog();
    ASSERT_TRUE(dialog);
    // With false as the last argument, controls are paired by walking both trees instead of by id.
    // The live dialog was built from the English template of the same number, and its texts still
    // turn German.
    nls->attachDialog(texts, dialog.get(), 101, false);
    EXPECT_EQ(mox::ui::windowText(dialog.get()), "Einstellungen");
    EXPECT_EQ(dialog->controlText(201), "Name:");
    EXPECT_EQ(dialog->controlText(202), "Wert:");
}

TEST_F(NlsWindowTexts, NullWindowsAreRefused)
{
    vCNlsText* texts = nls->addResource(kBase, none);
    try {
        // The window is checked when it is attached, not at a later load. The method name in the
        // exception is that of vCNlsResource, to which the manager passes the call.
        nls->attachMenu(texts, nullptr, 100);
        ADD_FAILURE() << "no exception";
    } catch (const vCNlsException::InvalidParameter& e) {
        EXPECT_EQ(e.getErrorCode(), 1);
        EXPECT_EQ(e.getMethod(), "vCNlsResource::attachMenu 1");
    }
    try {
        nls->attachDialog(texts, nullptr, 101, true);
        ADD_FAILURE() << "no exception";
    } catch (const vCNlsException::InvalidParameter& e) {
        EXPECT_EQ(e.getMethod(), "vCNlsResource::attachDialog 1");
    }
}

TEST_F(NlsWindowTexts, DetachMenuAsksEveryLibraryInListOrder)
{
    nls->addResource(kBase, none);
    // The menu is recorded with a library that has no file, which is enough for detachMenu. The
    // search must go on past the first library, which does not know the window.
    vCNlsText* second = nls->addResource(kBase + "Absent", none);
    QMainWindow main;
    nls->attachMenu(second, &main, 100);
    nls->detachMenu(&main); // found in the second library
    EXPECT_THROW(nls->detachMenu(&main), vCNlsException::ItemNotAttached);
}

TEST(NlsWindowTextRecords, RecordsThatCannotBeAllocatedAreReportedByName)
{
    QMainWindow window;
    // The records are used directly, without a manager, so that the first allocation inside each
    // attach call is the one for the record.
    vCNlsWindowTexts texts;
    const struct {
        const char* text;
        const char* tag;
        // The function objects are built with the table, before the flag is set, so their own
        // storage cannot take the planned failure.
        std::function<void()> attach;
    } cases[] = {
        {"MenuSpec", "vCNlsResource::attachMenu 2", [&] { texts.attachMenu(&window, 100); }},
        {"DialogSpec", "vCNlsResource::attachDialog 2", [&] { texts.attachDialog(&window, 101, true); }},
    };
    for (const auto& c : cases) {
        try {
            failNextAllocation = true;
            c.attach();
            ADD_FAILURE() << c.text << ": no exception";
        } catch (const vCNlsException::MemoryException& e) {
            EXPECT_EQ(e.getErrorCode(), 2);
            EXPECT_EQ(e.getErrorText(), c.text);
            EXPECT_EQ(e.getMethod(), c.tag);
        }
        // Clears the flag in case no allocation used it up, so that nothing after this step fails
        // by accident.
        failNextAllocation = false;
    }
    // A failed attach must not leave a partly added record behind.
    EXPECT_TRUE(texts.menus().empty());
    EXPECT_TRUE(texts.dialogs().empty());
}

// Bitmaps, cursors and icons come from the loaded library, else from the
// default module; a missing one is an exception with its site, never a crash.
TEST_F(NlsWindowTexts, ImagesComeFromTheLibraryOrTheDefaultModule)
{
    vCNlsText* texts = nls->addResource(kBase, none);
    nls->getModuleHandle(texts); // loads the German library
    vCNlsResource* library = texts->getResource();
    ASSERT_TRUE(library->isLoaded());

    const mox::ui::Bitmap bitmap = toBitmap(library->loadBitmap(50));
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.width(), 8);
    EXPECT_EQ(bitmap.height(), 4);
    // Two opposite corners with different colours would reveal a picture that is upside down or
    // mirrored.
    EXPECT_EQ(bitmap.pixel(0, 0), mox::ui::rgb(0, 0, 255));
    EXPECT_EQ(bitmap.pixel(7, 3), mox::ui::rgb(255, 255, 0));

    const QIcon icon = toIcon(library->loadNlsIcon(51));
    ASSERT_FALSE(icon.isNull());
    const QImage iconImage = icon.pixmap(32, 32).toImage();
    EXPECT_EQ(iconImage.pixelColor(16, 16), QColor(200, 0, 0));
    EXPECT_EQ(iconImage.pixelColor(2, 2).alpha(), 0) << "the mask leaves the ground transparent";

    const QCursor cursor = toCursor(library->loadCursor(52));
    // toCursor reads the hot spot from two little-endian pairs in the directory: low byte 16 and
    // high byte 0 give 16 | 0 << 8 = 16.
    EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16));
    EXPECT_FALSE(cursor.pixmap().isNull());

    struct Case {
        const char* what;
        std::function<void()> load;
        const char* text;
        const char* tag;
    };
    // Runs one load and checks the error code, the name of the failed call and the site; a load
    // that returns normally counts as a failure too.
    auto expectSite = [](const Case& c) {
        try {
            c.load();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const vCNlsException::OperatingSystemException& e) {
            EXPECT_EQ(e.getErrorCode(), vCNlsResource::ErrorResourceNameNotFound) << c.what;
            EXPECT_EQ(e.getErrorText(), c.text) << c.what;
            EXPECT_EQ(e.getMethod(), c.tag) << c.what;
        }
    };
    // The English library lacks them: no fallback per image.
    nls->changeLanguage("ENG");
    // The resource object is the same as before the change but now holds the English library. As
    // one is loaded, the sites below end in 1, and the default module is not asked.
    ASSERT_TRUE(library->isLoaded());
    for (const Case& c :
         {Case{"bitmap", [&] { library->loadBitmap(50); }, "::LoadBitmap", "vCNlsResource::loadBitmap 1"},
          Case{"cursor", [&] { library->loadCursor(52); }, "::LoadCursor", "vCNlsResource::loadCursor 1"},
          Case{"icon", [&] { library->loadNlsIcon(51); }, "::LoadIcon", "vCNlsResource::loadNlsIcon 1"},
          Case{"an icon id naming a bitmap", [&] { library->loadNlsIcon(50); }, "::LoadIcon",
               "vCNlsResource::loadNlsIcon 1"}})
        expectSite(c);

    // Without a library the default module serves, here one that has none of them.
    // (The default module is module-wide: it must outlive the test.)
    static const mox::res::ResourceFile builtIn;
    HINSTANCE module = &builtIn;
    vCNlsText* absent = nls->addResource(kBase + "Absent", module);
    vCNlsResource* nothing = absent->getResource();
    // With no library loaded the request goes to the default module, and the site number changes
    // from 1 to 2.
    ASSERT_FALSE(nothing->isLoaded());
    for (const Case& c :
         {Case{"bitmap", [&] { nothing->loadBitmap(50); }, "::LoadBitmap", "vCNlsResource::loadBitmap 2"},
          Case{"cursor", [&] { nothing->loadCursor(52); }, "::LoadCursor", "vCNlsResource::loadCursor 2"},
          Case{"icon", [&] { nothing->loadNlsIcon(51); }, "::LoadIcon", "vCNlsResource::loadNlsIcon 2"}})
        expectSite(c);
}

} // namespace
