#pragma once
// Why a file operation failed, as a user text ends with it ("MPR-Datei [...]
// kann nicht geöffnet werden: <reason>"). The common reasons (no permission,
// no such file or folder, a path through a file, a full disk or quota, a
// read-only file system, a folder where a file belongs) come from the
// module's string table, so that they stand in the user's language whatever
// the process's locale: a job from cron runs in the C locale, whose reasons
// are English. Any other error number is said as the system says it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mox::kit {

// The module's text of a string id (none when it has none).
using ReasonTexts = std::function<std::optional<std::string>(std::uint32_t id)>;

// The reason of error number `code`; the system's text where `texts` is
// empty or lacks the reason's string.
std::string systemReason(int code, const ReasonTexts& texts);

} // namespace mox::kit
