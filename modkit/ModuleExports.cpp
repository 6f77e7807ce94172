/*
 * Writes and removes a module's registry entries and hands out its class objects, all driven by
 * one ModuleInfo. The short overloads fetch the module's own resources and path and pass them to
 * the longer ones, which do the work. Registering writes the library keys before the class keys
 * and undoes both if the second step fails. Unregistering carries on when the library cannot be
 * read and falls back to its identifier.
 */
#include "modkit/ModuleExports.h"

#include "modkit/ModuleResources.h"
#include "modkit/TypeLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/system/OwnModule.h"

#include <mutex>

namespace mox::kit {

namespace {

using namespace mox::reg;

std::string classKey(const com::Guid& clsid) { return "CLSID\\" + clsid.toString(); }

// The module's type library, when it names one: none (and failed) when its
// resource is missing, damaged or names another library.
std::optional<TypeLibrary> moduleTypeLibrary(const ModuleInfo& module, const res::ResourceFile& resources, bool& failed)
{
    // An empty result has two meanings that only this flag separates: false when the module names
    // no library, true when the named one could not be used.
    failed = false;
    if (!module.typeLibrary)
        return std::nullopt;
    std::optional<TypeLibrary> lib = TypeLibrary::fromResources(resources);
    if (!lib || lib->libid != *module.typeLibrary) {
        failed = true;
        return std::nullopt;
    }
    return lib;
}

bool registerClasses(const ModuleInfo& module, const std::string& path)
{
    if (com::failed(com::moduleRegisterServer(module.classes)))
        return false;
    // After the first failure the && chain skips the remaining writes, including the module's
    // extras; registerServer then does the clean-up.
    bool ok = true;
    if (module.typeLibrary)
        for (const com::ClassEntry& c : module.classes)
            ok =
                ok
                && regSetString(HKEY_CLASSES_ROOT, classKey(c.clsid) + "\\TypeLib", "", module.typeLibrary->toString());
    for (const ControlKeys& control : module.controls)
        ok = ok && writeControlKeys(control, path);
    return ok && (!module.registerExtras || module.registerExtras(path));
}

} // namespace

bool writeControlKeys(const ControlKeys& control, const std::string& modulePath)
{
    const std::string key = classKey(control.clsid);
    auto set = [](const std::string& k, const std::string& value) {
        return regSetString(HKEY_CLASSES_ROOT, k, "", value);
    };
    bool ok = true;
    // When insertable is false the key is neither written nor removed here.
    if (control.insertable) {
        HKEY insertable = 0;
        ok = regCreateKey(HKEY_CLASSES_ROOT, (key + "\\Insertable").c_str(), KEY_WRITE, &insertable) == ERROR_SUCCESS;
        if (insertable)
            regCloseKey(insertable);
    }
    // The path and bitmap id share one string: "/opt/a.so" with bitmap 1 gives "/opt/a.so, 1".
    return ok && set(key + "\\ToolboxBitmap32", modulePath + ", " + std::to_string(control.toolboxBitmap))
           && set(key + "\\MiscStatus", "0") && set(key + "\\MiscStatus\\1", std::to_string(control.miscStatus))
           && set(key + "\\Version", "1.0");
}

com::HRESULT registerServer(const ModuleInfo& module, const res::ResourceFile& resources, const std::string& path)
{
    bool failed = false;
    const std::optional<TypeLibrary> lib = moduleTypeLibrary(module, resources, failed);
    if (failed)
        return com::SELFREG_E_TYPELIB;
    if (path.empty())
        return com::SELFREG_E_CLASS;
    // registerKeys can fail after writing some of its keys, so they are removed before returning.
    if (lib && !lib->registerKeys(path)) {
        lib->unregisterKeys();
        return com::SELFREG_E_TYPELIB;
    }
    if (!registerClasses(module, path)) {
        // Nothing half-written stays behind.
        com::moduleUnregisterServer(module.classes);
        if (lib)
            lib->unregisterKeys();
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

com::HRESULT unregisterServer(const ModuleInfo& module, const res::ResourceFile& resources)
{
    bool failed = false;
    const std::optional<TypeLibrary> lib = moduleTypeLibrary(module, resources, failed);
    // Starts true so that a module without a type library, or one whose key is already gone, does
    // not count as a failure.
    bool typeLibraryGone = true;
    if (lib)
        typeLibraryGone = lib->unregisterKeys();
    else if (module.typeLibrary && regKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + module.typeLibrary->toString()))
        typeLibraryGone = regDeleteTree(HKEY_CLASSES_ROOT, "TypeLib\\" + module.typeLibrary->toString());
    // The class keys are removed even if the type library's removal failed; that earlier failure
    // then takes precedence in the result.
    const com::HRESULT h = com::moduleUnregisterServer(module.classes);
    return !typeLibraryGone ? com::SELFREG_E_TYPELIB : h;
}

com::HRESULT registerServer(const ModuleInfo& module)
{
    return registerServer(module, *ModuleResources::Instance().OwnResources(), sys::OwnModulePath());
}

com::HRESULT unregisterServer(const ModuleInfo& module)
{
    return unregisterServer(module, *ModuleResources::Instance().OwnResources());
}

com::HRESULT getClassObject(const ModuleInfo& module, const com::Guid& clsid, const com::Guid& iid, void** object)
{
    // One flag serves every call, whichever ModuleInfo is passed, so only one start function ever
    // completes. Concurrent first callers wait for it, and if it throws, the next call tries
    // again.
    static std::once_flag started;
    if (module.start)
        std::call_once(started, module.start);
    return com::moduleGetClassObject(module.classes, clsid, iid, object);
}

} // namespace mox::kit
