// The module MoxIf60: its class table (the profile editor, the context
// editor, the context, the rule query and the language support) and its
// registration beyond the module kit's: the type library MOXIF60Lib is
// registered and named by each class key, and the two editor controls carry
// the keys that control containers read.

#include "modkit/ModuleExports.h"
#include "platform/registry/Registry.h"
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
