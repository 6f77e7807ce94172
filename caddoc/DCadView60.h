#pragma once
// _DCadView60: the dispatch interface of the drawing view control, and
// _DCadView60Events, the events it fires. The drawing document drives the
// control through SetCadDoc60 and Perform; the main program hosts it and
// forwards BtnClick to SelectPoint.

#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

struct DCadView60 {
    static constexpr com::Guid iid{"{6A58EBB4-CBDB-44FF-81CA-3E82558DD479}"};
    enum : com::DispId {
        ColorBackground = 1,
        ColorZeropoint = 2,
        SelectPoint = 3,
        SelectPointInDocuments = 4,
        SetCadDoc60 = 5,
        Perform = 6,
        ActivateGrip = 7,
        AboutBox = -552,
    };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::propGet<&T::GetColorBackground>(ColorBackground, "ColorBackground"),
        com::propPut<&T::PutColorBackground>(ColorBackground, "ColorBackground"),
        com::propGet<&T::GetColorZeropoint>(ColorZeropoint, "ColorZeropoint"),
        com::propPut<&T::PutColorZeropoint>(ColorZeropoint, "ColorZeropoint"),
        com::method<&T::SelectPoint>(SelectPoint, "SelectPoint"),
        com::method<&T::SelectPointInDocuments>(SelectPointInDocuments, "SelectPointInDocuments"),
        com::method<&T::SetCadDoc60>(SetCadDoc60, "SetCadDoc60"), com::method<&T::Perform>(Perform, "Perform"),
        com::methodRet<&T::ActivateGrip>(ActivateGrip, "ActivateGrip"),
        com::method<&T::AboutBox>(AboutBox, "AboutBox"));
};

// Events: Selection (long hDocument) is never fired; BtnClick (short nBtn,
// long lX, long lY) on every left button press, nBtn 0, client coordinates.
struct DCadView60Events {
    static constexpr com::Guid iid{"{0F4B7C52-9E1A-4D8B-A7C3-5E26D18F9B40}"};
    enum : com::DispId { Selection = 1, BtnClick = 2 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::BtnClick>(BtnClick, "BtnClick"));
};

// Display commands of Perform (nStatus); nCmd 1 repaints at once.
enum ViewCommand : short {
    kViewNormal = 1,
    kViewOverlay = 2,
    kViewMarkSelection = 16,
    kViewNormalDrawing = 32,
    kViewLoading = 64,
    kViewLocked = 512,
    kViewFit = 1024,
};

} // namespace mox::caddoc
