#include "modkit/ModuleExports.h"

#include "platform/registry/Registry.h"

#include <mutex>

namespace mox::kit {

namespace {

using namespace mox::reg;

std::string typeLibraryKey(const ModuleInfo& module) { return "TypeLib\\" + module.typeLibrary->toString(); }

} // namespace

com::HRESULT registerServer(const ModuleInfo& module)
{
    const com::HRESULT h = com::moduleRegisterServer(module.classes);
    if (com::failed(h))
        return h;
    const std::string path = com::modulePath();
    bool ok = true;
    if (module.typeLibrary) {
        for (const com::ClassEntry& c : module.classes)
            ok = ok
                 && regSetString(HKEY_CLASSES_ROOT, "CLSID\\" + c.clsid.toString() + "\\TypeLib", "",
                                 module.typeLibrary->toString());
        if (module.typeLibraryHelp) {
            const std::string key = typeLibraryKey(module) + "\\1.0";
            ok = ok && regSetString(HKEY_CLASSES_ROOT, key, "", module.typeLibraryHelp)
                 && regSetString(HKEY_CLASSES_ROOT, key + "\\0\\linux64", "", path);
        }
    }
    if (ok && module.registerExtras)
        ok = module.registerExtras(path);
    return ok ? com::S_OK : com::SELFREG_E_CLASS;
}

com::HRESULT unregisterServer(const ModuleInfo& module)
{
    bool typeLibraryGone = true;
    if (module.typeLibrary && module.typeLibraryHelp && regKeyExists(HKEY_CLASSES_ROOT, typeLibraryKey(module)))
        typeLibraryGone = regDeleteTree(HKEY_CLASSES_ROOT, typeLibraryKey(module));
    const com::HRESULT h = com::moduleUnregisterServer(module.classes);
    return com::failed(h) ? h : typeLibraryGone ? com::S_OK : com::SELFREG_E_TYPELIB;
}

com::HRESULT getClassObject(const ModuleInfo& module, const com::Guid& clsid, const com::Guid& iid, void** object)
{
    static std::once_flag started;
    if (module.start)
        std::call_once(started, module.start);
    return com::moduleGetClassObject(module.classes, clsid, iid, object);
}

} // namespace mox::kit
