// The translation tool's library: the entry point Diravodar, which the main
// program calls with the module handles of the modules to translate, and the
// three exports of a module without component classes of its own.

#include "platform/automation/Dispatch.h"
#include "platform/automation/HResult.h"
#include "platform/automation/ObjectMap.h"
#include "platform/automation/Variant.h"
#include "translate/TranslateDlg.h"

#include <QGuiApplication>

#include <cstdint>

using namespace mox;

// The modules arrive as a VARIANT holding an array of 32-bit module handles
// (or nothing); any other type returns 0 at once. Returns 1 when the dialog
// ended with a non-zero code ("Ende" 1, closing the window 2, a dialog that
// could not be built from its template -1), else 0.
MOX_EXPORT std::int32_t Diravodar(com::Variant modules, std::int32_t, com::Variant)
{
    const std::uint16_t type = modules.vt();
    if (type != (com::VT_ARRAY | com::VT_I4) && type != com::VT_EMPTY)
        return 0;
    std::vector<std::int32_t> handles;
    if (const auto* list = modules.longs())
        handles = *list; // indexed from its first element
    translate::CTranslateDlg dialog(handles);
    if (!dialog.IsCreated())
        return 1;
    // Without a display nobody could end the dialog: it closes at once.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return 1;
    return dialog.exec() != 0 ? 1 : 0;
}

MOX_EXPORT com::HRESULT DllGetClassObject(const com::Guid&, const com::Guid&, void** object)
{
    if (object)
        *object = nullptr;
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

MOX_EXPORT com::HRESULT DllCanUnloadNow() { return com::S_OK; }

// The tool has no classes to register.
MOX_EXPORT com::HRESULT DllRegisterServer() { return com::S_OK; }
