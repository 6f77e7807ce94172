#pragma once
// The four exports of a component module, from one description of it:
//
//   const com::ClassEntry kClasses[] = {...};           // the module's class table
//   const kit::ControlKeys kControls[] = {              // optional: its controls' container keys
//       {CLSID_Foo, 1, kit::kControlMiscStatus},
//   };
//   const kit::ModuleInfo kModule{
//       .classes = kClasses,
//       .typeLibrary = &LIBID_FOOLib,                   // its type library, resource "TYPELIB" 1
//       .controls = kControls,
//       .start = &startModule,                          // optional: before the first class object
//       .registerExtras = &writeMoreKeys,               // optional: the module's own keys
//   };
//   MOX_KIT_MODULE(kModule)
//
// Registration first registers the type library from the module's own
// resources (TypeLibrary.h; a missing or damaged one, or one with another
// identifier, fails with SELFREG_E_TYPELIB before anything is written), then
// writes what the object map writes (platform/automation/ObjectMap.h),
// "TypeLib" = {libid} under each class key, the controls' keys and the
// module's extras (a failure there: SELFREG_E_CLASS). A registration that
// fails half-way removes what it wrote. Unregistration removes the type
// library's keys and the class keys (extras with them). DllCanUnloadNow
// answers S_OK only while no object lives and no lock is held (the language
// support holds one while active).

#include "platform/automation/ObjectMap.h"
#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace mox::kit {

// OLE misc status of the controls: recompose on resize, cannot link inside,
// inside-out, activate when visible, set client site first (0x20191).
inline constexpr std::uint32_t kControlMiscStatus = 131473;

// The keys that control containers read under a control's class key:
// Insertable (only for an insertable control), ToolboxBitmap32 = "<module
// path>, <bitmap id>", MiscStatus = "0" with 1 = the misc status, Version = "1.0".
struct ControlKeys {
    com::Guid clsid;
    int toolboxBitmap = 1;
    std::uint32_t miscStatus = kControlMiscStatus;
    bool insertable = false;
};
bool writeControlKeys(const ControlKeys& control, const std::string& modulePath);

struct ModuleInfo {
    std::span<const com::ClassEntry> classes;
    const com::Guid* typeLibrary = nullptr;
    std::span<const ControlKeys> controls;
    // The module's start: runs once, before the module hands out its first class object.
    void (*start)() = nullptr;
    // Registry keys of the module's own, written after the class keys; false fails registration.
    bool (*registerExtras)(const std::string& modulePath) = nullptr;
};

com::HRESULT registerServer(const ModuleInfo& module);
com::HRESULT unregisterServer(const ModuleInfo& module);
com::HRESULT getClassObject(const ModuleInfo& module, const com::Guid& clsid, const com::Guid& iid, void** object);

// The same with the module's resources and path given (for tests).
com::HRESULT registerServer(const ModuleInfo& module, const res::ResourceFile& resources,
                            const std::string& modulePath);
com::HRESULT unregisterServer(const ModuleInfo& module, const res::ResourceFile& resources);

} // namespace mox::kit

#define MOX_KIT_MODULE(info)                                                                                           \
    MOX_EXPORTS_THROUGH(::mox::kit::registerServer, ::mox::kit::unregisterServer, ::mox::kit::getClassObject, info)
