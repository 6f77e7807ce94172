// One look for the application: template dialogs and owner-drawn windows
// share Qt's "Windows" style and the system colour table's palette.
#include "platform/ui/ClassicLook.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QToolButton>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

QColor colourOf(int index)
{
    const mox::ui::ColorRef c = mox::ui::sysColor(index);
    return QColor(mox::ui::redOf(c), mox::ui::greenOf(c), mox::ui::blueOf(c));
}

// The name of the style under the application's own layer over it.
QString baseStyleName(QStyle* style)
{
    if (auto* proxy = qobject_cast<QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style->name().toLower();
}

} // namespace

TEST(ClassicLook, StyleAndPaletteComeFromTheSystemColourTable)
{
    using namespace mox::ui;
    ensureClassicLook();
    EXPECT_EQ(baseStyleName(QApplication::style()), "windows");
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
    EXPECT_EQ(baseStyleName(button.style()), "windows");
    Window window;
    EXPECT_EQ(window.palette().color(QPalette::Highlight), colourOf(COLOR_HIGHLIGHT));
}

// A menu bar's extension button carries the style's own icon, made only when
// it is first asked for: the same pixels as the style gives at once.
TEST(ClassicLook, TheMenuBarsExtensionIconIsTheStylesOwn)
{
    using namespace mox::ui;
    ensureClassicLook();
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    QToolButton* extension = nullptr;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (!button->icon().isNull())
            extension = button;
    ASSERT_NE(extension, nullptr);
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    const QIcon direct = proxy->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(direct.availableSizes().isEmpty());
    EXPECT_EQ(extension->icon().availableSizes(), direct.availableSizes());
    for (const QSize size : {QSize(16, 16), QSize(32, 32)})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(extension->icon().pixmap(size, mode).toImage(), direct.pixmap(size, mode).toImage())
                << size.width() << " " << int(mode);
}
