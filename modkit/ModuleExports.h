#pragma once
// The four exports of a component module, from one description of it:
//
//   const com::ClassEntry kClasses[] = {...};           // the module's class table
//   const kit::ModuleInfo kModule{
//       .classes = kClasses,
//       .typeLibrary = &LIBID_FOOLib,                   // named under every class key
//       .typeLibraryHelp = "Foo 1.0 Typbibliothek",     // optional: writes the TypeLib key
//       .start = &startModule,                          // optional: before the first class object
//       .registerExtras = &writeControlKeys,            // optional: the module's own keys
//   };
//   MOX_KIT_MODULE(kModule)
//
// Registration writes what the object map writes (platform/automation/
// ObjectMap.h), then "TypeLib" = {libid} under each class key, then with a
// help text TypeLib\{libid}\1.0 (default: the help text, 0\linux64: the
// module's path), then the module's extras. Unregistration removes the class
// keys (extras with them) and the TypeLib key. DllCanUnloadNow answers S_OK
// only while no object lives and no lock is held (the language support holds
// one while active).

#include "platform/automation/ObjectMap.h"

#include <span>
#include <string>

namespace mox::kit {

struct ModuleInfo {
    std::span<const com::ClassEntry> classes;
    const com::Guid* typeLibrary = nullptr;
    const char* typeLibraryHelp = nullptr;
    // The module's start: runs once, before the module hands out its first class object.
    void (*start)() = nullptr;
    // Registry keys of the module's own, written after the class keys; false fails registration.
    bool (*registerExtras)(const std::string& modulePath) = nullptr;
};

com::HRESULT registerServer(const ModuleInfo& module);
com::HRESULT unregisterServer(const ModuleInfo& module);
com::HRESULT getClassObject(const ModuleInfo& module, const com::Guid& clsid, const com::Guid& iid, void** object);

} // namespace mox::kit

#define MOX_KIT_MODULE(info)                                                                                           \
    MOX_EXPORTS_THROUGH(::mox::kit::registerServer, ::mox::kit::unregisterServer, ::mox::kit::getClassObject, info)
