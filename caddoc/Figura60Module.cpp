// The CAD drawing module Figura60: its object map and the four exports.
// Registration adds the type library's identifier ("TypeLib") under each class
// key on top of the object map's keys, as every class of the module is
// described by the module's one type library.

#include "caddoc/CadDoc60.h"
#include "caddoc/EntityViewAccess.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/NlsSupportObj.h"
#include "platform/automation/ObjectMap.h"
#include "platform/registry/Registry.h"

namespace mox::caddoc {
namespace {

const com::ClassEntry kClasses[] = {
    {CLSID_CadDoc60, kCadDoc60ProgId, kCadDoc60ViProgId, "CadDoc60 Class", com::creator<CCadDoc60>},
    {CLSID_NlsSupport, kNlsSupportProgId, kNlsSupportViProgId, "NlsSupport Class", com::creator<CNlsSupportObj>},
};

// Loaded drawings are built from the entity views from the module's start on.
const bool kViewsInstalled = (installEntityViews(), true);

com::HRESULT registerServer()
{
    com::HRESULT h = com::moduleRegisterServer(kClasses);
    if (com::failed(h))
        return h;
    for (const auto& c : kClasses)
        if (!reg::regSetString(reg::HKEY_CLASSES_ROOT, "CLSID\\" + c.clsid.toString() + "\\TypeLib", "",
                               LIBID_FIGURA60Lib.toString()))
            return com::SELFREG_E_CLASS;
    return com::S_OK;
}

} // namespace
} // namespace mox::caddoc

MOX_EXPORT mox::com::HRESULT DllRegisterServer() { return mox::caddoc::registerServer(); }
MOX_EXPORT mox::com::HRESULT DllUnregisterServer() { return mox::com::moduleUnregisterServer(mox::caddoc::kClasses); }
MOX_EXPORT mox::com::HRESULT DllGetClassObject(const mox::com::Guid& clsid, const mox::com::Guid& iid, void** object)
{
    return mox::com::moduleGetClassObject(mox::caddoc::kClasses, clsid, iid, object);
}
MOX_EXPORT mox::com::HRESULT DllCanUnloadNow() { return mox::com::moduleCanUnloadNow(); }
