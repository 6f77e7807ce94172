// The object map of Arbor60: the tree control and its property page.

#include "controls/tree/Arbor60Ctrl.h"
#include "controls/tree/Arbor60PropPage.h"
#include "controls/tree/DArbor60.h"
#include "platform/automation/ObjectMap.h"

namespace mox::tree {

const com::ClassEntry kClasses[] = {
    {CLSID_Arbor60, kArbor60ProgId, kArbor60ViProgId, "Arbor60 Control", com::creator<CArbor60Ctrl>,
     com::kClassControl},
    {CLSID_Arbor60PropPage, kArbor60PropPageProgId, kArbor60PropPageViProgId, "Arbor60 Property Page",
     com::creator<CArbor60PropPage>},
};

} // namespace mox::tree

MOX_MODULE_EXPORTS(mox::tree::kClasses)
