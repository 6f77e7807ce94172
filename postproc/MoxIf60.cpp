// The module MoxIf60: its object map and the four module exports. The
// language support is served; the profile editor, the context editor, the
// context and the rule query are registered under their final identifiers
// but are not part of this build yet, so creating them fails with
// CLASS_E_CLASSNOTAVAILABLE and a line on the error output that names them.

#include "platform/automation/ObjectMap.h"
#include "postproc/MoxIf60Classes.h"
#include "postproc/NlsSupportObj.h"

#include <cstdio>

namespace mox::postproc {
namespace {

template <const MoxIf60Class& C>
com::HRESULT notAvailable(const com::Guid&, void** object)
{
    if (object)
        *object = nullptr;
    std::fprintf(stderr, "MoxIf60: %s (%s) is registered but not available in this build of the module\n",
                 C.description, C.progId);
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

constexpr unsigned flagsOf(const MoxIf60Class& c) { return c.control ? com::kClassControl : 0u; }

template <const MoxIf60Class& C>
constexpr com::ClassEntry entry(com::CreatorFn create)
{
    return {C.clsid, C.progId, C.versionIndependentProgId, C.description, create, flagsOf(C)};
}

const com::ClassEntry kClasses[] = {
    entry<kEdProfileClass>(notAvailable<kEdProfileClass>),
    entry<kEdContextClass>(notAvailable<kEdContextClass>),
    entry<kContextClass>(notAvailable<kContextClass>),
    entry<kQueryEntitiesClass>(notAvailable<kQueryEntitiesClass>),
    entry<kNlsSupportClass>(com::creator<CNlsSupportObj>),
};

} // namespace
} // namespace mox::postproc

MOX_MODULE_EXPORTS(mox::postproc::kClasses)
