/*
 * Gives a QListWidget tab stops by drawing its items with a delegate that splits the text at tabs.
 * The setters keep the stops as dynamic properties on the list and make sure the delegate is
 * installed. The delegate asks listTabStopPixels() for the stops at each paint and size hint, so
 * new stops or another list font take effect without being pushed to it. Painting and measuring
 * share layOut(), which keeps the columns and the scroll width in agreement.
 */
#include "platform/ui/ListTabStops.h"

#include "platform/ui/Font.h"
#include "platform/ui/TemplateDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace mox::ui {
namespace {

const char* const kStopsProperty = "moxTabStops";
const char* const kPixelsProperty = "moxTabStopPixels";

std::vector<int> storedStops(const QListWidget* list)
{
    std::vector<int> stops;
    for (const QVariant& v : list->property(kStopsProperty).toList())
        stops.push_back(v.toInt());
    return stops;
}

// Places the text's parts between tabs at the stops: part(x, text) for each;
// returns where the last one ends.
template <class Part>
int layOut(const QString& text, const QFontMetrics& metrics, const std::vector<int>& stops, Part part)
{
    int x = 0;
    int end = 0;
    // Empty pieces are kept, so two tabs in a row move on by two stops.
    for (const QString& piece : text.split(u'\t')) {
        part(x, piece);
        end = x + metrics.horizontalAdvance(piece);
        // Looks for the first stop strictly beyond the text. With stops at 50 and 100, a piece
        // ending at 40 continues at 50, and one ending at 50 continues at 100. The stops must be
        // sorted for this search.
        auto next = std::upper_bound(stops.begin(), stops.end(), end);
        // Past the last stop, one average character width keeps the pieces apart.
        x = next != stops.end() ? *next : end + metrics.averageCharWidth();
    }
    return end;
}

// Draws the item as the style does, with the text split at tabs.
class TabStopDelegate : public QStyledItemDelegate {
public:
    explicit TabStopDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied, the style draws just the background, icon and focus; otherwise
        // the text would appear twice.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // The stops are asked for well beyond the visible text area, since the columns can run
        // past its right edge.
        const auto stops = listTabStopPixels(list_, textRect.width() + text.size() * opt.fontMetrics.maxWidth());
        painter->save();
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(textRect);
        layOut(text, opt.fontMetrics, stops, [&](int x, const QString& part) {
            painter->drawText(textRect.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              part);
        });
        painter->restore();
    }

    // As wide as the text's columns reach, so that a horizontal scroll bar
    // reaches the end of the last one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString text = index.data().toString();
        if (!text.contains(u'\t'))
            return size;
        const auto stops = listTabStopPixels(list_, text.size() * option.fontMetrics.maxWidth());
        const int end = layOut(text, option.fontMetrics, stops, [](int, const QString&) {});
        // Leaves 8 pixels after the last column, so an end at 150 asks for 158, and never goes
        // below the base width.
        size.setWidth(std::max(size.width(), end + 8));
        return size;
    }

private:
    QListWidget* list_;
};

void installDelegate(QListWidget* list)
{
    // Installed once per list; later calls only repaint. The list is the delegate's parent and
    // deletes it, as setItemDelegate() takes no ownership.
    if (!dynamic_cast<TabStopDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new TabStopDelegate(list));
    list->viewport()->update();
}

} // namespace

void setListTabStops(QListWidget* list, std::vector<int> dialogUnits)
{
    if (!list)
        return;
    // One stop of zero or less discards the whole set in favour of the default of 32 units.
    if (dialogUnits.empty() || std::any_of(dialogUnits.begin(), dialogUnits.end(), [](int s) { return s <= 0; }))
        dialogUnits = {32};
    QVariantList stored;
    for (int s : dialogUnits)
        stored.push_back(s);
    list->setProperty(kStopsProperty, stored);
    // A fixed pixel stop takes precedence over dialog units when read, so it must be cleared for
    // the new stops to count.
    list->setProperty(kPixelsProperty, QVariant());
    installDelegate(list);
}

void setListTabStopPixels(QListWidget* list, int pixels)
{
    if (!list)
        return;
    if (pixels <= 0) {
        // Goes back to the default stop and also replaces dialog-unit stops set earlier.
        setListTabStops(list, {});
        return;
    }
    list->setProperty(kPixelsProperty, pixels);
    installDelegate(list);
}

std::vector<int> listTabStopPixels(const QListWidget* list, int width)
{
    std::vector<int> pixels;
    if (const int fixed = list ? list->property(kPixelsProperty).toInt() : 0; fixed > 0) {
        pixels = {fixed};
    } else {
        std::vector<int> units = list ? storedStops(list) : std::vector<int>{};
        if (units.empty())
            units = {32};
        // Dialog units depend on the font, so the conversion is made anew on each call with the
        // list's current one.
        const DialogUnits du = DialogUnits::of(Font(list ? list->font() : QApplication::font()));
        for (int u : units)
            pixels.push_back(du.toPixelsX(u));
    }
    std::sort(pixels.begin(), pixels.end());
    // The last gap repeats until the width is covered: stops at 50 and 120 with a width of 200 go
    // on to 190 and 260. A single stop repeats its own distance.
    const int step = pixels.size() == 1 ? pixels[0] : pixels.back() - pixels[pixels.size() - 2];
    // Two equal stops at the end give a step of 0, with which the loop would never finish.
    if (step > 0)
        while (pixels.back() < width)
            pixels.push_back(pixels.back() + step);
    return pixels;
}

} // namespace mox::ui
