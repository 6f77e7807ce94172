// The class table of Arbor60: the tree control and its property page, with
// the module's type library and the keys of the control (toolbox bitmap 1).

#include "controls/tree/Arbor60Ctrl.h"
#include "controls/tree/Arbor60PropPage.h"
#include "controls/tree/DArbor60.h"
#include "modkit/ModuleExports.h"

namespace mox::tree {

const com::ClassEntry kClasses[] = {
    {CLSID_Arbor60, kArbor60ProgId, kArbor60ViProgId, "Arbor60 Control", com::creator<CArbor60Ctrl>,
     com::kClassControl},
    {CLSID_Arbor60PropPage, kArbor60PropPageProgId, kArbor60PropPageViProgId, "Arbor60 Property Page",
     com::creator<CArbor60PropPage>},
};

const kit::ControlKeys kControls[] = {{CLSID_Arbor60}};

const kit::ModuleInfo kModule{.classes = kClasses, .typeLibrary = &LIBID_ARBOR60Lib, .controls = kControls};

} // namespace mox::tree

MOX_KIT_MODULE(mox::tree::kModule)
