// The module MoxIf60: its object map and the four module exports: the
// profile editor, the context editor, the context, the rule query and the
// language support.
// Beyond what every module registers, the type library is entered under
// TypeLib (its help string and the module that holds it), each class key names
// it, and the two editor controls carry the keys that control containers read.

#include "platform/automation/ObjectMap.h"
#include "platform/registry/Registry.h"
#include "postproc/EdProfileCtl.h"
#include "postproc/ContextObj.h"
#include "postproc/EdContextCtl.h"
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
    entry<kEdProfileClass>(com::creator<CEdProfileCtl>),
    entry<kEdContextClass>(com::creator<CEdContextCtl>),
    entry<kContextClass>(com::creator<CContextObj>),
    entry<kQueryEntitiesClass>(com::creator<CQueryEntitiesObj>),
    entry<kNlsSupportClass>(com::creator<CNlsSupportObj>),
};

bool writeClassExtras(const MoxIf60Class& c, int toolboxBitmap, const std::string& modulePath)
{
    using namespace mox::reg;
    const std::string key = "CLSID\\" + c.clsid.toString();
    auto set = [](const std::string& k, const std::string& name, const std::string& value) {
        return regSetString(HKEY_CLASSES_ROOT, k, name, value);
    };
    bool ok = set(key + "\\TypeLib", "", LIBID_MOXIF60Lib.toString());
    if (c.control) {
        HKEY insertable = 0;
        ok = ok && regCreateKey(HKEY_CLASSES_ROOT, (key + "\\Insertable").c_str(), KEY_WRITE, &insertable) == ERROR_SUCCESS;
        if (insertable)
            regCloseKey(insertable);
        ok = ok && set(key + "\\ToolboxBitmap32", "", modulePath + ", " + std::to_string(toolboxBitmap))
             && set(key + "\\MiscStatus", "", "0") && set(key + "\\MiscStatus\\1", "", "131473")
             && set(key + "\\Version", "", "1.0");
    }
    return ok;
}

} // namespace
} // namespace mox::postproc

MOX_EXPORT mox::com::HRESULT DllRegisterServer()
{
    using namespace mox::postproc;
    const mox::com::HRESULT h = mox::com::moduleRegisterServer(kClasses);
    if (mox::com::failed(h))
        return h;
    const std::string path = mox::com::modulePath();
    const std::string typeLib = "TypeLib\\" + LIBID_MOXIF60Lib.toString() + "\\1.0";
    const bool ok = mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, typeLib, "", kTypeLibraryHelp)
                    && mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, typeLib + "\\0\\linux64", "", path)
                    && writeClassExtras(kEdProfileClass, 102, path) && writeClassExtras(kEdContextClass, 157, path)
                    && writeClassExtras(kContextClass, 0, path) && writeClassExtras(kQueryEntitiesClass, 0, path)
                    && writeClassExtras(kNlsSupportClass, 0, path);
    return ok ? mox::com::S_OK : mox::com::SELFREG_E_CLASS;
}

// Unregistration deletes the class keys whole, the extra keys with them.
MOX_EXPORT mox::com::HRESULT DllUnregisterServer()
{
    using namespace mox::reg;
    const std::string typeLib = "TypeLib\\" + mox::postproc::LIBID_MOXIF60Lib.toString();
    HKEY k = 0;
    bool ok = true;
    if (regOpenKey(HKEY_CLASSES_ROOT, typeLib.c_str(), KEY_READ, &k) == ERROR_SUCCESS) {
        regCloseKey(k);
        ok = regDeleteTree(HKEY_CLASSES_ROOT, typeLib);
    }
    const mox::com::HRESULT h = mox::com::moduleUnregisterServer(mox::postproc::kClasses);
    return mox::com::failed(h) ? h : ok ? mox::com::S_OK : mox::com::SELFREG_E_TYPELIB;
}

MOX_EXPORT mox::com::HRESULT DllGetClassObject(const mox::com::Guid& clsid, const mox::com::Guid& iid, void** object)
{
    return mox::com::moduleGetClassObject(mox::postproc::kClasses, clsid, iid, object);
}

MOX_EXPORT mox::com::HRESULT DllCanUnloadNow() { return mox::com::moduleCanUnloadNow(); }
