/*
 * Keeps one context's settings in a fixed array and moves them between that array, the registry
 * and an old INI profile. The static functions work on names alone: Find and Delete search both
 * hives through namesIn and ignore case, so a context is reached under the spelling its key has.
 * Load resets the array, locates the key, then fills the settings value by value and may put
 * questions on the way. Save writes the array, and the list built by AskList, back under the
 * current user.
 */
#include "postproc/ContextSettings.h"

#include "platform/automation/Dispatch.h"
#include "platform/registry/RegistryKey.h"
#include "postproc/ContextQuestions.h"
#include "postproc/Mox4IniFile.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/MsgLogText.h"

namespace mox::postproc {
namespace {

using namespace mox::reg;

using com::equalsNoCase;

// The sub-key names of the context list key in one hive, in registry order.
std::vector<std::string> namesIn(HKEY root)
{
    // The names are copied out before a caller acts on them, so Delete can remove keys without
    // disturbing a running enumeration.
    std::vector<std::string> names;
    CRegistryKey key("Software\\Dorvan\\Mox", root);
    CRegistryValue entry;
    for (bool more = key.EnumKeys(entry, "Context"); more; more = CRegistryKey::EnumNext(entry))
        if (const char* name = entry.GetString())
            names.emplace_back(name);
    return names;
}

} // namespace

CContextSettings::CContextSettings()
{
    for (int i = 0; i < CContextSetting::kCount; ++i)
        m_settings[static_cast<std::size_t>(i)].SetIndex(i);
}

void CContextSettings::Reset()
{
    for (CContextSetting& s : m_settings)
        s.Reset();
}

// A name is appended to kKeyPath, where a backslash would lead to a deeper key. "a.b" passes,
// "a..b" does not.
bool CContextSettings::IsValidName(std::string_view name)
{
    if (name.empty() || name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos
        || name.find("..") != std::string_view::npos)
        return false;
    // Unsigned bytes keep UTF-8 names valid: 0xC4 is 196 here, while as a signed char it would be
    // negative and count as below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string CContextSettings::ReadDefaultName()
{
    std::string name;
    if (regGetString(HKEY_CURRENT_USER, kKeyPath, "", name) && !name.empty())
        return name;
    // An empty name of the user counts as none, so writing "" through WriteDefaultName brings the
    // machine's default back into force.
    name.clear();
    regGetString(HKEY_LOCAL_MACHINE, kKeyPath, "", name);
    return name;
}

bool CContextSettings::WriteDefaultName(const std::string& name)
{
    return regSetString(HKEY_CURRENT_USER, kKeyPath, "", name);
}

std::optional<CContextSettings::Location> CContextSettings::Find(const std::string& name)
{
    if (!IsValidName(name))
        return std::nullopt;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const std::string& n : namesIn(root))
            if (equalsNoCase(n, name))
                return Location{root, n};
    return std::nullopt;
}

std::vector<std::string> CContextSettings::ListNames()
{
    std::vector<std::string> names = namesIn(HKEY_LOCAL_MACHINE);
    // With A and B on the machine and b and C for the user the result is A, B, C: the machine's
    // spelling wins.
    for (const std::string& n : namesIn(HKEY_CURRENT_USER)) {
        bool listed = false;
        for (const std::string& m : names)
            listed = listed || equalsNoCase(m, n);
        if (!listed)
            names.push_back(n);
    }
    return names;
}

bool CContextSettings::Delete(const std::string& name)
{
    if (!IsValidName(name))
        return false;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const std::string& n : namesIn(root))
            if (equalsNoCase(n, name))
                regDeleteTree(root, std::string(kKeyPath) + "\\" + n);
    // The outcome is read back from the registry, so a name that neither hive held also gives
    // true.
    return !Exists(name);
}

bool CContextSettings::Load(const std::string& name, com::IDispatch* log, ReloadRequest* request)
{
    // Reset comes before the checks, so a failed load leaves defaults and not the previous
    // context.
    Reset();
    if (name.empty()) {
        CMsgLogText::LogId(log, 3, IDS_CTX_NONAME);
        return false;
    }
    if (!IsValidName(name)) {
        CMsgLogText::LogId(log, 3, IDS_CTX_BADNAME, {name});
        return false;
    }
    const std::optional<Location> where = Find(name);
    if (!where) {
        CMsgLogText::LogId(log, 3, IDS_CTX_NOTFOUND, {name});
        return false;
    }
    CRegistryKey key(kKeyPath, where->root);
    CRegistryValue askList;
    // The ask list has to be there before the loop, which consults it for every value it
    // recognises.
    key.ReadOrWriteDefault(askList, where->keyName.c_str());

    CRegistryValue entry;
    // Questions come in the order in which the registry lists the values, not in array order. A
    // setting without a stored value keeps its default and is not asked, even when the ask list
    // names it.
    for (bool more = key.EnumValues(entry, where->keyName.c_str()); more; more = CRegistryKey::EnumNext(entry)) {
        const char* valueName = nullptr;
        const unsigned char* data = nullptr;
        DWORD type = REG_NONE;
        if (!entry.GetValueEntry(valueName, data, type) || !valueName || type != REG_SZ)
            continue;
        for (CContextSetting& s : m_settings) {
            if (!equalsNoCase(valueName, s.RegistryName()))
                continue;
            s.SetValue(reinterpret_cast<const char*>(data));
            s.SetAsked(askList.Find(s.RegistryName(), false) >= 0);
            if (s.IsAsked() && s.IsAvailable() && request) {
                if (!IContextQuestions::Current().CanAsk()) {
                    CMsgLogText::LogId(log, 3, IDS_CTX_CANNOTASK, {name, s.Caption()});
                    request->cancelled = true;
                } else {
                    s.Edit(nullptr, request);
                }
            }
            break;
        }
        if (request && request->cancelled)
            break;
    }
    // A cancelled question also ends here with true; the caller learns of it from
    // request->cancelled.
    return true;
}

std::string CContextSettings::AskList() const
{
    std::string list;
    for (const CContextSetting& s : m_settings)
        if (s.IsAsked()) {
            if (!list.empty())
                list += ',';
            list += s.RegistryName();
        }
    return list;
}

bool CContextSettings::Save(const std::string& name, bool create) const
{
    if (!IsValidName(name))
        return false;
    const std::string path = std::string(kKeyPath) + "\\" + name;
    if (create) {
        HKEY made = 0;
        if (regCreateKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &made) != ERROR_SUCCESS)
            return false;
        // The handle only served to make the key; the writes below go by path.
        regCloseKey(made);
    } else {
        // The main program's own key: without it nothing is written, and that is a failure.
        HKEY parent = 0;
        if (regOpenKey(HKEY_CURRENT_USER, kParentPath, KEY_READ, &parent) != ERROR_SUCCESS)
            return false;
        regCloseKey(parent);
    }
    bool ok = true;
    // The call stands left of &&, so one failed write does not skip the rest, and the failure
    // stays in ok.
    for (const CContextSetting& s : m_settings)
        ok = regSetString(HKEY_CURRENT_USER, path, s.RegistryName(), s.Value()) && ok;
    return regSetString(HKEY_CURRENT_USER, path, "", AskList()) && ok;
}

void CContextSettings::ReadIniPaths(const CMox4IniFile& ini)
{
    Reset();
    constexpr std::pair<int, const char*> kPaths[] = {
        {CContextSetting::Dxf, "INI_XDIR"}, {CContextSetting::Mpr, "INI_MDIR"}, {CContextSetting::Mel, "INI_PDIR"}};
    for (const auto& [index, key] : kPaths)
        if (const std::optional<std::string> v = ini.Get("GLOBAL", key, 259); v && !v->empty())
            (*this)[index].SetValue(*v);
}

} // namespace mox::postproc
