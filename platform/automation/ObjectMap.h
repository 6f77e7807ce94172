#pragma once
// The object map of a module: one table of the classes it serves, from which
// MOX_MODULE_EXPORTS generates the four module exports.
//
//   // Module.cpp of Ledra60
//   static const com::ClassEntry kClasses[] = {
//       {CMsgLog::clsid, "Ledra60.MsgLog.1", "Ledra60.MsgLog", "MsgLog Class", com::creator<CMsgLog>},
//   };
//   MOX_MODULE_EXPORTS(kClasses)
//
// Registration writes into HKEY_CLASSES_ROOT of the registry:
//   <ProgID>                     (default) = description, CLSID\(default) = {clsid}
//   <version-independent ProgID> (default) = description, CLSID\(default) = {clsid},
//                                CurVer\(default) = <ProgID>
//   CLSID\{clsid}                (default) = description, ProgID, VersionIndependentProgID,
//                                Programmable (empty), Control (empty, controls only),
//                                InprocServer32 = the module's absolute path,
//                                  ThreadingModel = "Apartment"
// The class key is deleted and written anew; unregistration removes the class
// key and the two ProgID keys (a ProgID key only while it still names this class).

#include "platform/automation/ClassFactory.h"
#include "platform/automation/HResult.h"

#include <cstddef>
#include <span>
#include <string>

namespace mox::com {

// Creates a new object of the class, queried for `iid`.
using CreatorFn = HRESULT (*)(const Guid& iid, void** object);

inline constexpr unsigned kClassControl = 1; // a hosted control: registers the "Control" key

struct ClassEntry {
    Guid clsid;
    const char* progId; // version-dependent, e.g. "Ledra60.MsgLog.1"
    const char* versionIndependentProgId; // e.g. "Ledra60.MsgLog"
    const char* description; // e.g. "MsgLog Class"
    CreatorFn create;
    unsigned flags = 0;
};

// The creator of class T (an Object with a default constructor).
template <class T>
HRESULT creator(const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    try {
        auto obj = T::create();
        return obj->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// What the exports do, for the map of this module.
HRESULT moduleRegisterServer(std::span<const ClassEntry> classes);
HRESULT moduleUnregisterServer(std::span<const ClassEntry> classes);
HRESULT moduleGetClassObject(std::span<const ClassEntry> classes, const Guid& clsid, const Guid& iid, void** object);
HRESULT moduleCanUnloadNow();

// Signatures of the exports, for those who look them up with dlsym.
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const Guid& clsid, const Guid& iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();

} // namespace mox::com

#define MOX_EXPORT extern "C" __attribute__((visibility("default")))

// The four exports of a module, each handing its work to a function that
// takes `arg` first (the module's object map, or a module kit's description
// of the module); DllCanUnloadNow answers from the module's counts.
#define MOX_EXPORTS_THROUGH(registerFn, unregisterFn, getClassObjectFn, arg)                                           \
    MOX_EXPORT ::mox::com::HRESULT DllRegisterServer() { return registerFn(arg); }                                     \
    MOX_EXPORT ::mox::com::HRESULT DllUnregisterServer() { return unregisterFn(arg); }                                 \
    MOX_EXPORT ::mox::com::HRESULT DllGetClassObject(const ::mox::com::Guid& clsid, const ::mox::com::Guid& iid,       \
                                                     void** object)                                                    \
    {                                                                                                                  \
        return getClassObjectFn(arg, clsid, iid, object);                                                              \
    }                                                                                                                  \
    MOX_EXPORT ::mox::com::HRESULT DllCanUnloadNow() { return ::mox::com::moduleCanUnloadNow(); }

// The four exports of a module, generated from its object map.
#define MOX_MODULE_EXPORTS(classes)                                                                                    \
    MOX_EXPORTS_THROUGH(::mox::com::moduleRegisterServer, ::mox::com::moduleUnregisterServer,                          \
                        ::mox::com::moduleGetClassObject, classes)
