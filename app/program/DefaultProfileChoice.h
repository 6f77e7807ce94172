#pragma once
// Which entry of the menu of the profile loaded at start is in effect, for
// its check mark.

#include <string>

namespace mox::app {

enum class DefaultProfileChoice { None, Current, Other };

// None without a default profile; Current when the default is the profile
// the editor holds; Other for any other default.
DefaultProfileChoice ActiveDefaultProfileChoice(const std::string& defaultProfile, const std::string& editorFile);

// The default profile as the profile editor reads it at start: the default
// value of "Software\Dorvan\Mox\Profile" in HKEY_CURRENT_USER, else in
// HKEY_LOCAL_MACHINE; empty when there is none.
std::string ReadDefaultProfilePath();

} // namespace mox::app
