#pragma once
// The tree control's interfaces, shared by the control and its hosts: the
// dispatch interface _DArbor60, the event interface _DArbor60Events, and
// IArbor60Native, through which a host in the same process reads and writes
// the records that the events name.
//
// Events pass their records (Ar60DI, Ar60MI, Ar60CI, Ar60SC, Ar60IPED) as
// 32-bit handles, valid during the event call only. A host copies a record
// out, changes what it may write and copies it back:
//
//   com::ComPtr<IArbor60Native> tree = control.query<IArbor60Native>();
//   Ar60MI mi;
//   if (readRecord(tree.get(), lpAr60MI, mi)) { mi.itemHeight = 20; writeRecord(tree.get(), lpAr60MI, mi); }
//
// Only the fields a host may write are taken back (Ar60MI item height, Ar60CI
// invalidate, Ar60IPED field, edit rectangle, value and invalidate); the rest
// stays as the control wrote it. The device contexts of OwnerDrawItem and
// OwnerMeasureItem are handles too (DeviceContextOf). Bitmaps for the type
// icons and popup menus are handed to the control as handles of its own
// tables (AddBitmap, AddMenu).

#include "controls/tree/TreeEventRecords.h"
#include "platform/automation/Dispatch.h"
#include "platform/handles/HandleTable.h"

class QImage;
class QMenu;

namespace mox::ui {
class DeviceContext;
}

namespace mox::tree {

inline constexpr com::Guid LIBID_ARBOR60Lib{"{6271153B-B573-4BC4-91A8-AB06E30BA048}"};
inline constexpr com::Guid CLSID_Arbor60{"{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C01}"};
inline constexpr com::Guid CLSID_Arbor60PropPage{"{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C02}"};
inline constexpr const char* kArbor60ProgId = "ARBOR60.Arbor60Ctrl.1";
inline constexpr const char* kArbor60ViProgId = "ARBOR60.Arbor60Ctrl";
inline constexpr const char* kArbor60PropPageProgId = "ARBOR60.Arbor60PropPage.1";
inline constexpr const char* kArbor60PropPageViProgId = "ARBOR60.Arbor60PropPage";

// Members that answer a value take it as their last parameter; handles are
// 32-bit item handles (0 is none):
//   unsigned h = 0;
//   Arbor60Proxy(tree).InsertText(0L, "Layer", 0u, 0u, 0L, &h);           // Arbor60Proxy.h
struct DArbor60 {
    static constexpr com::Guid iid{"{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C10}"};
    enum : com::DispId {
        Indent = 1,
        TypeIconsCreateM = 2,
        InsertData = 3,
        InsertText = 4,
        TypeIconsCreateME = 5,
        RemoveContent = 6,
        RemoveItem = 7,
        TypeIconReplaceM = 8,
        TrackPopupMenu = 9,
        GetData = 10,
        GetLastChild = 11,
        GetFirstChild = 12,
        SwapItem = 13,
        GetNextSameParent = 14,
        GetRoot = 15,
        RemoveAllChilds = 16,
        MoveItem = 17,
        SelectItem = 18,
        CountItems = 19,
        GetSelected = 20,
        GetParent = 21,
        FindItem = 22,
        Redraw = 23,
        GetPrevSameParent = 24,
        InplaceEditItem = 25,
        InplaceEditField = 26,
        GetNext = 27,
        ShowItem = 28,
        GetType = 29,
        MeasureItems = 30,
        GetModuleHandles = 31,
        GetNextSubItem = 32,
        GetTopmost = 33,
        FrameCtrl = 34,
        FrameTypeIcons = 35,
        FrameCtrlColor = 36,
        FrameTypeIconsColor = 37,
        TypeIconsCreate = 38,
        Font = -512, // the stock font object: kept with the control, not used for drawing
        AboutBox = -552,
    };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::propGet<&T::GetIndent>(Indent, "Indent"), com::propPut<&T::PutIndent>(Indent, "Indent"),
        com::methodRet<&T::TypeIconsCreateM>(TypeIconsCreateM, "TypeIconsCreateM"),
        com::methodRet<&T::InsertData>(InsertData, "InsertData"),
        com::methodRet<&T::InsertText>(InsertText, "InsertText"),
        com::methodRet<&T::TypeIconsCreateME>(TypeIconsCreateME, "TypeIconsCreateME"),
        com::method<&T::RemoveContent>(RemoveContent, "RemoveContent"),
        com::methodRet<&T::RemoveItem>(RemoveItem, "RemoveItem"),
        com::methodRet<&T::TypeIconReplaceM>(TypeIconReplaceM, "TypeIconReplaceM"),
        com::methodRet<&T::TrackPopupMenu>(TrackPopupMenu, "TrackPopupMenu"),
        com::methodRet<&T::GetData>(GetData, "GetData"), com::methodRet<&T::GetLastChild>(GetLastChild, "GetLastChild"),
        com::methodRet<&T::GetFirstChild>(GetFirstChild, "GetFirstChild"),
        com::methodRet<&T::SwapItem>(SwapItem, "SwapItem"),
        com::methodRet<&T::GetNextSameParent>(GetNextSameParent, "GetNextSameParent"),
        com::methodRet<&T::GetRoot>(GetRoot, "GetRoot"),
        com::methodRet<&T::RemoveAllChilds>(RemoveAllChilds, "RemoveAllChilds"),
        com::methodRet<&T::MoveItem>(MoveItem, "MoveItem"), com::methodRet<&T::SelectItem>(SelectItem, "SelectItem"),
        com::methodRet<&T::CountItems>(CountItems, "CountItems"),
        com::methodRet<&T::GetSelected>(GetSelected, "GetSelected"),
        com::methodRet<&T::GetParent>(GetParent, "GetParent"), com::methodRet<&T::FindItem>(FindItem, "FindItem"),
        com::method<&T::Redraw>(Redraw, "Redraw"),
        com::methodRet<&T::GetPrevSameParent>(GetPrevSameParent, "GetPrevSameParent"),
        com::methodRet<&T::InplaceEditItem>(InplaceEditItem, "InplaceEditItem"),
        com::methodRet<&T::InplaceEditField>(InplaceEditField, "InplaceEditField"),
        com::methodRet<&T::GetNext>(GetNext, "GetNext"), com::methodRet<&T::ShowItem>(ShowItem, "ShowItem"),
        com::methodRet<&T::GetType>(GetType, "GetType"), com::method<&T::MeasureItems>(MeasureItems, "MeasureItems"),
        com::methodRet<&T::GetModuleHandles>(GetModuleHandles, "GetModuleHandles"),
        com::methodRet<&T::GetNextSubItem>(GetNextSubItem, "GetNextSubItem"),
        com::methodRet<&T::GetTopmost>(GetTopmost, "GetTopmost"),
        com::propGet<&T::GetFrameCtrl>(FrameCtrl, "FrameCtrl"), com::propPut<&T::PutFrameCtrl>(FrameCtrl, "FrameCtrl"),
        com::propGet<&T::GetFrameTypeIcons>(FrameTypeIcons, "FrameTypeIcons"),
        com::propPut<&T::PutFrameTypeIcons>(FrameTypeIcons, "FrameTypeIcons"),
        com::propGet<&T::GetFrameCtrlColor>(FrameCtrlColor, "FrameCtrlColor"),
        com::propPut<&T::PutFrameCtrlColor>(FrameCtrlColor, "FrameCtrlColor"),
        com::propGet<&T::GetFrameTypeIconsColor>(FrameTypeIconsColor, "FrameTypeIconsColor"),
        com::propPut<&T::PutFrameTypeIconsColor>(FrameTypeIconsColor, "FrameTypeIconsColor"),
        com::methodRet<&T::TypeIconsCreate>(TypeIconsCreate, "TypeIconsCreate"),
        com::propGet<&T::GetFont>(Font, "Font"), com::propPut<&T::PutFont>(Font, "Font"),
        com::method<&T::AboutBox>(AboutBox, "AboutBox"));
};

// Parameters in order (long is a 32-bit integer; lp.../h... are record handles):
//   OwnerDrawItem (long lpAr60DI)                 OwnerMeasureItem (long lpAr60MI)
//   OwnerLButtonClick, OwnerRButtonClick, OwnerLButtonDblClick (long lpAr60DI, long lpAr60CI)
//   OwnerDeleteItem (long lData, long lId)        InplaceEditSetup (long lpAr60IPED)
//   InplaceEditScrollInto, InplaceEditScrollField (long lData, long lId, long lDirection,
//                                                  long* lplField, long* lpbOk)
//   OwnerSelectChanged (long lpAr60SC)            InplaceEditChanged (long lpAr60IPED, long bStayOnItem)
//   OwnerVKeyDown (long lCode, long lRepCnt, long lFlags)
//   CtrlGotFocus, CtrlLostFocus (long hAr60SC)
// bStayOnItem travels as an automation boolean (true -1). A host refuses the
// value of InplaceEditChanged by setting the record's field to -1: the field
// stays open with the text as typed, for the host's message and a correction.
struct DArbor60Events {
    static constexpr com::Guid iid{"{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C11}"};
    enum : com::DispId {
        OwnerDrawItem = 1,
        OwnerMeasureItem = 2,
        OwnerLButtonClick = 3,
        OwnerRButtonClick = 4,
        OwnerDeleteItem = 5,
        OwnerLButtonDblClick = 6,
        InplaceEditSetup = 7,
        InplaceEditScrollInto = 8,
        InplaceEditScrollField = 9,
        OwnerSelectChanged = 10,
        InplaceEditChanged = 11,
        OwnerVKeyDown = 12,
        CtrlGotFocus = 13,
        CtrlLostFocus = 14,
    };

    template <class T>
    static constexpr auto table =
        com::dispatchTable<T>(com::method<&T::OwnerDrawItem>(OwnerDrawItem, "OwnerDrawItem"),
                              com::method<&T::OwnerMeasureItem>(OwnerMeasureItem, "OwnerMeasureItem"),
                              com::method<&T::OwnerLButtonClick>(OwnerLButtonClick, "OwnerLButtonClick"),
                              com::method<&T::OwnerRButtonClick>(OwnerRButtonClick, "OwnerRButtonClick"),
                              com::method<&T::OwnerDeleteItem>(OwnerDeleteItem, "OwnerDeleteItem"),
                              com::method<&T::OwnerLButtonDblClick>(OwnerLButtonDblClick, "OwnerLButtonDblClick"),
                              com::method<&T::InplaceEditSetup>(InplaceEditSetup, "InplaceEditSetup"),
                              com::method<&T::InplaceEditScrollInto>(InplaceEditScrollInto, "InplaceEditScrollInto"),
                              com::method<&T::InplaceEditScrollField>(InplaceEditScrollField, "InplaceEditScrollField"),
                              com::method<&T::OwnerSelectChanged>(OwnerSelectChanged, "OwnerSelectChanged"),
                              com::method<&T::InplaceEditChanged>(InplaceEditChanged, "InplaceEditChanged"),
                              com::method<&T::OwnerVKeyDown>(OwnerVKeyDown, "OwnerVKeyDown"),
                              com::method<&T::CtrlGotFocus>(CtrlGotFocus, "CtrlGotFocus"),
                              com::method<&T::CtrlLostFocus>(CtrlLostFocus, "CtrlLostFocus"));
};

// The property page (a hosted control too): SetObject reads the four frame
// properties of the tree control it is given, Apply writes the page's values back.
struct DArbor60PropPage {
    static constexpr com::Guid iid{"{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C13}"};
    enum : com::DispId { SetObject = 1, Apply = 2 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::SetObject>(SetObject, "SetObject"),
                                                        com::method<&T::Apply>(Apply, "Apply"));
};

// Record kinds for IArbor60Native.
enum class Ar60Kind : std::int32_t { DI = 1, MI = 2, CI = 3, SC = 4, IPED = 5 };

template <class R>
struct Ar60KindOf;
template <>
struct Ar60KindOf<Ar60DI> {
    static constexpr Ar60Kind value = Ar60Kind::DI;
};
template <>
struct Ar60KindOf<Ar60MI> {
    static constexpr Ar60Kind value = Ar60Kind::MI;
};
template <>
struct Ar60KindOf<Ar60CI> {
    static constexpr Ar60Kind value = Ar60Kind::CI;
};
template <>
struct Ar60KindOf<Ar60SC> {
    static constexpr Ar60Kind value = Ar60Kind::SC;
};
template <>
struct Ar60KindOf<Ar60IPED> {
    static constexpr Ar60Kind value = Ar60Kind::IPED;
};

// The control's in-process face for hosts (as IWidgetControl hands over the widget).
struct IArbor60Native : com::IUnknown {
    static constexpr com::Guid iid{"{6B0F3F0E-8D41-4C2B-9B8E-2E1B7A4F6C12}"};
    using Parent = com::IUnknown;

    // Copies the record that `record` names into `out` (a record of that
    // kind); E_INVALIDARG when the handle names no live record of the kind.
    virtual com::HRESULT ReadRecord(Handle32 record, Ar60Kind kind, void* out) = 0;
    // Takes the host-writable fields of `in` into the record.
    virtual com::HRESULT WriteRecord(Handle32 record, Ar60Kind kind, const void* in) = 0;
    // The device context that an hDC or hMemDC of a live record names, or null.
    virtual ui::DeviceContext* DeviceContextOf(Handle32 hDC) = 0;
    // A copy of a bitmap as a handle for TypeIconsCreate...; the caller frees
    // it with DeleteBitmap (the icon list keeps copies of its own).
    virtual Handle32 AddBitmap(const QImage& image, bool monochrome) = 0;
    virtual bool DeleteBitmap(Handle32 hBitmap) = 0;
    // A popup menu as a handle for TrackPopupMenu; the menu stays the caller's.
    virtual Handle32 AddMenu(QMenu* menu) = 0;
    virtual bool RemoveMenu(Handle32 hMenu) = 0;
    // Commits the open in-place field as Enter does, so that a command such
    // as saving acts on what was typed. True when no field is open or the
    // host took the value; false when the host refused it (it set the field
    // to -1 in InplaceEditChanged): the field then stays open to be corrected.
    virtual bool FinishInplaceEdit() = 0;
    // Whether an in-place field is open (a refused value keeps it open).
    virtual bool InplaceEditOpen() const = 0;

protected:
    ~IArbor60Native() = default;
};

template <class R>
bool readRecord(IArbor60Native* tree, std::int32_t handle, R& out)
{
    return tree && com::succeeded(tree->ReadRecord(Handle32(handle), Ar60KindOf<R>::value, &out));
}

template <class R>
bool writeRecord(IArbor60Native* tree, std::int32_t handle, const R& in)
{
    return tree && com::succeeded(tree->WriteRecord(Handle32(handle), Ar60KindOf<R>::value, &in));
}

} // namespace mox::tree
