#include "install/checker/CheckerResources.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResId.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>

namespace {
constexpr std::uint32_t kOwnerDrawFixed = 0x10; // list box style: entries of one height drawn by the owner
}

std::unique_ptr<mox::ui::TemplateDialog> BuildCheckerDialog(std::uint16_t id, QWidget* parent)
{
    using namespace mox;
    res::ResourceFile own;
    if (!res::loadOwnModuleResources(own))
        return nullptr;
    const res::ResourceEntry* entry = own.find(res::ResType::Dialog, res::ResId(id));
    if (entry == nullptr)
        return nullptr;
    ui::DialogBuildOptions options;
    options.parent = parent;
    options.classes["listbox"] = [](const ui::DialogItem& item, QWidget* p) -> QWidget* {
        if (item.style & kOwnerDrawFixed)
            return ui::makeTemplateListBox(item, p);
        auto* list = new QListWidget(p);
        list->setItemDelegate(new CTabStopDelegate(list));
        list->setHorizontalScrollBarPolicy((item.style & ui::WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
        return list;
    };
    return ui::buildDialog(entry->data, options);
}

void CTabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect r = opt.rect.adjusted(2, 0, 0, 0);
    const int tab = text.indexOf('\t');
    painter->save();
    painter->setPen(
        opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tab < 0 ? text : text.left(tab));
    if (tab >= 0)
        painter->drawText(r.adjusted(m_tabStop, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text.mid(tab + 1));
    painter->restore();
}

QSize CTabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data().toString();
    const int tab = text.indexOf('\t');
    if (tab >= 0)
        size.setWidth(m_tabStop + option.fontMetrics.horizontalAdvance(text.mid(tab + 1)) + 8);
    return size;
}
