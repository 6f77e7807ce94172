#pragma once
// Creating objects of registered classes: by ProgID (version-dependent or
// version-independent, compared without case) or by CLSID. The class's
// InprocServer32 path is read from HKEY_CLASSES_ROOT, the module is loaded
// (and kept loaded) and its class factory asked for the object.
//
//   com::ComPtr<com::IDispatch> log;
//   HRESULT h = com::createInstance("Ledra60.MsgLog", log);
//   if (com::failed(h)) report(com::lastErrorText());
//
// Every failure is an HRESULT with a readable text in lastErrorText():
// CO_E_CLASSSTRING (neither a ProgID nor a CLSID is registered under the
// name), REGDB_E_CLASSNOTREG (no class key or no InprocServer32),
// CO_E_DLLNOTFOUND (the module cannot be loaded), CO_E_ERRORINDLL (it lacks
// DllGetClassObject), or what the module answers (CLASS_E_CLASSNOTAVAILABLE,
// E_NOINTERFACE, ...).

#include "platform/automation/Guid.h"
#include "platform/automation/HResult.h"
#include "platform/automation/Unknown.h"

#include <string>
#include <string_view>

namespace mox::com {

// The CLSID that a ProgID names (through CurVer when the key has no CLSID of its own).
HRESULT clsidFromProgId(std::string_view progId, Guid& clsid);
// A CLSID text "{...}" or a ProgID.
HRESULT clsidFromString(std::string_view name, Guid& clsid);
// The registered module file of a class.
HRESULT serverPathOfClass(const Guid& clsid, std::string& path);
// The registered module file of the class that a ProgID names; empty when none.
std::string serverPathOfProgId(std::string_view progId);

HRESULT getClassObject(const Guid& clsid, const Guid& iid, void** object);
HRESULT createInstance(const Guid& clsid, const Guid& iid, void** object);
HRESULT createInstance(std::string_view progIdOrClsid, const Guid& iid, void** object);

template <class I>
HRESULT createInstance(const Guid& clsid, ComPtr<I>& out)
{
    return createInstance(clsid, I::iid, out.putVoid());
}
template <class I>
HRESULT createInstance(std::string_view progIdOrClsid, ComPtr<I>& out)
{
    return createInstance(progIdOrClsid, I::iid, out.putVoid());
}

// Loads the module that serves a class (by ProgID or CLSID) as creating one
// of its objects would, and keeps it loaded, without creating anything: a
// later creation finds it loaded. Meant for loading the modules that a start
// needs on a thread beside it; a failure is only returned, and the creation
// that needs the module tries again and tells why.
HRESULT loadServerOf(std::string_view progIdOrClsid);

// Loads the module file (an absolute or relative path), calls its
// DllRegisterServer (DllUnregisterServer with `unregister`) and unloads it
// again: what regsvr and the installation checker do. CO_E_DLLNOTFOUND when
// the file cannot be loaded, CO_E_ERRORINDLL when it lacks the export, else
// the export's own result; lastErrorText() tells the details.
HRESULT registerModule(const std::string& path, bool unregister = false);

// Asks every module that this module loaded whether it can be unloaded
// (DllCanUnloadNow) and unloads those that say S_OK. Returns how many were unloaded.
int freeUnusedLibraries();
// How many modules this module keeps loaded.
int loadedLibraryCount();

// The text of this thread's last failed creation, "" after a success.
std::string lastErrorText();

} // namespace mox::com
