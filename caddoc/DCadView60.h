#pragma once
// _DCadView60: the dispatch interface of the drawing view control, as far as
// its clients call it (the drawing document drives it through SetCadDoc60 and
// Perform).

#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

struct DCadView60 {
    static constexpr com::Guid iid{"{6A58EBB4-CBDB-44FF-81CA-3E82558DD479}"};
    enum : com::DispId {
        ColorBackground = 1, ColorZeropoint = 2, SelectPoint = 3, SelectPointInDocuments = 4, SetCadDoc60 = 5,
        Perform = 6, ActivateGrip = 7, AboutBox = -552,
    };
};

// Display commands of Perform (nStatus); nCmd 1 repaints at once.
enum ViewCommand : short {
    kViewNormal = 1, kViewOverlay = 2, kViewMarkSelection = 16, kViewNormalDrawing = 32, kViewLoading = 64,
    kViewLocked = 512, kViewFit = 1024,
};

} // namespace mox::caddoc
