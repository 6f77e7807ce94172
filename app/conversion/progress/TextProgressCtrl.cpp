/*
 * The setters only store values and call update(), which schedules a paint; paintEvent then works
 * everything out from the stored range, position and text. SetRange moves the position back to the
 * lower end, so a position has to be set after the range.
 */
#include "app/conversion/progress/TextProgressCtrl.h"

#include "platform/ui/Font.h"
#include "platform/ui/SysColors.h"

#include <QPainter>

namespace {

// The lowest byte is red, then come green and blue: 0x0000FF is pure red.
QColor ToQColor(mox::ui::ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

constexpr int kColorHighlight = 13;
constexpr int kColorWindow = 5;
constexpr int kColorWindowText = 8;
constexpr int kColorHighlightText = 14;

} // namespace

// Qt then does not erase the background before a paint, so the two fills together must cover the
// widget.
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
    // A bar 200 wide at 1 of 4 splits at 50: done covers x 0 to 49, rest 50 to 199.
    const int split = int((r.right() + 1) * fraction);
    const QRect done(QPoint(r.left(), r.top()), QPoint(split - 1, r.bottom()));
    const QRect rest(QPoint(split, r.top()), r.bottomRight());
    QPainter p(this);
    p.fillRect(done, ToQColor(mox::ui::sysColor(kColorHighlight)));
    p.fillRect(rest, ToQColor(mox::ui::sysColor(kColorWindow)));
    p.setFont(mox::ui::Font::defaultGui().qfont());
    // The text is drawn twice, each time clipped to one part, so that it
    // stands out from both fills: the highlight text colour over the done
    // part, the window text colour over the rest.
    const struct {
        QRect clip;
        int colour;
    } parts[] = {{done, kColorHighlightText}, {rest, kColorWindowText}};
    for (const auto& part : parts) {
        // At either end of the range one part has no width.
        if (part.clip.isEmpty())
            continue;
        p.setClipRect(part.clip);
        p.setPen(ToQColor(mox::ui::sysColor(part.colour)));
        // Centring in the whole bar both times makes the two clipped pieces join into one text.
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, text_);
    }
}
