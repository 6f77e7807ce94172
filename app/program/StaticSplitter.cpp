/*
 * Gives the splitter bars of its own, painted in system colours. The constructor fixes their
 * width, and createHandle supplies a handle that takes length and thickness from its orientation,
 * so one paint routine serves both directions.
 */
#include "app/program/StaticSplitter.h"

#include "platform/ui/SysColors.h"

#include <QPainter>
#include <QSplitterHandle>

namespace mox::app {
namespace {

QColor colour(int index)
{
    const ui::ColorRef c = ui::sysColor(index);
    return QColor(ui::redOf(c), ui::greenOf(c), ui::blueOf(c));
}

// The bar: the dialog face between two raised edges (light towards the
// bar, dark shadow outermost on the far side).
class CSplitterBar : public QSplitterHandle {
public:
    CSplitterBar(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, colour(ui::COLOR_BTNFACE));
        const bool across = orientation() == Qt::Vertical; // a horizontal bar between rows
        const int length = across ? r.width() : r.height();
        const int thickness = across ? r.height() : r.width();
        // drawLine includes both end points: a bar 200 pixels long is drawn from 0 to 199.
        auto line = [&](int at, int index) {
            p.setPen(colour(index));
            if (across)
                p.drawLine(0, at, length - 1, at);
            else
                p.drawLine(at, 0, at, length - 1);
        };
        // The four edge lines need four separate rows; at thickness 3, rows 1 and thickness - 2
        // would coincide. At 7 they take 0, 1, 5 and 6 and leave 2 to 4 in the face colour.
        if (thickness < 4)
            return;
        line(0, ui::COLOR_3DLIGHT);
        line(1, ui::COLOR_BTNHIGHLIGHT);
        line(thickness - 2, ui::COLOR_BTNSHADOW);
        line(thickness - 1, ui::COLOR_3DDKSHADOW);
    }
};

} // namespace

CStaticSplitter::CStaticSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(kBarWidth);
}

QSplitterHandle* CStaticSplitter::createHandle() { return new CSplitterBar(orientation(), this); }

} // namespace mox::app
