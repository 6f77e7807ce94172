#pragma once
// The narrow channels through which the profile file operations reach the
// rest of the module: the message log (texts by string id of the module's
// string table, printf arguments), the old INI import and the overwrite question.

#include "modkit/SystemReason.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mox::postproc {

class ProfileTree;

using MessageArg = std::variant<std::string, long>;

class IProfileMessages {
public:
    virtual ~IProfileMessages() = default;
    virtual void Log(int level, int stringId, const std::vector<MessageArg>& args) = 0;
    // Why a file operation failed with error number `code`, in the module's
    // texts; without them as the system says it.
    virtual std::string SystemReason(int code) { return kit::systemReason(code, {}); }
};

// String ids of the messages the profile file logs.
inline constexpr int kMsgFileAccess = 163; // "Fehler beim Dateizugriff:\nDatei [%s]\nFehler [OS%ld / %ld : %s]"
inline constexpr int kMsgFileFormat = 164; // "Fehler beim Dateiformat:\nDatei [%s]\nFehler [%ld : %s]"
inline constexpr int kMsgNoProfile = 166; // "Kein Profil geladen ..."

class IIniImport {
public:
    virtual ~IIniImport() = default;
    // Offered a file that is no profile archive: nothing when the file is no
    // old INI profile (or its dialog cannot be shown), else the dialog's result.
    virtual std::optional<int> Offer(const std::string& path, ProfileTree& tree) = 0;
};

// Asked before a write-protected profile is overwritten (string 255, caption
// 134, Yes/No); true for Yes.
using OverwriteQuestion = std::function<bool(const std::string& path)>;

} // namespace mox::postproc
