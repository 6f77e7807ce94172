// The module MoxIf60: its class table and its registration beyond the module
// kit's. The language support is served; the profile editor, the context
// editor, the context and the rule query are registered under their final
// identifiers but are not part of this build yet, so creating them fails with
// CLASS_E_CLASSNOTAVAILABLE and a line on the error output that names them.
// The type library MOXIF60Lib is registered and named by each class key; the
// two editor controls carry the keys that control containers read.

#include "modkit/ModuleExports.h"
#include "platform/registry/Registry.h"
#include "postproc/MoxIf60Classes.h"
#include "postproc/NlsSupportObj.h"

#include <cstdio>
#include <string>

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

// The keys that control containers read, for the two editor controls.
bool writeControlKeys(const MoxIf60Class& c, int toolboxBitmap, const std::string& modulePath)
{
    using namespace mox::reg;
    const std::string key = "CLSID\\" + c.clsid.toString();
    auto set = [](const std::string& k, const std::string& name, const std::string& value) {
        return regSetString(HKEY_CLASSES_ROOT, k, name, value);
    };
    HKEY insertable = 0;
    bool ok = regCreateKey(HKEY_CLASSES_ROOT, (key + "\\Insertable").c_str(), KEY_WRITE, &insertable) == ERROR_SUCCESS;
    if (insertable)
        regCloseKey(insertable);
    return ok && set(key + "\\ToolboxBitmap32", "", modulePath + ", " + std::to_string(toolboxBitmap))
           && set(key + "\\MiscStatus", "", "0") && set(key + "\\MiscStatus\\1", "", "131473")
           && set(key + "\\Version", "", "1.0");
}

bool registerControls(const std::string& modulePath)
{
    return writeControlKeys(kEdProfileClass, 102, modulePath) && writeControlKeys(kEdContextClass, 157, modulePath);
}

const kit::ModuleInfo kModule{
    .classes = kClasses,
    .typeLibrary = &LIBID_MOXIF60Lib,
    .typeLibraryHelp = kTypeLibraryHelp,
    .registerExtras = &registerControls,
};

} // namespace
} // namespace mox::postproc

MOX_KIT_MODULE(mox::postproc::kModule)
