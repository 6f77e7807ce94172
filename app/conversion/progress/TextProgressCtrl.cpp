#include "app/conversion/progress/TextProgressCtrl.h"

#include "platform/ui/Font.h"
#include "platform/ui/SysColors.h"

#include <QPainter>

namespace {

QColor ToQColor(mox::ui::ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

constexpr int kColorHighlight = 13;
constexpr int kColorWindow = 5;

} // namespace

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CTextProgressCtrl::SetRange(std::int32_t lower, std::int32_t upper)
{
    lower_ = lower;
    upper_ = upper;
    position_ = lower;
    update();
}

void CTextProgressCtrl::SetPos(std::int32_t position)
{
    position_ = position;
    update();
}

void CTextProgressCtrl::SetText(const std::string& text)
{
    text_ = QString::fromStdString(text);
    update();
}

void CTextProgressCtrl::paintEvent(QPaintEvent*)
{
    if (upper_ - lower_ <= 0)
        return;
    const double fraction = double(position_ - lower_) / double(upper_ - lower_);
    const QRect r = rect();
    const int split = int((r.right() + 1) * fraction);
    QPainter p(this);
    p.fillRect(QRect(QPoint(r.left(), r.top()), QPoint(split - 1, r.bottom())),
               ToQColor(mox::ui::sysColor(kColorHighlight)));
    p.fillRect(QRect(QPoint(split, r.top()), r.bottomRight()), ToQColor(mox::ui::sysColor(kColorWindow)));
    p.setFont(mox::ui::Font::defaultGui().qfont());
    p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, text_);
}
