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

std::vector<int> storedStops(const QListWidget* list)
{
    std::vector<int> stops;
    for (const QVariant& v : list->property(kStopsProperty).toList())
        stops.push_back(v.toInt());
    return stops;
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
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const auto stops = listTabStopPixels(list_, textRect.width() + text.size() * opt.fontMetrics.maxWidth());
        painter->save();
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(textRect);
        int x = 0;
        for (const QString& part : text.split(u'\t')) {
            painter->drawText(textRect.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              part);
            const int end = x + opt.fontMetrics.horizontalAdvance(part);
            auto next = std::upper_bound(stops.begin(), stops.end(), end);
            x = next != stops.end() ? *next : end + opt.fontMetrics.averageCharWidth();
        }
        painter->restore();
    }

private:
    QListWidget* list_;
};

} // namespace

void setListTabStops(QListWidget* list, std::vector<int> dialogUnits)
{
    if (!list)
        return;
    if (dialogUnits.empty() || std::any_of(dialogUnits.begin(), dialogUnits.end(), [](int s) { return s <= 0; }))
        dialogUnits = {32};
    QVariantList stored;
    for (int s : dialogUnits)
        stored.push_back(s);
    list->setProperty(kStopsProperty, stored);
    if (!dynamic_cast<TabStopDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new TabStopDelegate(list));
    list->viewport()->update();
}

std::vector<int> listTabStopPixels(const QListWidget* list, int width)
{
    std::vector<int> units = list ? storedStops(list) : std::vector<int>{};
    if (units.empty())
        units = {32};
    const DialogUnits du = DialogUnits::of(Font(list ? list->font() : QApplication::font()));
    std::vector<int> pixels;
    for (int u : units)
        pixels.push_back(du.toPixelsX(u));
    std::sort(pixels.begin(), pixels.end());
    const int step = pixels.size() == 1 ? pixels[0] : pixels.back() - pixels[pixels.size() - 2];
    if (step > 0)
        while (pixels.back() < width)
            pixels.push_back(pixels.back() + step);
    return pixels;
}

} // namespace mox::ui
