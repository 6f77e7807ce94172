// The CAD drawing module Figura60: its class table and its start. Every class
// key names the module's one type library.

#include "caddoc/Figura60Ids.h"
#include "caddoc/NlsSupportObj.h"
#include "caddoc/controls/CadInfo60Ctrl.h"
#include "caddoc/controls/CadView60Ctrl.h"
#include "caddoc/controls/DrawingDialogs.h"
#include "caddoc/core/EntityViewAccess.h"
#include "caddoc/document/CadDoc60.h"
#include "modkit/DialogPropPage.h"
#include "modkit/ModuleExports.h"

namespace mox::caddoc {
namespace {

const com::ClassEntry kClasses[] = {
    {CLSID_CadDoc60, kCadDoc60ProgId, kCadDoc60ViProgId, "CadDoc60 Class", com::creator<CCadDoc60>},
    {CLSID_NlsSupport, kNlsSupportProgId, kNlsSupportViProgId, "NlsSupport Class", com::creator<CNlsSupportObj>},
    {CLSID_CadInfo60Ctrl, kCadInfo60ProgId, kCadInfo60ViProgId, "CadInfo60Ctrl Class", com::creator<CCadInfo60Ctrl>,
     com::kClassControl},
    {CLSID_CadView60Ctrl, kCadView60ProgId, kCadView60ViProgId, "CadView60 Control", com::creator<CCadView60Ctrl>,
     com::kClassControl},
    {CLSID_CadView60PropPage, kCadView60PropPageProgId, kCadView60PropPageViProgId, "CadView60 Property Page",
     com::creator<kit::CDialogPropPage<IDD_CADVIEW_PROPPAGE>>},
};

void startFigura60()
{
    installEntityViews();
    installDrawingDialogs();
}

// The view control with the class library's misc status flags (0x20191 and
// ignore-activate-when-visible, 0x80000); the information control insertable.
const kit::ControlKeys kControls[] = {
    {CLSID_CadInfo60Ctrl, 107, kit::kControlMiscStatus, true},
    {CLSID_CadView60Ctrl, 1, kit::kControlMiscStatus | 0x80000u, false},
};

const kit::ModuleInfo kModule{
    .classes = kClasses,
    .typeLibrary = &LIBID_FIGURA60Lib,
    .controls = kControls,
    // Loaded drawings are built from the entity views; the document opens the dialogs.
    .start = &startFigura60,
};

} // namespace
} // namespace mox::caddoc

MOX_KIT_MODULE(mox::caddoc::kModule)
