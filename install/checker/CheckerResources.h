#pragma once
// The checker's dialogs, built from the templates in its own resources. List
// boxes with owner-drawn entries become owner-draw list boxes; the others
// draw their texts with one tab stop.

#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>

namespace mox::ui {
class TemplateDialog;
}

std::unique_ptr<mox::ui::TemplateDialog> BuildCheckerDialog(std::uint16_t id, QWidget* parent);

// Draws an entry's text before its first tab at the left and the rest at the
// tab stop (pixels).
class CTabStopDelegate : public QStyledItemDelegate {
public:
    explicit CTabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    void setTabStop(int pixels) { m_tabStop = pixels; }
    int tabStop() const { return m_tabStop; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_tabStop = 0;
};
