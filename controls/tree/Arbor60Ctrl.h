#pragma once
// The tree control Arbor60: the automation object that hosts place by CLSID.
// It keeps the item store, the viewport, the type icons and the frames,
// answers _DArbor60, fires _DArbor60Events synchronously, and handles the
// input that its window (CArbor60Window) forwards: mouse, keys, focus,
// scrolling, sizing, painting and the in-place field editor.

#include "controls/tree/Arbor60Window.h"
#include "controls/tree/DArbor60.h"
#include "controls/tree/FrameStyle.h"
#include "controls/tree/InplaceValue.h"
#include "controls/tree/TreeStore.h"
#include "controls/tree/TreeViewport.h"
#include "controls/tree/TypeIconList.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Object.h"
#include "platform/automation/StdFont.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/EditWindow.h"

#include <QPointer>

#include <optional>
#include <string>

namespace mox::tree {

class CArbor60Ctrl : public com::Object<CArbor60Ctrl, com::Dispatch<CArbor60Ctrl, DArbor60>,
                                        com::ConnectionPointContainer, com::IWidgetControl, IArbor60Native>,
                     private TreeViewportHost {
public:
    CArbor60Ctrl();
    ~CArbor60Ctrl() override;

    // _DArbor60 (handles are 32-bit item handles; a handle that names no
    // item of this control is refused like 0).
    com::HRESULT GetIndent(short* value);
    // The stock Font: its font object; a put keeps a copy of the given font's properties.
    com::HRESULT GetFont(com::Variant* font);
    com::HRESULT PutFont(com::IDispatch* font);
    com::HRESULT PutIndent(short value);
    com::HRESULT TypeIconsCreateM(long hBitmap, long lGridHeight, bool* result);
    com::HRESULT InsertData(long lType, long lData, unsigned hBehind, unsigned hParent, long lFlags, unsigned* result);
    com::HRESULT InsertText(long lType, const std::string& szText, unsigned hBehind, unsigned hParent, long lFlags,
                            unsigned* result);
    com::HRESULT TypeIconsCreateME(long nImages, long nWidth, long nHeight, bool* result);
    com::HRESULT RemoveContent();
    com::HRESULT RemoveItem(unsigned hItem, bool* result);
    com::HRESULT TypeIconReplaceM(long hInstance, long nImage, long lPictureId, long lMaskId, bool* result);
    com::HRESULT TrackPopupMenu(long hMenu, long lFlagsTPM, long* result);
    com::HRESULT GetData(unsigned hItem, long* result);
    com::HRESULT GetLastChild(unsigned hParent, unsigned* result);
    com::HRESULT GetFirstChild(unsigned hParent, unsigned* result);
    com::HRESULT SwapItem(unsigned hItem1, unsigned hItem2, bool* result);
    com::HRESULT GetNextSameParent(unsigned hItem, unsigned* result);
    com::HRESULT GetRoot(unsigned* result);
    com::HRESULT RemoveAllChilds(unsigned hItem, bool* result);
    com::HRESULT MoveItem(unsigned hItem, unsigned hBehind, bool* result);
    com::HRESULT SelectItem(unsigned hItem, bool bValidate, bool* result);
    com::HRESULT CountItems(unsigned hItem, short nWhat, long* result);
    com::HRESULT GetSelected(unsigned* result);
    com::HRESULT GetParent(unsigned hItem, unsigned* result);
    com::HRESULT FindItem(long lData, unsigned* result);
    com::HRESULT Redraw(short nMode);
    com::HRESULT GetPrevSameParent(unsigned hItem, unsigned* result);
    com::HRESULT InplaceEditItem(bool* result);
    com::HRESULT InplaceEditField(long lField, long lCursorPos, bool* result);
    com::HRESULT GetNext(unsigned hItem, unsigned* result);
    com::HRESULT ShowItem(unsigned hItem, short nCommand, bool* result);
    com::HRESULT GetType(unsigned hItem, long* result);
    com::HRESULT MeasureItems();
    com::HRESULT GetModuleHandles(com::Variant* result);
    com::HRESULT GetNextSubItem(unsigned hStep, unsigned hBelowParent, unsigned* result);
    com::HRESULT GetTopmost(unsigned hItem, unsigned* result);
    com::HRESULT GetFrameCtrl(short* value);
    com::HRESULT PutFrameCtrl(short value);
    com::HRESULT GetFrameTypeIcons(short* value);
    com::HRESULT PutFrameTypeIcons(short value);
    com::HRESULT GetFrameCtrlColor(long* value);
    com::HRESULT PutFrameCtrlColor(long value);
    com::HRESULT GetFrameTypeIconsColor(long* value);
    com::HRESULT PutFrameTypeIconsColor(long value);
    com::HRESULT TypeIconsCreate(long hBitmap, long lGridHeight, bool bMask, bool bShadow, long colShadow,
                                 bool* result);
    com::HRESULT AboutBox();

    // IWidgetControl
    QWidget* CreateWidget(QWidget* parent) override;

    // IArbor60Native
    com::HRESULT ReadRecord(Handle32 record, Ar60Kind kind, void* out) override;
    com::HRESULT WriteRecord(Handle32 record, Ar60Kind kind, const void* in) override;
    ui::DeviceContext* DeviceContextOf(Handle32 hDC) override;
    Handle32 AddBitmap(const QImage& image, bool monochrome) override;
    bool DeleteBitmap(Handle32 hBitmap) override;
    Handle32 AddMenu(QMenu* menu) override;
    bool RemoveMenu(Handle32 hMenu) override;
    bool FinishInplaceEdit() override;
    bool InplaceEditOpen() const override { return editOpen_; }

    // What the window forwards.
    void paint(ui::DeviceContext& dc, const ui::Rect& invalid);
    void paintFrame(ui::DeviceContext& dc, const ui::Rect& windowRect);
    enum class Button { Left, Right, LeftDouble };
    void mouseDown(ui::Point p, Button button);
    bool keyDown(const ui::KeyInfo& key);
    void gotFocus();
    void lostFocus();
    void vscroll(int code, int thumbPos);
    void hscroll();
    void sized(int clientHeight);
    void windowCreated();
    void windowDestroyed();

    // For the property page and tests.
    const TreeStore& store() const { return store_; }
    const CTreeViewport& viewport() const { return viewport_; }
    CArbor60Window* window() const { return window_.data(); }
    ui::EditWindow* editWindow() const { return editOpen_ ? edit_.data() : nullptr; }
    int indent() const { return indent_; }
    static int textHeight();
    static int charWidth();

private:
    void applyScroll(const TreeScrollInfo& info, bool shown) override;

    TreeItem* insert(TreeItem* item, long lFlags);
    int measure(std::int32_t type, std::uint32_t data);
    TreeItem* removeSubtree(TreeItem* item);
    int select(TreeItem* item, bool validate);
    void toggle(TreeItem* item);
    void afterIconList(bool ok);
    // Top of an item's row when it is among the rows from the top down to the client bottom.
    std::optional<int> rowTop(const TreeItem* item) const;
    Ar60DI layout(const TreeItem& item, int top) const;
    ui::Rect client() const;
    // How far the rows are shifted left by the horizontal scroll bar.
    int shift() const;
    void invalidate(const ui::Rect* r, bool erase);
    void invalidateRow(const TreeItem* item, bool erase);
    void invalidateFrom(int y, bool erase);
    const ui::Bitmap* bitmap(long handle) const;
    TreeItem* item(unsigned h) const { return store_.item(h); }

    // In-place field editor.
    bool setupField();
    void fillEdit(int caret);
    bool finishField(bool stayOnItem);
    // Leaving the open field (focus lost, a click on another row, a host's
    // command) commits it as Enter does; a refused value keeps it open.
    bool leaveField();
    void closeEditor();
    // The status line learns of a typed character the field did not take.
    void tellRefusedChar(char32_t ch);
    bool editorKey(const ui::KeyInfo& key);
    void step(int direction);
    void focusControl();

    TreeStore store_;
    CTreeViewport viewport_;
    int indent_ = 15;
    com::ComPtr<com::StdFont> font_ = com::StdFont::create();
    CTypeIconList icons_;
    CFrameStyle frame_;
    QPointer<CArbor60Window> window_;
    QPointer<ui::EditWindow> edit_;
    bool editOpen_ = false;
    bool finishing_ = false; // a commit runs: the focus it moves commits nothing again
    bool toldRefusedChar_ = false; // the status line tells of a refused character
    SwallowedSigns swallowedSigns_; // decimal signs an integer field did not take
    std::string editText_; // the edit window's text, to follow its changes
    ui::Rect editTextRect_;
    Ar60IPED iped_;
    bool countedWindow_ = false;
    com::ConnectionPoint& events_ = addConnectionPoint(DArbor60Events::iid);
};

} // namespace mox::tree
