/*
 * Finds the profile set as default in the registry and tells whether it is the one open in the
 * editor, comparing the names first and then the files themselves.
 */
#include "app/program/DefaultProfileChoice.h"

#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"

#include <filesystem>
#include <system_error>

namespace mox::app {

DefaultProfileChoice ActiveDefaultProfileChoice(const std::string& defaultProfile, const std::string& editorFile)
{
    if (defaultProfile.empty())
        return DefaultProfileChoice::None;
    if (editorFile.empty())
        return DefaultProfileChoice::Other;
    if (defaultProfile == editorFile)
        return DefaultProfileChoice::Current;
    // The same file under another spelling ("./a.ini", a link) is the same profile.
    std::error_code ec;
    // With the error code given, a file that does not exist yields false instead of an exception,
    // and so Other.
    return std::filesystem::equivalent(defaultProfile, editorFile, ec) ? DefaultProfileChoice::Current
                                                                        : DefaultProfileChoice::Other;
}

std::string ReadDefaultProfilePath()
{
    for (const auto root : {reg::HKEY_CURRENT_USER, reg::HKEY_LOCAL_MACHINE}) {
        CRegistryKey key("Software\\Dorvan\\Mox\\Profile", root);
        CRegistryValue value;
        // An empty value counts as none, so the search goes on from the user's key to the
        // machine's.
        if (key.ReadOrWriteDefault(value) && value.GetString() && *value.GetString())
            return value.GetString();
    }
    return {};
}

} // namespace mox::app
