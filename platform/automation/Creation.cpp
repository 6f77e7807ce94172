/*
 * Turns a ProgID or CLSID into an object. The name is resolved to a CLSID, the CLSID to a module
 * path in the registry, the module is loaded once and kept in gModules, and its class factory
 * creates the object. Failures pass through fail, which keeps a text per thread beside the
 * HRESULT. registerModule stands apart: it loads a module only for one call and leaves gModules
 * alone.
 */
#include "platform/automation/Creation.h"

#include "platform/automation/ClassFactory.h"
#include "platform/automation/ObjectMap.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ThreadErrorText.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace mox::com {

namespace {

using namespace mox::reg;

thread_local mox::reg::ThreadErrorText tLastError; // see ThreadErrorText.h

// Returns h unchanged, so that a caller can record the text and return in one statement.
HRESULT fail(HRESULT h, std::string text)
{
    tLastError = std::move(text) + " (" + hresultText(h) + ")";
    return h;
}

// Why the registry could not answer (a hive refused, no registry folder), as
// ": <reason>"; "" when the key is simply not there.
std::string registryReason()
{
    const std::string reason = regLastErrorText();
    return reason.empty() ? std::string() : ": " + reason;
}

// In a stored entry getClassObject is never null; canUnloadNow is null when the module lacks that
// export.
struct LoadedModule {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

// Modules loaded by this module, by path. One dlopen reference each.
std::mutex gModulesMutex;
std::map<std::string, LoadedModule> gModules;

// The lock is held across dlopen, so a second thread that wants the same module waits and then
// finds it. Code run by dlopen must not come back here on the same thread, as the mutex is not
// recursive.
HRESULT loadModule(const std::string& path, LoadedModule& out)
{
    std::lock_guard lock(gModulesMutex);
    if (auto it = gModules.find(path); it != gModules.end()) {
        out = it->second;
        return S_OK;
    }
    // dlopen would search the library path for a name without a slash. The empty test comes first
    // because front() needs a character.
    if (path.empty() || path.front() != '/')
        return fail(CO_E_DLLNOTFOUND, "module path \"" + path + "\" is not absolute");
    // Clears an older message, so that the one read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call. RTLD_LOCAL keeps the
    // exports apart, since every module uses the same export names.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        return fail(CO_E_DLLNOTFOUND, "cannot load module " + path + ": " + (e ? e : "unknown error"));
    }
    LoadedModule m;
    m.handle = h;
    m.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
    m.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
    if (!m.getClassObject) {
        dlclose(h);
        return fail(CO_E_ERRORINDLL, "module " + path + " has no export DllGetClassObject");
    }
    // Stored only once the export is found; a module that failed is tried afresh next time.
    gModules.emplace(path, m);
    out = m;
    return S_OK;
}

} // namespace

std::string lastErrorText() { return tLastError; }

HRESULT clsidFromProgId(std::string_view progId, Guid& clsid)
{
    std::string key(progId);
    std::string text;
    // A backslash would make the name reach into a deeper registry key.
    if (key.empty() || key.find('\\') != std::string::npos)
        return fail(CO_E_CLASSSTRING, "\"" + key + "\" is no ProgID");
    if (!regGetString(HKEY_CLASSES_ROOT, key + "\\CLSID", "", text)) {
        // A version-independent ProgID without a CLSID of its own names its current version.
        std::string curVer;
        // Only one step is followed: if "A.B" has the CurVer "A.B.2", the CLSID is read from
        // "A.B.2\CLSID", and a CurVer there is not looked at.
        if (!regGetString(HKEY_CLASSES_ROOT, key + "\\CurVer", "", curVer) || curVer.empty()
            || curVer.find('\\') != std::string::npos || !regGetString(HKEY_CLASSES_ROOT, curVer + "\\CLSID", "", text))
            return fail(CO_E_CLASSSTRING, "ProgID \"" + key + "\" is not registered" + registryReason());
    }
    auto g = Guid::parse(text);
    if (!g)
        return fail(CO_E_CLASSSTRING, "ProgID \"" + key + "\" names the malformed CLSID \"" + text + "\"");
    clsid = *g;
    tLastError.clear();
    return S_OK;
}

HRESULT clsidFromString(std::string_view name, Guid& clsid)
{
    // The brace alone decides: a malformed "{..." is an error and is not tried as a ProgID. A
    // CLSID is only parsed here; whether it is registered shows in serverPathOfClass.
    if (!name.empty() && name.front() == '{') {
        auto g = Guid::parse(name);
        if (!g)
            return fail(CO_E_CLASSSTRING, "malformed CLSID \"" + std::string(name) + "\"");
        clsid = *g;
        return S_OK;
    }
    return clsidFromProgId(name, clsid);
}

HRESULT serverPathOfClass(const Guid& clsid, std::string& path)
{
    const std::string key = "CLSID\\" + clsid.toString();
    std::string p;
    // An empty path counts as not registered. The caller's path changes only on success.
    if (!regGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", p) || p.empty())
        return fail(REGDB_E_CLASSNOTREG, "class " + clsid.toString() + " is not registered" + registryReason());
    path = p;
    return S_OK;
}

std::string serverPathOfProgId(std::string_view progId)
{
    Guid clsid;
    std::string path;
    if (failed(clsidFromProgId(progId, clsid)) || failed(serverPathOfClass(clsid, path)))
        return {};
    return path;
}

HRESULT getClassObject(const Guid& clsid, const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    std::string path;
    HRESULT h = serverPathOfClass(clsid, path);
    if (failed(h))
        return h;
    LoadedModule m;
    h = loadModule(path, m);
    if (failed(h))
        return h;
    // The lock is already released and m is a copy, so the module may itself create objects while
    // it answers.
    h = m.getClassObject(clsid, iid, object);
    if (failed(h))
        return fail(h, "module " + path + " gives no class object of " + clsid.toString());
    tLastError.clear();
    return h;
}

HRESULT createInstance(const Guid& clsid, const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT h = getClassObject(clsid, IClassFactory::iid, factory.putVoid());
    if (failed(h))
        return h;
    // The factory is needed only for this call; its ComPtr releases it on return.
    h = factory->CreateInstance(nullptr, iid, object);
    if (failed(h))
        return fail(h, "class " + clsid.toString() + " cannot create an object with interface " + iid.toString());
    tLastError.clear();
    return h;
}

HRESULT createInstance(std::string_view progIdOrClsid, const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    Guid clsid;
    HRESULT h = clsidFromString(progIdOrClsid, clsid);
    if (failed(h))
        return h;
    return createInstance(clsid, iid, object);
}

// Each step runs only if the one before succeeded. The loaded module is shared through gModules,
// but the error text stays with the thread that called.
HRESULT loadServerOf(std::string_view progIdOrClsid)
{
    Guid clsid;
    std::string path;
    HRESULT h = clsidFromString(progIdOrClsid, clsid);
    if (succeeded(h))
        h = serverPathOfClass(clsid, path);
    LoadedModule m;
    if (succeeded(h))
        h = loadModule(path, m);
    if (succeeded(h))
        tLastError.clear();
    return h;
}

HRESULT registerModule(const std::string& path, bool unregister)
{
    // dlopen searches the library path for a bare name; a module is named by its file.
    char resolved[PATH_MAX];
    // Turns a relative path such as "x.so" into the absolute path of an existing file.
    if (!realpath(path.c_str(), resolved))
        return fail(CO_E_DLLNOTFOUND, "cannot find module " + path + ": " + std::strerror(errno));
    dlerror();
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        return fail(CO_E_DLLNOTFOUND, std::string("cannot load module ") + resolved + ": " + (e ? e : "unknown error"));
    }
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, exportName));
    if (!fn) {
        dlclose(handle);
        return fail(CO_E_ERRORINDLL, std::string("module ") + resolved + " has no export " + exportName);
    }
    HRESULT h = fn();
    // Gives back only the reference taken above; a module that loadModule also holds stays loaded.
    // fn must not be called after this.
    dlclose(handle);
    if (failed(h))
        return fail(h, std::string(exportName) + " of " + resolved + " failed");
    tLastError.clear();
    return h;
}

// Unloads under the lock, so no other thread can take an entry from the map meanwhile. A later
// creation loads the module again.
int freeUnusedLibraries()
{
    std::lock_guard lock(gModulesMutex);
    int unloaded = 0;
    for (auto it = gModules.begin(); it != gModules.end();) {
        // A module without DllCanUnloadNow cannot tell, so it stays.
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            // The entry's function pointers are dead after dlclose, so it is erased at once; erase
            // gives the next position.
            dlclose(it->second.handle);
            it = gModules.erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    return unloaded;
}

int loadedLibraryCount()
{
    std::lock_guard lock(gModulesMutex);
    return static_cast<int>(gModules.size());
}

} // namespace mox::com
