#pragma once
// One hosted tree control (Arbor60, created by its class id) for the
// translation tool's dialog: its widget, calls through Arbor60Proxy and its events
// handed to the dialog through callbacks. Item data are the dialog's 32-bit
// row numbers, never addresses.

#include "controls/tree/DArbor60.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/WidgetControl.h"

#include <QImage>

#include <functional>
#include <string>

class QWidget;

namespace mox::ui {
class DeviceContext;
}

namespace mox::translate {

class CTreeHost {
public:
    explicit CTreeHost(QWidget* parent);
    ~CTreeHost();

    bool IsValid() const { return tree_.get() != nullptr; }
    QWidget* Widget() const { return widget_; }

    unsigned Insert(long type, long data, unsigned behind, unsigned parent, long flags = 0);
    void RemoveContent();
    void RemoveAllChilds(unsigned item);
    long Data(unsigned item) const;
    unsigned Selected() const;
    unsigned Topmost(unsigned item) const;
    // The first item of the tree, 0 when it is empty.
    unsigned Root() const;
    unsigned FirstChild(unsigned parent) const;
    unsigned NextSameParent(unsigned item) const;
    bool Select(unsigned item);
    void Redraw(short mode);
    // The type icons: a strip of image and mask columns, one row of gridHeight pixels per item type.
    bool SetTypeIcons(const QImage& strip, int gridHeight);
    void MeasureItems();
    void ShowItem(unsigned item, short command);
    bool InplaceEditItem();
    bool InplaceEditField(long field, long caret);

    // Events (the data of the item concerned).
    std::function<void(long data, ui::DeviceContext& dc, const tree::Ar60Rect& text, int textHeight)> onDraw;
    std::function<int(long data, int textHeight)> onMeasure;
    std::function<void(long data)> onDoubleClick;
    std::function<void(long data)> onSelectChanged;
    std::function<void(long code)> onKeyDown;
    // Fills the edit: field (-1 to refuse), rectangle relative to the text area, start value.
    std::function<bool(long data, int textHeight, int width, tree::Ar60Rect& edit, std::string& value)> onEditSetup;
    std::function<void(long data, const std::string& value)> onEditChanged;

    // _DArbor60Events
    com::HRESULT OwnerDrawItem(long lpAr60DI);
    com::HRESULT OwnerMeasureItem(long lpAr60MI);
    com::HRESULT OwnerLButtonClick(long, long) { return com::S_OK; }
    com::HRESULT OwnerRButtonClick(long, long) { return com::S_OK; }
    com::HRESULT OwnerDeleteItem(long, long) { return com::S_OK; } // the rows belong to their modules
    com::HRESULT OwnerLButtonDblClick(long lpAr60DI, long lpAr60CI);
    com::HRESULT InplaceEditSetup(long lpAr60IPED);
    com::HRESULT InplaceEditScrollInto(long, long, long, long* lplField, long* lpbOk);
    com::HRESULT InplaceEditScrollField(long, long, long, long* lplField, long* lpbOk);
    com::HRESULT OwnerSelectChanged(long lpAr60SC);
    com::HRESULT InplaceEditChanged(long lpAr60IPED, long bStayOnItem);
    com::HRESULT OwnerVKeyDown(long lCode, long lRepCnt, long lFlags);
    com::HRESULT CtrlGotFocus(long) { return com::S_OK; }
    com::HRESULT CtrlLostFocus(long) { return com::S_OK; }

private:
    QWidget* widget_ = nullptr;
    com::ComPtr<com::IWidgetControl> control_;
    com::ComPtr<com::IDispatch> tree_;
    com::ComPtr<tree::IArbor60Native> native_;
    com::EventConnection<CTreeHost, tree::DArbor60Events> events_;
};

} // namespace mox::translate
