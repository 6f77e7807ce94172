#pragma once
// A module's language support: the automation class "<Module>.NlsSupport".
// Activate (1) creates the module's language manager with its language
// thread, loads the language library <module path without extension>
// <language>.res beside the module and takes the module's texts from it;
// language changes then run on the activating thread (through its event
// loop) and end in the module's own hook. While active the module holds its
// module lock, so it is never unloaded under its language thread.
// Activate (0) goes back to the module's own texts, releases the manager and
// the lock. Failures are traced and swallowed: both members answer S_OK.
//
// A module declares its interface with its own identifier and serves it:
//
//   struct INlsSupport : kit::NlsSupportMembers {
//       static constexpr com::Guid iid{"{...}"};
//   };
//   void languageChanged() { ... tell the module's windows ... }
//   using CNlsSupportObj = kit::CNlsSupportObj<INlsSupport, &languageChanged>;
//   // class table: {CLSID_NlsSupport, "Mod.NlsSupport.1", "Mod.NlsSupport", "NlsSupport Class",
//   //               com::creator<CNlsSupportObj>}

#include "modkit/ModuleResources.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"
#include "platform/automation/OutParam.h"

namespace mox::kit {

// The members of INlsSupport, the same in every module; only the interface
// identifier is the module's own.
struct NlsSupportMembers {
    enum : com::DispId { Activate = 1, GetLanguageModuleHandle = 2 };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Activate>(Activate, "Activate"),
        com::method<&T::GetLanguageModuleHandle>(GetLanguageModuleHandle, "GetLanguageModuleHandle"));
};

// Called on the activating thread after every language switch, once the
// module's texts come from the new library.
using LanguageChangedFn = void (*)();

// Switches the module's language support on or off (module-wide: a second
// activation changes nothing, nor does deactivating an inactive one).
void activateLanguage(bool on, LanguageChangedFn changed);
bool languageActive();

template <class Interface, LanguageChangedFn Changed = nullptr>
class CNlsSupportObj : public com::Object<CNlsSupportObj<Interface, Changed>,
                                          com::Dispatch<CNlsSupportObj<Interface, Changed>, Interface>> {
public:
    com::HRESULT Activate(long bYes)
    {
        activateLanguage(bYes != 0, Changed);
        return com::S_OK;
    }
    // The handle of the module's current resources: the language library once active.
    com::HRESULT GetLanguageModuleHandle(long* lphModule)
    {
        com::setOut(lphModule, ModuleResources::Instance().Handle());
        return com::S_OK;
    }
};

} // namespace mox::kit
