#pragma once
// COptionCheckList: the option list of the drawing information control, a
// list of texts each with a check box. Each item keeps its own copy of its
// text and its checked state; a click into the check cell of the current item
// or the space bar (acted on when released) flips it and reports the item.
// The list watches its own widget's mouse and keyboard events through an
// event filter that lives as long as the list.

#include "platform/ui/OwnerDrawListBox.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mox::caddoc {

class COptionCheckList : public QObject {
public:
    struct Item {
        std::string text;
        bool checked = false;
    };
    // The check cell: the classic check box bitmap's cell size.
    static constexpr int kCellWidth = 13, kCellHeight = 13;

    COptionCheckList() = default;
    ~COptionCheckList() override;

    // Takes over the list box (its drawing and its input); null detaches.
    void Attach(ui::OwnerDrawListBox* list);
    ui::OwnerDrawListBox* List() const { return list_.data(); }

    int Add(const std::string& text, bool checked);
    int Count() const { return int(items_.size()); }
    const Item* At(int index) const;
    // Flips an item, repaints it and calls onToggled; false for an index that names none.
    bool Toggle(int index);
    void SetChecked(int index, bool checked);

    // Item height: the largest of the given one, a line of the default GUI
    // font + 2 and the check cell + 1.
    static int Measure(int given);
    void Draw(ui::DeviceContext& dc, const ui::ListDrawItem& item) const;
    // Whether a client point lies in the check cell of an item's rectangle.
    static bool InCheckCell(const ui::Rect& itemRect, ui::Point p);

    std::function<void(int index, bool checked)> onToggled;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Item> items_;
    QPointer<ui::OwnerDrawListBox> list_;
};

} // namespace mox::caddoc
