#include "platform/ui/ClassicLook.h"

#include "platform/ui/SysColors.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace mox::ui {

namespace {

QColor colour(int index)
{
    const ColorRef c = sysColor(index);
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

constexpr const char* kLookApplied = "moxClassicLook";

} // namespace

QPalette classicPalette()
{
    QPalette p;
    const struct {
        QPalette::ColorRole role;
        int index;
    } roles[] = {
        {QPalette::Window, COLOR_BTNFACE},
        {QPalette::WindowText, COLOR_WINDOWTEXT},
        {QPalette::Base, COLOR_WINDOW},
        {QPalette::AlternateBase, COLOR_3DLIGHT},
        {QPalette::Text, COLOR_WINDOWTEXT},
        {QPalette::Button, COLOR_BTNFACE},
        {QPalette::ButtonText, COLOR_BTNTEXT},
        {QPalette::BrightText, COLOR_BTNHIGHLIGHT},
        {QPalette::Light, COLOR_BTNHIGHLIGHT},
        {QPalette::Midlight, COLOR_3DLIGHT},
        {QPalette::Mid, COLOR_BTNSHADOW},
        {QPalette::Dark, COLOR_BTNSHADOW},
        {QPalette::Shadow, COLOR_3DDKSHADOW},
        {QPalette::Highlight, COLOR_HIGHLIGHT},
        {QPalette::HighlightedText, COLOR_HIGHLIGHTTEXT},
        {QPalette::ToolTipBase, COLOR_INFOBK},
        {QPalette::ToolTipText, COLOR_INFOTEXT},
        {QPalette::PlaceholderText, COLOR_GRAYTEXT},
        {QPalette::Link, COLOR_HOTLIGHT},
    };
    for (const auto& r : roles)
        p.setColor(r.role, colour(r.index));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, colour(COLOR_GRAYTEXT));
    // A disabled edit shows the dialog face, as the classic controls do.
    p.setColor(QPalette::Disabled, QPalette::Base, colour(COLOR_BTNFACE));
    return p;
}

void ensureClassicLook()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property(kLookApplied).toBool())
        return;
    app->setProperty(kLookApplied, true);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QApplication::setPalette(classicPalette());
}

} // namespace mox::ui
