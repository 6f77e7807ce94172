/*
 * Shows and edits four values of a tree control: two frame styles and two frame colours. SetObject
 * reads them from the tree into members, show copies the members into the dialog, and Apply goes
 * back from the dialog through the members to the tree. Because the members sit in between,
 * SetObject and CreateWidget may come in either order: whichever runs second fills the dialog. A
 * typed colour reaches the list previews only once Apply has stored it.
 */
#include "controls/tree/Arbor60PropPage.h"

#include "controls/tree/Arbor60PropPageProxy.h"
#include "controls/tree/Arbor60Proxy.h"
#include "controls/tree/Arbor60Resources.h"
#include "controls/tree/FrameStyle.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <cstdio>

namespace mox::tree {

// Clients call through Arbor60PropPageProxy: its members travel as this class's do.
static_assert(com::proxyMatches<DArbor60PropPage, CArbor60PropPage, Arbor60PropPageProxy>);

// Six digits are the least, not the most: 0x1F gives 00001F, while a value above 0xFFFFFF prints
// seven or eight, which still fit the buffer with its end mark.
std::string colourText(ui::ColorRef colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(colour));
    return buffer;
}

// The whole text must be one number of at most 32 bits. FF00 gives 65280; for 12G the parse stops
// after two of three characters, so nothing is returned.
std::optional<ui::ColorRef> colourFromText(const std::string& text)
{
    std::size_t used = 0;
    try {
        const unsigned long v = std::stoul(text, &used, 16);
        if (used != text.size() || v > 0xFFFFFFFFul)
            return std::nullopt;
        return static_cast<ui::ColorRef>(v);
    } catch (...) {
        // std::stoul throws for an empty text, for one without digits and for a number too large
        // for unsigned long; all of these mean no colour.
        return std::nullopt;
    }
}

namespace {

constexpr int kEntryHeight = 28; // the sample bitmap's 20 pixels plus 8

// Draws one frame style of a list: its preview in the list's present colour and its name.
class FrameStyleDelegate : public QStyledItemDelegate {
public:
    FrameStyleDelegate(const ui::ColorRef* colour, bool withIcon, QObject* parent)
        : QStyledItemDelegate(parent), colour_(colour), withIcon_(withIcon)
    {
        if (withIcon) {
            if (auto bytes = loadArbor60Resource(res::ResType::Bitmap, IDB_SAMPLE_ICON))
                sample_ = ui::Bitmap::fromDib(bytes->data(), bytes->size());
        }
    }

    // The fixed height keeps the entries in step with the pixel positions in paint; 120 stands in
    // while the option has no width yet.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width() > 0 ? option.rect.width() : 120, kEntryHeight};
    }

    // Draws the entry into a bitmap of its own, with coordinates from 0, and copies it to the
    // entry's place in one go at the end.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int style = index.data(Qt::UserRole).toInt();
        const QRect r = option.rect;
        ui::Bitmap bitmap(r.width(), r.height());
        ui::DeviceContext dc(&bitmap);
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const bool focused = option.state & QStyle::State_HasFocus;
        ui::ColorRef text, back;
        // A selected entry without focus, or in a disabled list, is shown grey so that it does not
        // look active.
        if (selected && (!enabled || !focused)) {
            text = ui::sysColor(ui::COLOR_GRAYTEXT);
            back = ui::sysColor(ui::COLOR_BTNFACE);
        } else if (selected) {
            text = ui::sysColor(ui::COLOR_HIGHLIGHTTEXT);
            back = ui::sysColor(ui::COLOR_HIGHLIGHT);
        } else {
            text = ui::sysColor(enabled ? ui::COLOR_WINDOWTEXT : ui::COLOR_GRAYTEXT);
            back = ui::sysColor(ui::COLOR_WINDOW);
        }
        dc.setTextColor(text);
        dc.setBkColor(back);
        dc.fillRect({0, 0, r.width(), r.height()}, ui::Brush::solid(back));
        CFrameStyle frame;
        frame.setStyle(style);
        frame.setColour(*colour_);
        // Both boxes leave the square from 4 to 24 free for the icon: a two-pixel frame spans 2 to
        // 26, a one-pixel frame 3 to 25.
        if (frame.width() == 2)
            frame.paint(dc, 2, 2, 24, 24);
        else
            frame.paint(dc, 3, 3, 22, 22);
        if (withIcon_ && !sample_.isNull()) {
            // The sample holds the picture at x 0 and its mask at x 20. MERGEPAINT ORs the
            // inverted mask in, so black mask pixels turn the target white and white ones leave it
            // alone. SRCAND then puts the picture on the white part; elsewhere the picture must be
            // white to keep the background.
            ui::DeviceContext mem;
            mem.selectBitmap(const_cast<ui::Bitmap*>(&sample_));
            dc.bitBlt(4, 4, 20, 20, mem, 20, 0, ui::MERGEPAINT);
            dc.bitBlt(4, 4, 20, 20, mem, 0, 0, ui::SRCAND);
            mem.selectBitmap(nullptr);
        }
        dc.selectFont(ui::Font::defaultGui());
        // The name starts at 30, clear of the preview, which ends at 26 at the widest.
        ui::Rect t{30, 0, r.width(), r.height()};
        dc.drawText(CFrameStyle::name(style), t, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_LEFT);
        if (focused)
            dc.drawFocusRect({0, 0, r.width(), r.height()});
        painter->drawImage(r.topLeft(), bitmap.image());
    }

private:
    // Borrowed from the page, which must outlive this delegate. It is read at each paint, so a
    // changed colour shows at the next repaint.
    const ui::ColorRef* colour_;
    bool withIcon_;
    ui::Bitmap sample_;
};

// Paints a closed list's face: the frame and button as the style draws them,
// then the current entry through the list's own delegate, since the entries
// carry no text for the style to show.
class ClosedFacePainter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true for a paint event keeps the list's own painting from running over this one;
    // other events pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QComboBox*>(watched);
        if (!list || event->type() != QEvent::Paint)
            return false;
        QStylePainter painter(list);
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        option.frame = true;
        option.subControls = QStyle::SC_All;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QModelIndex current = list->model()->index(list->currentIndex(), 0);
        // With no current entry the index is invalid and only the empty frame is drawn.
        if (current.isValid()) {
            QStyleOptionViewItem item;
            item.initFrom(list);
            item.rect = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
            // Replaces the state taken by initFrom, leaving just the flags that the delegate
            // tests. A list with focus thus gets highlight colours and a focus rectangle.
            item.state = QStyle::State_Enabled;
            if (!list->isEnabled())
                item.state = QStyle::State_None;
            if (list->hasFocus())
                item.state |= QStyle::State_Selected | QStyle::State_HasFocus;
            list->itemDelegate()->paint(&painter, item, current);
        }
        return true;
    }
};

// Entry number and style number are the same, 0 to 13, and the style is also stored as the entry's
// data. show selects by number and Apply reads the data, so the order must stay.
void fillStyles(QComboBox* list)
{
    list->clear();
    for (int style = 0; style <= 13; ++style)
        list->addItem(QString(), style);
}

} // namespace

CArbor60PropPage::CArbor60PropPage() = default;

// Deleting the page here, before the members go, also ends the delegates that point at the colour
// members. The QPointer is null if a Qt parent has already deleted the page.
CArbor60PropPage::~CArbor60PropPage() { delete page_.data(); }

// Builds the page once; a later call only moves it to the new parent. Returns null when the dialog
// resource is missing or cannot be built.
QWidget* CArbor60PropPage::CreateWidget(QWidget* parent)
{
    if (page_) {
        page_->setParent(parent);
        return page_.data();
    }
    const auto bytes = loadArbor60Resource(res::ResType::Dialog, IDD_PROPPAGE_ARBOR60);
    if (!bytes)
        return nullptr;
    ui::DialogBuildOptions options;
    options.parent = parent;
    auto dialog = ui::buildDialog(*bytes, options);
    if (!dialog)
        return nullptr;
    // A page lies inside its frame's window, not in a window of its own.
    dialog->setWindowFlags(Qt::Widget);
    // The QPointer does not own the page: from here the Qt parent or the destructor deletes it.
    page_ = dialog.release();
    page_->setParent(parent);
    auto* ctrlList = qobject_cast<QComboBox*>(page_->control(IDC_FRAME_CTRL));
    auto* iconList = qobject_cast<QComboBox*>(page_->control(IDC_FRAME_TYPEICONS));
    // The previews take the colours that the page holds now.
    if (ctrlList) {
        fillStyles(ctrlList);
        // The list is parent to both the delegate and the face painter, so they are deleted with
        // it.
        ctrlList->setItemDelegate(new FrameStyleDelegate(&colourCtrl_, false, ctrlList));
        ctrlList->installEventFilter(new ClosedFacePainter(ctrlList));
    }
    if (iconList) {
        fillStyles(iconList);
        iconList->setItemDelegate(new FrameStyleDelegate(&colourIcons_, true, iconList));
        iconList->installEventFilter(new ClosedFacePainter(iconList));
    }
    // Comes after the filling, since an empty list has no entry to select.
    show();
    return page_.data();
}

void CArbor60PropPage::show()
{
    if (!page_)
        return;
    if (auto* list = qobject_cast<QComboBox*>(page_->control(IDC_FRAME_CTRL)))
        list->setCurrentIndex(frameCtrl_);
    if (auto* list = qobject_cast<QComboBox*>(page_->control(IDC_FRAME_TYPEICONS)))
        list->setCurrentIndex(frameIcons_);
    page_->setControlText(IDC_COLOR_CTRL, colourText(colourCtrl_));
    page_->setControlText(IDC_COLOR_TYPEICONS, colourText(colourIcons_));
}

// Passing null lets go of the tree and keeps the values last read. A colour is replaced only when
// its read succeeds.
com::HRESULT CArbor60PropPage::SetObject(com::IDispatch* control)
{
    control_ = com::ComPtr<com::IDispatch>(control);
    if (!control)
        return com::S_OK;
    const Arbor60Proxy tree(control_);
    tree.GetFrameCtrl(&frameCtrl_);
    tree.GetFrameTypeIcons(&frameIcons_);
    std::int32_t colour = 0;
    if (com::succeeded(tree.GetFrameCtrlColor(&colour)))
        colourCtrl_ = ui::ColorRef(colour);
    if (com::succeeded(tree.GetFrameTypeIconsColor(&colour)))
        colourIcons_ = ui::ColorRef(colour);
    show();
    return com::S_OK;
}

// Without a tree the values are still taken into the members, and the result is S_OK.
com::HRESULT CArbor60PropPage::Apply()
{
    if (page_) {
        if (auto* list = qobject_cast<QComboBox*>(page_->control(IDC_FRAME_CTRL)))
            frameCtrl_ = static_cast<short>(list->currentData().toInt());
        if (auto* list = qobject_cast<QComboBox*>(page_->control(IDC_FRAME_TYPEICONS)))
            frameIcons_ = static_cast<short>(list->currentData().toInt());
        // A text that is no hexadecimal number leaves the earlier colour in place, and that one is
        // written to the tree.
        if (auto c = colourFromText(page_->controlText(IDC_COLOR_CTRL)))
            colourCtrl_ = *c;
        if (auto c = colourFromText(page_->controlText(IDC_COLOR_TYPEICONS)))
            colourIcons_ = *c;
    }
    if (!control_)
        return com::S_OK;
    // Styles first: setting a style may choose a colour that the page's colour then replaces.
    const Arbor60Proxy tree(control_);
    tree.PutFrameCtrl(frameCtrl_);
    tree.PutFrameTypeIcons(frameIcons_);
    tree.PutFrameCtrlColor(long(colourCtrl_));
    tree.PutFrameTypeIconsColor(long(colourIcons_));
    return com::S_OK;
}

} // namespace mox::tree
