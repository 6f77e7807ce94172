#pragma once
// CCadInfo60Ctrl: the drawing information control ("Figura60.CadInfo60Ctrl").
// Its window (dialog 109) holds the tree control with a row per loaded drawing
// and its layers, blocks and selected entities, the option list and three
// buttons. It registers itself in the module's table of information controls;
// the drawing document finds it there by its instance handle and attaches its
// document list. Layer switches, the angle edit, grips and deselection act on
// the document and its view.

#include "caddoc/ICadInfo60.h"
#include "caddoc/controls/CadInfoPainter.h"
#include "caddoc/controls/CadInfoTree.h"
#include "caddoc/controls/OptionCheckList.h"
#include "caddoc/document/CadInfoLink.h"
#include "controls/tree/DArbor60.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/TemplateDialog.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class QAbstractButton;

namespace mox::caddoc {

class CCadDoc60;

class CCadInfo60Ctrl : public com::Object<CCadInfo60Ctrl, com::Dispatch<CCadInfo60Ctrl, ICadInfo60>,
                                          com::ConnectionPointContainer, com::IWidgetControl>,
                       public CCadInfoLink {
public:
    // Option list items and the info flags they switch.
    enum Option { kOptExtendedData = 0, kOptAttributes = 1, kOptOcs = 2, kOptGrips = 3, kOptPoints = 4 };

    CCadInfo60Ctrl();
    ~CCadInfo60Ctrl() override;

    // ICadInfo60
    com::HRESULT GetWindow(long* pVal);
    com::HRESULT GetInstanceHandle(long* pVal);
    com::HRESULT Reset();

    // CCadInfoLink
    void Attach(CCadDoc60* document) override;
    void RebuildTree() override;
    void SyncSelection() override;
    void Repaint() override;
    void Notify(long first, long second) override;

    QWidget* CreateWidget(QWidget* parent) override;

    // _DArbor60Events of the tree
    com::HRESULT OwnerDrawItem(long lpAr60DI);
    com::HRESULT OwnerMeasureItem(long lpAr60MI);
    com::HRESULT OwnerLButtonClick(long lpAr60DI, long lpAr60CI);
    com::HRESULT OwnerRButtonClick(long, long) { return com::S_OK; }
    com::HRESULT OwnerDeleteItem(long, long) { return com::S_OK; }
    com::HRESULT OwnerLButtonDblClick(long lpAr60DI, long lpAr60CI);
    com::HRESULT InplaceEditSetup(long lpAr60IPED);
    com::HRESULT InplaceEditScrollInto(long lData, long lId, long lDirection, long* lplField, long* lpbOk);
    com::HRESULT InplaceEditScrollField(long lData, long lId, long lDirection, long* lplField, long* lpbOk);
    com::HRESULT OwnerSelectChanged(long lpAr60SC);
    com::HRESULT InplaceEditChanged(long lpAr60IPED, long bStayOnItem);
    com::HRESULT OwnerVKeyDown(long lCode, long lRepCnt, long lFlags);
    com::HRESULT CtrlGotFocus(long hAr60SC);
    com::HRESULT CtrlLostFocus(long hAr60SC);

    // Buttons: show-selection (217), deselect (218), option list (220).
    void ShowSelection(bool on);
    void Deselect();
    void ShowOptions(bool on);

    // State for tests and the host.
    Handle32 InstanceHandle() const { return instance_; }
    // The rows as the selection left them (waiting rows are inserted first).
    CCadInfoTree& Rows();
    COptionCheckList& Options() { return options_; }
    unsigned InfoFlags() const { return infoFlags_; }
    bool Grips() const { return grips_; }
    bool ShowsSelection() const { return showSelection_; }
    ui::TemplateDialog* Dialog() const { return dialog_.data(); }
    const CInfoMetrics& Metrics() const { return metrics_; }
    int LanguageChanges() const { return languageChanges_; }
    // A click at x (relative to the row's text) on a layer row: its switch
    // flips and the view refits and repaints; true when one flipped.
    bool LayerClicked(long data, int x);
    // The edited angle of a drawing row (a number or its text, with a decimal
    // comma or point) becomes the drawing's rotation and the view refits and
    // repaints; false when it is no number (logged with its reason) or the
    // row names no drawing.
    bool AngleEdited(long data, const com::Variant& value);

private:
    CCadDoc60* Document() const;
    // Brings waiting selection rows into the tree.
    void Settle();
    CCadInfoTree::Texts LoadTexts() const;
    void Initialise();
    void OptionToggled(int index, bool checked);
    void Layout();
    void LanguageChanged();
    void SetButtonIcon(QAbstractButton* button, int icon);
    // Grips through the document's view; data of rows that are no entity rows switch nothing.
    void Grip(unsigned onItem, unsigned offItem, short mode);
    unsigned Selected() const;
    bool ClickLayer(long data, int x);
    bool SetAngle(long data, const com::Variant& value);

    Handle32 instance_ = 0;
    std::uint32_t document_ = 0; // the drawing document's link handle
    com::ComPtr<com::IDispatch> tree_;
    com::ComPtr<tree::IArbor60Native> native_;
    com::ComPtr<com::IUnknown> treeControl_;
    com::EventConnection<CCadInfo60Ctrl, tree::DArbor60Events> treeEvents_;
    CCadInfoTree rows_;
    COptionCheckList options_;
    CInfoMetrics metrics_;
    unsigned infoFlags_ = 0;
    bool showSelection_ = true;
    bool grips_ = true;
    bool treeFocus_ = false;
    int languageChanges_ = 0;
    QPointer<ui::TemplateDialog> dialog_;
    std::unique_ptr<QObject> resizeWatch_;
    std::unique_ptr<QObject> treeWatch_;
    bool flushQueued_ = false;
    bool busy_ = false; // merging or flushing selection rows
    com::ConnectionPoint& events_ = addConnectionPoint(ICadInfo60Events::iid);
};

} // namespace mox::caddoc
