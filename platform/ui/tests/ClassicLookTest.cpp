// One look for the application: template dialogs and owner-drawn windows
// share Qt's "Windows" style and the system colour table's palette.
#include "platform/ui/ClassicLook.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

QColor colourOf(int index)
{
    const mox::ui::ColorRef c = mox::ui::sysColor(index);
    return QColor(mox::ui::redOf(c), mox::ui::greenOf(c), mox::ui::blueOf(c));
}

} // namespace

TEST(ClassicLook, StyleAndPaletteComeFromTheSystemColourTable)
{
    using namespace mox::ui;
    ensureClassicLook();
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    const QPalette p = QApplication::palette();
    const struct {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        int index;
    } cases[] = {
        {QPalette::Active, QPalette::Window, COLOR_BTNFACE},
        {QPalette::Active, QPalette::Button, COLOR_BTNFACE},
        {QPalette::Active, QPalette::Base, COLOR_WINDOW},
        {QPalette::Active, QPalette::Text, COLOR_WINDOWTEXT},
        {QPalette::Active, QPalette::Highlight, COLOR_HIGHLIGHT},
        {QPalette::Inactive, QPalette::Highlight, COLOR_HIGHLIGHT},
        {QPalette::Active, QPalette::HighlightedText, COLOR_HIGHLIGHTTEXT},
        {QPalette::Active, QPalette::Shadow, COLOR_3DDKSHADOW},
        {QPalette::Active, QPalette::Dark, COLOR_BTNSHADOW},
        {QPalette::Active, QPalette::Light, COLOR_BTNHIGHLIGHT},
        {QPalette::Disabled, QPalette::Text, COLOR_GRAYTEXT},
        {QPalette::Disabled, QPalette::ButtonText, COLOR_GRAYTEXT},
    };
    for (const auto& k : cases)
        EXPECT_EQ(p.color(k.group, k.role), colourOf(k.index)) << int(k.group) << " " << int(k.role);

    // A plain button and an owner-drawn window made now share that look.
    QPushButton button;
    EXPECT_EQ(button.palette().color(QPalette::Button), colourOf(COLOR_BTNFACE));
    EXPECT_EQ(button.style()->name().toLower(), "windows");
    Window window;
    EXPECT_EQ(window.palette().color(QPalette::Highlight), colourOf(COLOR_HIGHLIGHT));
}
