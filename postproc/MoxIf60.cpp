// The module MoxIf60: its class table (the profile editor, the context
// editor, the context, the rule query and the language support) and its
// registration beyond the module kit's: the type library MOXIF60Lib is
// registered and named by each class key, and the two editor controls carry
// the keys that control containers read.

#include "modkit/ModuleExports.h"
#include "postproc/ContextObj.h"
#include "postproc/EdContextCtl.h"
#include "postproc/EdProfileCtl.h"
#include "postproc/MoxIf60Classes.h"
#include "postproc/NlsSupportObj.h"
#include "postproc/QueryEntitiesObj.h"

#include <string>

namespace mox::postproc {
namespace {

constexpr unsigned flagsOf(const MoxIf60Class& c) { return c.control ? com::kClassControl : 0u; }

template <const MoxIf60Class& C>
constexpr com::ClassEntry entry(com::CreatorFn create)
{
    return {C.clsid, C.progId, C.versionIndependentProgId, C.description, create, flagsOf(C)};
}

const com::ClassEntry kClasses[] = {
    entry<kEdProfileClass>(com::creator<CEdProfileCtl>),   entry<kEdContextClass>(com::creator<CEdContextCtl>),
    entry<kContextClass>(com::creator<CContextObj>),       entry<kQueryEntitiesClass>(com::creator<CQueryEntitiesObj>),
    entry<kNlsSupportClass>(com::creator<CNlsSupportObj>),
};

// The two editor controls, insertable, with their toolbox bitmaps.
const kit::ControlKeys kControls[] = {
    {kEdProfileClass.clsid, 102, kit::kControlMiscStatus, true},
    {kEdContextClass.clsid, 157, kit::kControlMiscStatus, true},
};

const kit::ModuleInfo kModule{
    .classes = kClasses,
    .typeLibrary = &LIBID_MOXIF60Lib,
    .controls = kControls,
};

} // namespace
} // namespace mox::postproc

MOX_KIT_MODULE(mox::postproc::kModule)
