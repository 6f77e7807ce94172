#include "platform/ui/ClassicLook.h"

#include "platform/threads/Mechanisms.h"
#include "platform/ui/SysColors.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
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

// A standard icon that its style makes when it is first drawn or measured.
// Every menu bar and tool bar asks its style for the icon of its extension
// button when it is made, and making that icon probes every image format
// plug-in by loading it; the button is shown only when the bar runs out of
// room, which a run without a screen never sees.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("moxDeferredStandardIcon"); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!made_ && style_) {
            made_ = true;
            icon_ = style_->standardIcon(which_);
        }
        return icon_;
    }

    QPointer<const QStyle> style_; // gone when the application's style is replaced: the icon is then empty
    QStyle::StandardPixmap which_;
    bool made_ = false;
    QIcon icon_;
};

// The "Windows" style, with the extension buttons' icons made on first use.
class ClassicStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (!option && mox::sys::MechanismOn(mox::sys::Mechanism::NoImagePluginProbe)
            && (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton))
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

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
        QApplication::setStyle(new ClassicStyle(style));
    QApplication::setPalette(classicPalette());
}

} // namespace mox::ui
