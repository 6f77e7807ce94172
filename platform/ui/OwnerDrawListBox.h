#pragma once
// A list box whose entries the owner measures and draws: each entry holds a
// 32-bit value and its own height, the owner draws it through a device
// context, and the box keeps the selection, scrolls by entries (the last one
// may show partly) and reports double clicks. With a border it draws the
// sunken edge that a bordered list box has in the three-dimensional look.

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mox::ui {

struct ListDrawItem {
    int index = -1;
    std::uint32_t data = 0;
    Rect rect; // client coordinates, the full width of the list
    bool selected = false;
    bool focused = false; // the entry has the keyboard focus
    bool disabled = false;
};

class OwnerDrawListBox : public Window {
    Q_OBJECT
public:
    explicit OwnerDrawListBox(QWidget* parent = nullptr);

    // The height of a new entry; entries of height 0 or less get one line of
    // the default GUI font.
    std::function<int(std::uint32_t data)> measureItem;
    // Draws an entry; without it entries are left in the window colour.
    std::function<void(DeviceContext& dc, const ListDrawItem& item)> drawItem;
    // After a double click has selected the entry under the pointer.
    std::function<void(int index)> onDoubleClick;
    // When the user changes the selection (not when the program does).
    std::function<void(int index)> onSelectionChange;

    // Appends an entry; its index, or -1 when the list cannot take more.
    int addItem(std::uint32_t data);
    // Removes an entry; false for an index that names none.
    bool deleteItem(int index);
    void clear();
    int count() const { return int(items_.size()); }
    std::uint32_t itemData(int index) const; // 0 for an index that names none
    bool setItemData(int index, std::uint32_t data);
    int itemHeight(int index) const; // -1 for an index that names none
    // The selected entry, -1 for none.
    int currentIndex() const { return current_; }
    // Selects an entry (-1: none) and scrolls it into view.
    void setCurrentIndex(int index);
    int topIndex() const { return top_; }
    void setTopIndex(int index);
    // The entry at a client point, -1 for none.
    int indexAt(Point p) const;
    Rect itemRect(int index) const; // empty when not in view
    // Entries the list takes at most (a stand-in for running out of memory).
    void setCapacity(int n) { capacity_ = n; }
    // The sunken edge (2 pixels on every side, in the non-client frame) on or off.
    void setBorder(bool on);
    bool hasBorder() const { return frameWidth() > 0; }

protected:
    void onPaint(DeviceContext& dc, const Rect& invalid) override;
    void onNcPaint(DeviceContext& dc, const Rect& windowRect) override;
    bool onEraseBackground(DeviceContext& dc) override;
    void onLButtonDown(Point p, unsigned keys) override;
    void onLButtonDblClk(Point p, unsigned keys) override;
    bool onKeyDown(const KeyInfo& key) override;
    void onSetFocus() override;
    void onKillFocus() override;
    void onSize(int w, int h) override;
    void onVScroll(int code, int thumbPos) override;

private:
    struct Entry {
        std::uint32_t data;
        int height;
    };
    void updateScroll();
    int fullyVisibleFrom(int top) const;
    void ensureVisible(int index);
    void select(int index, bool byUser);

    std::vector<Entry> items_;
    int current_ = -1;
    int top_ = 0;
    int capacity_ = 0x7FFFFFFF;
};

// An owner-drawn list box for a dialog template's list item: it draws the
// sunken border when the item's style asks for one (WS_BORDER or
// WS_EX_CLIENTEDGE).
OwnerDrawListBox* makeTemplateListBox(const DialogItem& item, QWidget* parent);

} // namespace mox::ui
