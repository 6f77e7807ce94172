// The class table of Ledra60: the message log and the message-list control,
// with the module's type library and the keys of the control (toolbox bitmap 1).

#include "controls/msglog/DLedra60List.h"
#include "modkit/IMsgLog.h"
#include "controls/msglog/Ledra60ListCtrl.h"
#include "controls/msglog/Ledra60ListPropPage.h"
#include "controls/msglog/MsgLog.h"
#include "modkit/ModuleExports.h"

namespace mox::msglog {

const com::ClassEntry kClasses[] = {
    {CLSID_MsgLog, kMsgLogProgId, kMsgLogViProgId, "MsgLog Class", com::creator<CMsgLog>},
    {CLSID_Ledra60List, kListProgId, kListViProgId, "Ledra60List Control", com::creator<CLedra60ListCtrl>,
     com::kClassControl},
    {CLSID_Ledra60ListPropPage, kPropPageProgId, kPropPageViProgId, "Ledra60List Property Page",
     com::creator<CLedra60ListPropPage>},
};

const kit::ControlKeys kControls[] = {{CLSID_Ledra60List}};

const kit::ModuleInfo kModule{.classes = kClasses, .typeLibrary = &LIBID_LEDRA60Lib, .controls = kControls};

} // namespace mox::msglog

MOX_KIT_MODULE(mox::msglog::kModule)
