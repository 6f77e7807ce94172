/*
 * Sends simulated keys, clicks and focus events to real Qt widgets and checks what the edit
 * window's callbacks and an application-wide input hook receive. A callback's return value decides
 * whether the widget still handles the event, so the tests compare both the recorded calls and the
 * text that results. The clipboard test needs no widget: it registers named formats and reads back
 * the bytes and text it has set.
 */
#include "platform/ui/Clipboard.h"
#include "platform/ui/EditWindow.h"
#include "platform/ui/InputHook.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace mox::ui;

namespace {

TEST(EditWindow, KeysGoToTheOwnerFirstAndCharactersAreFiltered)
{
    QWidget parent;
    // The parent owns the edit window and deletes it when it leaves the scope.
    auto* edit = new EditWindow(&parent);
    std::vector<int> keys;
    // True means the owner has used the key up, and the edit does not act on it.
    edit->onKeyDown = [&](const KeyInfo& k) {
        keys.push_back(k.vk);
        return k.vk == VK_RETURN || k.vk == VK_TAB || k.vk == VK_UP;
    };
    // Digits, minus and backspace only, as a number field asks.
    edit->acceptChar = [](char32_t c) { return (c >= U'0' && c <= U'9') || c == U'-'; };
    parent.show();
    edit->setFocus();
    // The filter drops the letter and the point, which leaves "12-".
    QTest::keyClicks(edit, "1a.2-");
    EXPECT_EQ(edit->textUtf8(), "12-");
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(keys.back(), VK_RETURN);
    // Tab reaches the callback instead of only moving the focus on.
    EXPECT_NE(std::find(keys.begin(), keys.end(), VK_TAB), keys.end());
    EXPECT_TRUE(edit->isModified());
    edit->setModified(false);
    edit->setTextUtf8("2.5");
    EXPECT_FALSE(edit->isModified()); // set by program, not typed
    edit->setCaret(1);
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_FALSE(edit->hasFrame());
}

TEST(EditWindow, ReportsTheLossOfFocus)
{
    QWidget parent;
    auto* edit = new EditWindow(&parent);
    auto* other = new QLineEdit(&parent);
    int lost = 0;
    edit->onFocusLost = [&] { ++lost; };
    parent.show();
    QApplication::setActiveWindow(&parent);
    edit->setFocus();
    // The event is sent directly, so the result does not hang on whether the window system really
    // moves the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(edit, &out);
    (void)other;
    EXPECT_EQ(lost, 1);
}

TEST(InputHook, SeesKeysAndMouseOfEveryWidgetAndCanSwallowThem)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    std::vector<MouseAction> mouse;
    int keys = 0;
    {
        // The block limits the hook's life: its destruction ends the watching, which the last
        // lines of the test rely on.
        InputHook hook;
        hook.onMouse = [&](MouseAction a, Point, QWidget*) {
            mouse.push_back(a);
            return false;
        };
        hook.onKey = [&](const KeyInfo& k, bool down, QWidget*) {
            // Only presses are counted; a release adds 0.
            keys += down;
            return k.vk == 'X'; // swallow X
        };
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "axb");
        EXPECT_EQ(edit->text(), "ab");
    }
    // The swallowed x counts as well, as the hook sees a key before deciding on it.
    EXPECT_GE(keys, 3);
    ASSERT_GE(mouse.size(), 2u);
    EXPECT_EQ(mouse[0], MouseAction::LeftDown);
    // Removed with the object.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "abx");
}

TEST(Clipboard, RegisteredFormatsCarryBytesByName)
{
    const std::uint32_t rule = registerClipboardFormat("MoxRule");
    EXPECT_GE(rule, 0xC000u);
    EXPECT_EQ(registerClipboardFormat("MoxRule"), rule);
    EXPECT_NE(registerClipboardFormat("MoxSection"), rule);
    EXPECT_EQ(registerClipboardFormat(""), 0u);
    EXPECT_EQ(clipboardFormatName(rule), "MoxRule");
    // The zero in the middle shows that the data goes by its length and does not end at a zero
    // byte.
    ASSERT_TRUE(setClipboard({{rule, {1, 2, 0, 3}}}, "Regel"));
    EXPECT_TRUE(clipboardHas(rule));
    EXPECT_FALSE(clipboardHas(registerClipboardFormat("MoxSection")));
    EXPECT_EQ(clipboardData(rule), (std::vector<std::uint8_t>{1, 2, 0, 3}));
    EXPECT_EQ(clipboardText(), "Regel");
    // 0x1234 lies below 0xC000, where registered numbers begin.
    EXPECT_FALSE(setClipboard({{0x1234, {1}}})); // not a registered format
}

} // namespace
