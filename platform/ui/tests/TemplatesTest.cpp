/*
 * Reads compiled Windows resources and checks that dialog, menu, accelerator, dialog-init and
 * bitmap data is parsed, written back to the same bytes and turned into working Qt widgets. The
 * fixture loads the compiled file and hands out one resource's bytes by type and id; a test parses
 * these and goes on to build a dialog, menu bar or bitmap from the result. Cut data must be
 * refused without a crash. The tests at the end need no resource file and cover unit conversion,
 * file filters, the replaceable dialog provider and changing texts in dialogs and menus that
 * already exist.
 */
#include "platform/resources/ResourceFile.h"
#include "platform/ui/AcceleratorTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogInit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace mox::ui;

namespace {

// The numbers by which the resource file keys its types; the fixture looks them up together with
// the resource's id.
constexpr int kBitmap = 2, kDialog = 5, kMenu = 4, kAccelerator = 9, kDialogInit = 240;

// tests/data/templates.rc, compiled by the resource compiler at build time.
class Templates : public ::testing::Test {
protected:
    // Returns a copy of the bytes. A missing resource fails the test and gives an empty vector, so
    // the parser gets an empty input instead of a null entry being followed.
    static std::vector<std::uint8_t> resource(int type, int id)
    {
        // A static local: the file is loaded at the first call and then shared by all tests in the
        // process. A failed load is therefore reported only in the test that came first.
        static const mox::res::ResourceFile file = [] {
            mox::res::ResourceFile f;
            mox::res::ResourceError error;
            EXPECT_TRUE(f.load(MOX_UI_TEMPLATES_RES, &error));
            return f;
        }();
        const auto* entry = file.find(mox::res::ResId(std::uint16_t(type)), mox::res::ResId(std::uint16_t(id)));
        EXPECT_TRUE(entry) << "resource " << type << "/" << id;
        return entry ? entry->data : std::vector<std::uint8_t>{};
    }
};

TEST_F(Templates, ParsesDialogExWithFontHostedControlAndCreationData)
{
    std::string error;
    auto t = parseDialogTemplate(resource(kDialog, 1), &error);
    // The template is optional, so this has to be an ASSERT: the lines below dereference it.
    ASSERT_TRUE(t) << error;
    EXPECT_TRUE(t->extended);
    EXPECT_EQ(t->caption, "Einstellungen");
    EXPECT_EQ(t->style, 0x80C80048u);
    EXPECT_EQ((std::array{t->cx, t->cy}), (std::array{200, 120}));
    EXPECT_TRUE(t->hasFont);
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->weight, 400);
    EXPECT_EQ(t->charset, 1);
    EXPECT_EQ(t->fontFace, "MS Shell Dlg");
    ASSERT_EQ(t->items.size(), 11u);
    const DialogItem& ok = t->items[0];
    EXPECT_EQ(ok.className(), "Button");
    EXPECT_EQ(ok.id, 1u);
    EXPECT_EQ(ok.text.text, "OK");
    // The mask leaves the button kind; the other style bits do not matter for this comparison.
    EXPECT_EQ(ok.style & BS_TYPEMASK, unsigned(BS_DEFPUSHBUTTON));
    EXPECT_EQ((std::array{ok.x, ok.y, ok.cx, ok.cy}), (std::array{140, 7, 50, 14}));
    // A class id in braces in place of a class name marks a hosted control, which a dialog can
    // only build with the help of a factory.
    EXPECT_EQ(t->items[2].className(), "{12345678-1234-1234-1234-123456789ABC}");
    // Creation data is kept as raw bytes, without its length, for the control to interpret.
    EXPECT_EQ(t->items[3].creationData, (std::vector<std::uint8_t>{1, 0, 2, 0}));
    EXPECT_EQ(t->items[3].text.text, "&Pfade merken");
    EXPECT_EQ(t->findItem(106)->className(), "ComboBox");
}

TEST_F(Templates, ParsesPlainDialogWithStaticId)
{
    auto t = parseDialogTemplate(resource(kDialog, 2));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->extended);
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    ASSERT_EQ(t->items.size(), 4u);
    // An id stored as 0xFFFF reads as -1 when taken as a signed 16-bit number, the usual id of
    // labels that nobody addresses.
    EXPECT_EQ(t->items[0].shortId(), -1);
    EXPECT_EQ(t->items[0].className(), "Static");
    EXPECT_EQ(t->items[1].className(), "Edit");
    EXPECT_EQ(t->items[2].className(), "ListBox");
}

TEST_F(Templates, WritingGivesTheResourceCompilersBytes)
{
    // One extended and one plain template of each kind. Comparing whole byte vectors also covers
    // the padding and the fields that no other test looks at.
    for (int id : {1, 2}) {
        auto bytes = resource(kDialog, id);
        auto t = parseDialogTemplate(bytes);
        ASSERT_TRUE(t);
        EXPECT_EQ(writeDialogTemplate(*t), bytes) << "dialog " << id;
    }
    for (int id : {3, 4}) {
        auto bytes = resource(kMenu, id);
        auto t = parseMenuTemplate(bytes);
        ASSERT_TRUE(t);
        EXPECT_EQ(writeMenuTemplate(*t), bytes) << "menu " << id;
    }
}

TEST_F(Templates, TruncatedTemplatesAreRefusedWithAMessage)
{
    for (auto [type, id] : {std::pair{kDialog, 1}, {kDialog, 2}, {kMenu, 3}, {kMenu, 4}}) {
        auto bytes = resource(type, id);
        // Every cut that loses a field fails; cutting only the final padding may
        // not, and a menu cut right after its header is an empty menu.
        const std::size_t emptyMenu = id == 3 ? 4 : id == 4 ? 8 : 0;
        // The loop stops while at least 5 bytes are still cut off, more than the final padding can
        // take up, so each cut loses real data.
        for (std::size_t n = 0; n + 4 < bytes.size(); ++n) {
            // Menu 3 has a header of 4 bytes and menu 4 one of 8. A cut right there cannot be told
            // from a menu without items, so it parses and is empty.
            if (type == kMenu && n == emptyMenu) {
                auto empty = parseMenuTemplate(bytes.data(), n);
                EXPECT_TRUE(empty && empty->items.empty());
                continue;
            }
            // Declared inside the loop, so the text checked below must come from this cut and not
            // from an earlier one.
            std::string error;
            bool parsed = type == kDialog ? bool(parseDialogTemplate(bytes.data(), n, &error))
                                          : bool(parseMenuTemplate(bytes.data(), n, &error));
            EXPECT_FALSE(parsed) << type << "/" << id << " cut at " << n;
            EXPECT_FALSE(error.empty());
        }
    }
    // A null pointer is refused even when a length comes with it.
    EXPECT_FALSE(parseDialogTemplate(nullptr, 10));
    const std::vector<std::uint8_t> badVersion{7, 0, 0, 0};
    // The data begins with the version word, and 7 is not a menu version that is known.
    EXPECT_FALSE(parseMenuTemplate(badVersion));
}

TEST_F(Templates, ParsesPlainMenu)
{
    auto t = parseMenuTemplate(resource(kMenu, 3));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->extended);
    ASSERT_EQ(t->items.size(), 2u);
    const MenuItem& file = t->items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.text, "&Datei");
    ASSERT_EQ(file.children.size(), 4u);
    // The text stays whole: the ampersand marks the mnemonic and the tab parts the shortcut text
    // from the label.
    EXPECT_EQ(file.children[0].text, "&Öffnen\tStrg+O");
    EXPECT_EQ(file.children[0].id, 200u);
    EXPECT_TRUE(file.children[1].isSeparator());
    EXPECT_TRUE(file.children[2].popup);
    EXPECT_EQ(file.children[2].children.at(0).id, 210u);
    EXPECT_TRUE(file.children[3].isDisabled());
    EXPECT_TRUE(t->items[1].isChecked());
    EXPECT_EQ(t->items[1].id, 202u);
}

TEST_F(Templates, ParsesExtendedMenu)
{
    auto t = parseMenuTemplate(resource(kMenu, 4));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->extended);
    ASSERT_EQ(t->items.size(), 2u);
    // In the extended format a popup can have an id of its own; plain menu 3 gives its popups
    // none.
    EXPECT_EQ(t->items[0].id, 300u);
    ASSERT_EQ(t->items[0].children.size(), 3u);
    EXPECT_TRUE(t->items[0].children[0].isChecked());
    EXPECT_TRUE(t->items[0].children[1].isSeparator());
    EXPECT_TRUE(t->items[0].children[2].isDisabled());
    EXPECT_EQ(t->items[1].text, "&Ende");
}

TEST_F(Templates, AcceleratorsTranslateKeysToCommands)
{
    auto bytes = resource(kAccelerator, 5);
    auto table = AcceleratorTable::parse(bytes.data(), bytes.size());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->entries().size(), 3u);
    // Writing the parsed table gives the resource's bytes again, so no flag or padding is lost.
    EXPECT_EQ(table->write(), bytes);
    struct Case {
        KeyInfo key;
        std::optional<int> command;
    };
    // The three flags at the end are Shift, Ctrl and Alt, and they have to match exactly: Ctrl+O
    // gives 200, O alone gives nothing, and neither does Ctrl+Shift+O.
    const Case cases[] = {
        {{'O', 1, 0, false, true, false}, 200},         {{'O', 1, 0, false, false, false}, std::nullopt},
        {{'O', 1, 0, true, true, false}, std::nullopt}, {{'Z', 1, 0, false, true, false}, 203},
        {{VK_F2, 1, 0, true, false, false}, 204},       {{VK_F2, 1, 0, false, false, false}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->translate(c.key), c.command) << c.key.vk;
    // The same entries as Qt key sequences: entry 0 is Ctrl+O, entry 2 is Shift+F2.
    EXPECT_EQ(AcceleratorTable::keySequence(table->entries()[0]), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(AcceleratorTable::keySequence(table->entries()[2]), QKeySequence(Qt::SHIFT | Qt::Key_F2));
}

TEST_F(Templates, BuildsDialogWithControlsByIdInDialogUnits)
{
    std::vector<std::string> hostedAsked;
    DialogBuildOptions options;
    std::vector<DialogInitEntry> hostedInit;
    // The builder cannot make a hosted control itself. It passes the class id, the template item
    // and the init records to this factory, which creates the widget as a child of the given
    // parent.
    options.hosted = [&](const std::string& clsid, const DialogItem& item, const std::vector<DialogInitEntry>& init,
                         QWidget* parent) -> QWidget* {
        hostedAsked.push_back(clsid + "#" + std::to_string(item.id));
        hostedInit = init;
        return new QLabel("hosted", parent);
    };
    std::string error;
    // The last argument is the dialog-init resource with the same id; it fills the combo box and
    // supplies the hosted control's data.
    auto dlg = buildDialog(resource(kDialog, 1), options, &error, resource(kDialogInit, 1));
    ASSERT_TRUE(dlg) << error;
    const DialogUnits& u = dlg->units();
    ASSERT_GT(u.baseX, 0);
    // Template sizes are in dialog units, which depend on the font, so the expected pixels are
    // computed with the dialog's own units and not written as numbers.
    EXPECT_EQ(dlg->width(), u.toPixelsX(200));
    EXPECT_EQ(dlg->height(), u.toPixelsY(120));
    EXPECT_EQ(dlg->windowTitle(), "Einstellungen");

    auto* ok = qobject_cast<QPushButton*>(dlg->control(IDOK));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isDefault());
    // Rounding is applied to position and size separately, as the expected rectangle does.
    EXPECT_EQ(ok->geometry(), QRect(u.toPixelsX(140), u.toPixelsY(7), u.toPixelsX(50), u.toPixelsY(14)));
    // The factory is asked once, and only for the control with a class id.
    EXPECT_EQ(hostedAsked, (std::vector<std::string>{"{12345678-1234-1234-1234-123456789ABC}#101"}));
    EXPECT_TRUE(qobject_cast<QLabel*>(dlg->control(101)));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg->control(102)));
    // The text comes back with its ampersand, as the template has it.
    EXPECT_EQ(dlg->controlText(102), "&Pfade merken");
    EXPECT_TRUE(dlg->setChecked(102, true));
    EXPECT_TRUE(dlg->isChecked(102));
    auto* combo = qobject_cast<QComboBox*>(dlg->control(106));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 2); // strings from the dialog-init data
    EXPECT_EQ(combo->itemText(1), "Zwölf");
    // The resource holds three records; two are the combo box's strings, and the factory gets only
    // the one for its own control.
    ASSERT_EQ(hostedInit.size(), 1u);
    EXPECT_EQ(hostedInit[0].message, OCC_LOADFROMSTREAM);
    EXPECT_EQ(hostedInit[0].data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(qobject_cast<QTabBar*>(dlg->control(107)));
    EXPECT_TRUE(qobject_cast<QProgressBar*>(dlg->control(108)));
    EXPECT_EQ(dlg->control(999), nullptr);
    // The unknown class got a placeholder and a report.
    ASSERT_NE(dlg->control(109), nullptr);
    // An unknown class does not make the build fail: the dialog appears, and the problem is listed
    // for the caller to read.
    ASSERT_EQ(dlg->problems().size(), 1u);
    // The resource compiler writes class names in capitals.
    EXPECT_NE(dlg->problems()[0].find("UNKNOWNTHING"), std::string::npos) << dlg->problems()[0];
}

// A sizing border lets the dialog grow from its template size, minimise and
// maximise boxes become the window's buttons; without the border it keeps its size.
TEST(TemplateDialogFrame, SizingBorderAndBoxesFollowTheStyle)
{
    struct Case {
        std::uint32_t style;
        bool resizable, minimise, maximise;
    };
    const Case cases[] = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, false, false, false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, true, false, false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        DialogTemplate t;
        t.style = c.style;
        t.cx = 200;
        t.cy = 100;
        TemplateDialog dialog(t);
        EXPECT_EQ(dialog.size(), QSize(dialog.units().toPixelsX(200), dialog.units().toPixelsY(100)));
        // A dialog of fixed size has equal minimum and maximum sizes, so a difference between them
        // means it can be resized.
        EXPECT_EQ(dialog.maximumSize() != dialog.minimumSize(), c.resizable);
        EXPECT_EQ(bool(dialog.windowFlags() & Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(bool(dialog.windowFlags() & Qt::WindowMaximizeButtonHint), c.maximise);
    }
}

TEST_F(Templates, RadioGroupsFollowTheGroupStyle)
{
    // Empty options leave out the hosted factory, and no init data is given.
    auto dlg = buildDialog(resource(kDialog, 1), {});
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->problems().size(), 2u); // no hosted factory: the control is reported too
    auto* left = qobject_cast<QRadioButton*>(dlg->control(103));
    auto* right = qobject_cast<QRadioButton*>(dlg->control(104));
    auto* top = qobject_cast<QRadioButton*>(dlg->control(105));
    ASSERT_TRUE(left && right && top);
    // Checked one after the other: right clears left because both are in one group, while top
    // begins a new group and must leave right alone.
    left->setChecked(true);
    right->setChecked(true);
    top->setChecked(true); // a group of its own
    EXPECT_FALSE(left->isChecked());
    EXPECT_TRUE(right->isChecked());
    EXPECT_TRUE(top->isChecked());
}

TEST_F(Templates, ButtonsEndTheDialogWithTheirIdUnlessHandled)
{
    auto dlg = buildDialog(resource(kDialog, 1), {});
    ASSERT_TRUE(dlg);
    std::vector<int> seen;
    // Returning true keeps the command with the host, and the dialog stays open; false lets the
    // button end it.
    dlg->onCommand = [&](int id, int) {
        seen.push_back(id);
        return id == IDOK; // the host keeps OK for itself
    };
    dlg->open();
    qobject_cast<QPushButton*>(dlg->control(IDOK))->click();
    EXPECT_TRUE(dlg->isVisible());
    qobject_cast<QPushButton*>(dlg->control(IDCANCEL))->click();
    // Cancel was not kept, so the dialog closes and its result is the id of the button.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IDCANCEL);
    // The callback hears of both buttons, including the one that closes the dialog.
    EXPECT_EQ(seen, (std::vector<int>{IDOK, IDCANCEL}));

    auto escaped = buildDialog(resource(kDialog, 1), {});
    escaped->open();
    // Escape works like Cancel even with no callback set.
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_EQ(escaped->result(), IDCANCEL);
}

TEST_F(Templates, PlainDialogControlsAndTexts)
{
    auto dlg = buildDialog(resource(kDialog, 2), {});
    ASSERT_TRUE(dlg);
    auto* label = qobject_cast<QLabel*>(dlg->control(-1));
    ASSERT_TRUE(label);
    // The label shows the text without the mnemonic mark, while controlText below still gives the
    // template's text with it.
    EXPECT_EQ(label->text(), "Name:");
    EXPECT_EQ(dlg->controlText(-1), "&Name:");
    EXPECT_TRUE(dlg->setControlText(103, "Wert"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->control(103))->text(), "Wert");
    EXPECT_TRUE(qobject_cast<QListWidget*>(dlg->control(110)));
    // The dialog is not shown yet, so isVisible would be false for every child; isHidden tells
    // whether this control itself was hidden.
    EXPECT_TRUE(dlg->control(111)->isHidden()); // no WS_VISIBLE
    EXPECT_FALSE(dlg->control(111)->isEnabled()); // WS_DISABLED
    // An id that no control has gives false and changes nothing.
    EXPECT_FALSE(dlg->setControlText(5000, "x"));
}

TEST_F(Templates, MenuBarAndPopupsCarryCommandIds)
{
    auto t = parseMenuTemplate(resource(kMenu, 3));
    ASSERT_TRUE(t);
    // The bar has no parent here, so the test has to own and delete it.
    std::unique_ptr<QMenuBar> bar(buildMenuBar(*t));
    ASSERT_EQ(bar->actions().size(), 2);
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_TRUE(file);
    EXPECT_EQ(bar->actions()[0]->text(), "&Datei");
    const auto actions = file->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(commandId(actions[0]), 200);
    EXPECT_EQ(actions[0]->text(), "&Öffnen\tStrg+O");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_TRUE(bar->actions()[1]->isChecked());
    // The command sits in a submenu of the first popup, so the search has to go down through
    // nested menus.
    QAction* nested = findCommand(bar.get(), 210);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->text(), "Eins");
    EXPECT_EQ(findCommand(bar.get(), 4711), nullptr);

    std::unique_ptr<QMenu> popup(buildPopupMenu(t->items[0].children));
    EXPECT_EQ(popup->actions().size(), 4);
    // Filling replaces what was there: the popup goes from 4 actions to 1, not to 5.
    fillMenu(popup.get(), t->items[0].children[2].children);
    EXPECT_EQ(popup->actions().size(), 1);
}

TEST_F(Templates, DialogInitDataRoundTripsAndRefusesTruncation)
{
    auto bytes = resource(kDialogInit, 1);
    auto entries = parseDialogInit(bytes);
    ASSERT_TRUE(entries);
    // Two strings for combo box 106 and one record that is not a string.
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].controlId, 106);
    EXPECT_EQ((*entries)[0].text(), "Eins");
    EXPECT_TRUE((*entries)[1].isString());
    EXPECT_FALSE((*entries)[2].isString());
    // The resource compiler pads the data; what we write is the records and the end mark.
    auto written = writeDialogInit(*entries);
    // The length has to be checked first, as std::equal below reads as many bytes from the
    // resource as were written.
    ASSERT_LE(written.size(), bytes.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), bytes.begin()));
    std::string error;
    // 11 bytes end inside the records, before the end mark; the parser must report this and not
    // return what it has read so far.
    EXPECT_FALSE(parseDialogInit(bytes.data(), 11, &error));
    EXPECT_FALSE(error.empty());
    // Bytes that are not UTF-8 are Windows-1252 text.
    DialogInitEntry legacy{106, CB_ADDSTRING_16, {'M', 0xE4, 'r', 0x80, 0}};
    // 0xE4 followed by a plain r is not valid UTF-8, so the bytes are read as Windows-1252, where
    // 0xE4 is ä and 0x80 is €. The closing zero is not part of the text.
    EXPECT_EQ(legacy.text(), "Mär€");
}

TEST_F(Templates, BitmapResourcesInColourAndMonochrome)
{
    auto colourData = resource(kBitmap, 10);
    Bitmap colour = Bitmap::fromDib(colourData.data(), colourData.size());
    ASSERT_FALSE(colour.isNull());
    EXPECT_FALSE(colour.isMonochrome());
    EXPECT_EQ(colour.width(), 4);
    EXPECT_EQ(colour.height(), 2);
    // Row 0 is the top row for the reader, whichever way the rows are stored in the data.
    EXPECT_EQ(colour.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(colour.pixel(2, 0), rgb(0, 0, 255));
    EXPECT_EQ(colour.pixel(3, 1), 0u);

    auto monoData = resource(kBitmap, 11);
    Bitmap mono = Bitmap::fromDib(monoData.data(), monoData.size());
    ASSERT_FALSE(mono.isNull());
    EXPECT_TRUE(mono.isMonochrome());
    EXPECT_EQ(mono.width(), 9);
    EXPECT_EQ(mono.pixel(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(mono.pixel(1, 0), 0u);
    // Nine pixels need a second byte in each row, so x = 8 is the first pixel taken from that
    // byte.
    EXPECT_EQ(mono.pixel(8, 1), rgb(255, 255, 255));

    // Cut or foreign data gives no bitmap.
    EXPECT_TRUE(Bitmap::fromDib(colourData.data(), 20).isNull());
    EXPECT_TRUE(Bitmap::fromDib(nullptr, 0).isNull());
    // Long enough for a header, but with every field at 0xFF, so refusal has to come from checking
    // the values and not the length.
    const std::vector<std::uint8_t> junk(64, 0xFF);
    EXPECT_TRUE(Bitmap::fromDib(junk.data(), junk.size()).isNull());
}

TEST(DialogUnits, ConvertWithRounding)
{
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 50 * 6 / 4 = 75 and 14 * 13 / 8 = 22.75, which rounds to 23.
    DialogUnits u{6, 13};
    EXPECT_EQ(u.toPixelsX(50), 75);
    EXPECT_EQ(u.toPixelsX(1), 2); // 1.5 rounds up
    EXPECT_EQ(u.toPixelsY(14), 23); // 22.75
    // Negative positions keep their sign: -8 * 13 / 8 = -13.
    EXPECT_EQ(u.toPixelsY(-8), -13);
}

TEST(CommonDialogs, ClassicFiltersBecomeQtFilters)
{
    struct Case {
        const char* classic;
        const char* qt;
    };
    // Classic filters are pairs of label and patterns parted by bars, with a double bar at the
    // end. A label that already shows its pattern is taken as it is; "Profile" gets its patterns
    // appended, with the semicolon turned into a space.
    const Case cases[] = {
        {"DXF-Dateien (*.dxf)|*.dxf|Alle Dateien (*.*)|*.*||", "DXF-Dateien (*.dxf);;Alle Dateien (*.*)"},
        {"Profile|*.ini;*.prf||", "Profile (*.ini *.prf)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtFilterFromClassic(c.classic), c.qt);
}

TEST(CommonDialogs, TestsReplaceTheProvider)
{
    // Stands in for the real message box: it notes the text and answers No at once, so no window
    // waits for a user.
    struct Answering : DialogProvider {
        std::string asked;
        int messageBox(QWidget*, const std::string& text, const std::string&, unsigned) override
        {
            asked = text;
            return IDNO;
        }
    } fake;
    setDialogProvider(&fake);
    EXPECT_EQ(dialogs().messageBox(nullptr, "Weiter?", "Mox5", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(fake.asked, "Weiter?");
    // The provider was given by address and lives on this stack frame, so it has to be taken out
    // again before the test ends, or later calls would use a dead object.
    setDialogProvider(nullptr);
    EXPECT_NE(&dialogs(), &fake);
}

} // namespace

namespace {

using namespace mox::ui;

TEST(WindowText, TemplateTextsReachAnOpenDialogInParallelOrById)
{
    DialogTemplate german;
    german.caption = "Einstellungen";
    // The 0xFFFF labels share one id, as labels in real dialogs often do, so an id alone cannot
    // tell them apart. The last item has an empty text on purpose.
    german.items = {{0, 0, 0, 0, 0, 0, 0, 10, NameOrOrdinal::number(0x80), NameOrOrdinal::name("&Neu"), {}},
                    {0, 0, 0, 0, 0, 0, 0, 0xFFFF, NameOrOrdinal::number(0x82), NameOrOrdinal::name("Name:"), {}},
                    {0, 0, 0, 0, 0, 0, 0, 0xFFFF, NameOrOrdinal::number(0x82), NameOrOrdinal::name("Wert:"), {}},
                    {0, 0, 0, 0, 0, 0, 0, 11, NameOrOrdinal::number(0x80), NameOrOrdinal::name(""), {}}};
    TemplateDialog live(german);
    DialogTemplate english = german;
    english.caption = "Settings";
    english.items[0].text.text = "&New";
    english.items[1].text.text = "Name:";
    english.items[2].text.text = "Value:";
    setWindowText(live.control(11), "unchanged");

    // False pairs template items and live controls by their place, so the second label can be
    // reached although its id is not unique.
    copyDialogTexts(english, &live, false);
    EXPECT_EQ(live.windowTitle(), "Settings");
    EXPECT_EQ(live.controlText(10), "&New");
    EXPECT_EQ(windowText(live.controls()[2]), "Value:");
    EXPECT_EQ(live.controlText(11), "unchanged"); // an empty template text changes nothing

    // By id, the first of several controls with the same id ends with the
    // text of the last template control with that id.
    copyDialogTexts(german, &live, true);
    // Both label texts went to the first control with id -1: "Name:" came first and "Wert:"
    // replaced it. The second label was never found and keeps its English text.
    EXPECT_EQ(windowText(live.controls()[1]), "Wert:");
    EXPECT_EQ(windowText(live.controls()[2]), "Value:");
    EXPECT_EQ(findControl(&live, -1), live.controls()[1]);

    // Parallel mode: an extra live control in front shifts every place.
    QWidget shifted;
    auto* extra = new QLabel(&shifted);
    setControlId(extra, 99);
    auto* button = new QPushButton("alt", &shifted);
    setControlId(button, 10);
    copyDialogTexts(english, &shifted, false);
    EXPECT_EQ(button->text(), "alt");
}

TEST(WindowText, MnemonicsAreDroppedAndDoubledAmpersandsKept)
{
    // A doubled ampersand becomes one real one, and a single one is dropped, at the end of the
    // text too. In "&&&x" the first two give "&" and the third only marks the x.
    const std::pair<const char*, const char*> cases[] = {
        {"&Datei", "Datei"}, {"A && B", "A & B"}, {"&&&x", "&x"}, {"Ende&", "Ende"}, {"", ""}};
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(withoutMnemonics(QString::fromUtf8(text)).toStdString(), shown) << text;
}

TEST(MenuTemplate, RebuildingABarReplacesItsMenus)
{
    MenuTemplate first;
    first.items = {{0, 0, 0, 0, "&Datei", true, {{200, 0, 0, 0, "&Öffnen", false, {}}}}};
    MenuTemplate second;
    second.items = {
        {0, 0, 0, 0, "&File", true, {{200, 0, 0, 0, "&Open", false, {}}, {201, 0, 0, 0, "E&xit", false, {}}}},
        {0, 0, 0, 0, "&Help", true, {}}};
    std::unique_ptr<QMenuBar> bar(buildMenuBar(first));
    fillMenuBar(bar.get(), second);
    // Two entries, not three: the old menu has gone before the new ones are added.
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(findCommand(bar.get(), 201)->text(), "E&xit");
    // An empty template clears the bar.
    fillMenuBar(bar.get(), MenuTemplate{});
    EXPECT_TRUE(bar->actions().isEmpty());
}

} // namespace
