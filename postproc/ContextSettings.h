#pragma once
// CContextSettings: the seven settings of one context and the registry
// layout of the named contexts:
//   HKEY_CURRENT_USER / HKEY_LOCAL_MACHINE "Software\Dorvan\Mox\Context"
//     default value: the name of the default context (the current user's when not empty)
//     one sub-key per context: values "Dxf", "Mpr", "Mel", "Ini", "CSD", "CXL", "NM8";
//     default value: the settings asked on reload, joined by ","
// Contexts are looked up in the current user's hive first; they are written
// there only. A context name is one key name: names that are empty or hold
// "\", "/", "..", or a control character are refused everywhere.

#include "platform/automation/Dispatch.h"
#include "platform/registry/Registry.h"
#include "postproc/ContextSetting.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::postproc {

class CMox4IniFile;

class CContextSettings {
public:
    static constexpr const char* kKeyPath = "Software\\Dorvan\\Mox\\Context";
    // The key that must exist before a context is saved without creating it.
    static constexpr const char* kParentPath = "Software\\Dorvan\\Mox";

    CContextSettings();

    CContextSetting& operator[](int index) { return m_settings[static_cast<std::size_t>(index)]; }
    const CContextSetting& operator[](int index) const { return m_settings[static_cast<std::size_t>(index)]; }

    // Every setting to its default, flags cleared.
    void Reset();

    static bool IsValidName(std::string_view name);
    static std::string ReadDefaultName();
    static bool WriteDefaultName(const std::string& name);
    // The hive that holds the context (the current user's first), with the
    // name as the registry spells it; none when neither holds it.
    struct Location {
        mox::reg::HKEY root;
        std::string keyName;
    };
    static std::optional<Location> Find(const std::string& name);
    static bool Exists(const std::string& name) { return Find(name).has_value(); }
    // The context names of the local machine in registry order, then those of
    // the current user that are not listed yet (case ignored).
    static std::vector<std::string> ListNames();
    // Removes the context from every hive that holds it; false (and the
    // context may stay) when a hive refused.
    static bool Delete(const std::string& name);

    // Loads the named context (messages 158, 157 and the refusal of a bad name
    // into the log, which may be null). With a request, settings marked
    // ask-on-reload are asked as they are read; a cancelled question stops
    // reading and the later settings keep their defaults. Without a display
    // nothing is asked: the reason is logged and the request is cancelled.
    bool Load(const std::string& name, com::IDispatch* log, ReloadRequest* request);
    // Writes the settings and the ask list to the current user's hive. With
    // create the context's key path is made; without it the key
    // "Software\Dorvan\Mox" must exist. False when anything could not be written.
    bool Save(const std::string& name, bool create) const;
    // The ask list as it is stored ("Mpr,Mel").
    std::string AskList() const;

    // Dxf, Mpr and Mel from section GLOBAL of an old INI profile (INI_XDIR,
    // INI_MDIR, INI_PDIR, at most 259 characters, when not empty); every other
    // setting at its default.
    void ReadIniPaths(const CMox4IniFile& ini);

private:
    std::array<CContextSetting, CContextSetting::kCount> m_settings;
};

} // namespace mox::postproc
