// The module side: object and lock counts, the class factory, the exports'
// work over the object map and self-registration.

#include "platform/automation/ClassFactory.h"
#include "platform/automation/Object.h"
#include "platform/automation/ObjectMap.h"
#include "platform/registry/Registry.h"
#include "platform/system/OwnModule.h"

#include <atomic>

namespace mox::com {

namespace {

// This library is linked statically into each module with hidden symbols, so
// every module (and the program) has counts of its own.
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

// Made anew for each successful class lookup in moduleGetClassObject. Being an Object, a factory
// adds to gObjects itself, so the module stays loaded while a client holds one.
class ClassFactory : public Object<ClassFactory, IClassFactory> {
public:
    // Keeps a reference, not a copy: the object map must outlive every factory, as a static table
    // does.
    explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}

    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Refused only after the out pointer is cleared, so a caller never reads a stale pointer
        // after this error.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return entry_.create(iid, object);
    }
    HRESULT LockServer(bool lock) override
    {
        // Locks are counted for the whole module, not per factory, so a lock outlasts the factory
        // it was taken through.
        lock ? moduleLock() : moduleUnlock();
        return S_OK;
    }

private:
    const ClassEntry& entry_;
};

using namespace mox::reg;

const std::string kClsidRoot = "CLSID\\";

bool setText(const std::string& path, const std::string& name, const std::string& value)
{
    return regSetString(HKEY_CLASSES_ROOT, path, name, value);
}

// For keys whose mere presence carries the information, such as Programmable and Control; the
// handle is closed at once because nothing is written through it.
bool createKey(const std::string& path)
{
    HKEY k = 0;
    if (regCreateKey(HKEY_CLASSES_ROOT, path.c_str(), KEY_WRITE, &k) != ERROR_SUCCESS)
        return false;
    regCloseKey(k);
    return true;
}

// Deletes a ProgID key unless another class has taken the ProgID over since.
bool removeProgId(const std::string& progId, const std::string& clsid)
{
    // Nothing to remove counts as success, so unregistering twice does not fail here.
    if (progId.empty() || !regKeyExists(HKEY_CLASSES_ROOT, progId))
        return true;
    std::string current;
    // Comparing parsed values ignores the case of the hex digits. Stored text that does not parse
    // gives nullopt, which differs from a valid clsid, so the key is kept; a missing or empty
    // entry names no other owner, and the key is deleted.
    if (regGetString(HKEY_CLASSES_ROOT, progId + "\\CLSID", "", current) && !current.empty()
        && Guid::parse(current) != Guid::parse(clsid))
        return true;
    return regDeleteTree(HKEY_CLASSES_ROOT, progId);
}

bool registerClass(const ClassEntry& c, const std::string& path)
{
    const std::string clsid = c.clsid.toString();
    const std::string classKey = kClsidRoot + clsid;
    const std::string progId = c.progId ? c.progId : "";
    const std::string viProgId = c.versionIndependentProgId ? c.versionIndependentProgId : "";
    const std::string description = c.description ? c.description : "";

    // Starting from an empty key keeps subkeys of an earlier registration, such as Control for a
    // class that is no longer a control, from surviving. If the old key cannot be deleted, nothing
    // is written.
    if (regKeyExists(HKEY_CLASSES_ROOT, classKey) && !regDeleteTree(HKEY_CLASSES_ROOT, classKey))
        return false;
    // From here each step runs only while ok is true: the first failure skips all later writes,
    // and what was already written stays.
    bool ok = setText(classKey, "", description);
    if (!progId.empty())
        ok = ok && setText(progId, "", description) && setText(progId + "\\CLSID", "", clsid)
             && setText(classKey + "\\ProgID", "", progId);
    if (!viProgId.empty()) {
        ok = ok && setText(viProgId, "", description) && setText(viProgId + "\\CLSID", "", clsid)
             && setText(classKey + "\\VersionIndependentProgID", "", viProgId);
        if (!progId.empty())
            ok = ok && setText(viProgId + "\\CurVer", "", progId);
    }
    ok = ok && createKey(classKey + "\\Programmable");
    if (c.flags & kClassControl)
        ok = ok && createKey(classKey + "\\Control");
    // Written last, so a registration that failed earlier leaves a class key without a server
    // path.
    ok = ok && setText(classKey + "\\InprocServer32", "", path)
         && setText(classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
    return ok;
}

bool unregisterClass(const ClassEntry& c)
{
    const std::string clsid = c.clsid.toString();
    bool ok = removeProgId(c.progId ? c.progId : "", clsid);
    // The call stands before "&& ok" so that it runs even when an earlier removal failed; the same
    // order is used below.
    ok = removeProgId(c.versionIndependentProgId ? c.versionIndependentProgId : "", clsid) && ok;
    const std::string classKey = kClsidRoot + clsid;
    if (regKeyExists(HKEY_CLASSES_ROOT, classKey))
        ok = regDeleteTree(HKEY_CLASSES_ROOT, classKey) && ok;
    return ok;
}

} // namespace

void moduleObjectCreated() { ++gObjects; }
void moduleObjectDestroyed() { --gObjects; }
long moduleObjectCount() { return gObjects; }
void moduleLock() { ++gLocks; }
void moduleUnlock()
{
    // An unbalanced unlock must not make the count negative and unload a module in use.
    long n = gLocks.load();
    // A failed exchange reloads n, so the test against zero is repeated on the current value. With
    // a count of 1 and two threads unlocking, one stores 0 and the other sees 0 and stops.
    while (n > 0 && !gLocks.compare_exchange_weak(n, n - 1)) {}
}
long moduleLockCount() { return gLocks; }

HRESULT moduleRegisterServer(std::span<const ClassEntry> classes)
{
    const std::string path = sys::OwnModulePath();
    if (path.empty())
        return SELFREG_E_CLASS;
    // Stops at the first class that fails; classes registered before it stay registered.
    for (const auto& c : classes)
        if (!registerClass(c, path))
            return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT moduleUnregisterServer(std::span<const ClassEntry> classes)
{
    bool ok = true;
    // Unlike registration, goes on after a failure, so one stubborn class does not keep the others
    // registered.
    for (const auto& c : classes)
        ok = unregisterClass(c) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT moduleGetClassObject(std::span<const ClassEntry> classes, const Guid& clsid, const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const auto& c : classes)
        if (c.clsid == clsid) {
            try {
                // The temporary ComPtr holds the factory only for this statement. On success
                // QueryInterface has added the caller's reference; for an unsupported iid the
                // factory is destroyed here and the error returned.
                return ClassFactory::create(c)->QueryInterface(iid, object);
            } catch (...) {
                return E_OUTOFMEMORY;
            }
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT moduleCanUnloadNow() { return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE; }

} // namespace mox::com
