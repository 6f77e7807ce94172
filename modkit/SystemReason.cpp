/*
 * Words the end of an error text from an errno value: the code is mapped to a string id, the
 * caller's lookup turns the id into text, and strerror answers whenever one of these steps yields
 * nothing.
 */
#include "modkit/SystemReason.h"

#include "modkit/SystemReasonIds.h"

#include <cerrno>
#include <cstring>

namespace mox::kit {
namespace {

std::uint32_t reasonId(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return IDS_REASON_NO_PERMISSION;
    case ENOENT:
        return IDS_REASON_NOT_FOUND;
    case ENOTDIR:
        return IDS_REASON_NOT_A_FOLDER;
    case ENOSPC:
        return IDS_REASON_DISK_FULL;
    case EDQUOT:
        return IDS_REASON_QUOTA;
    case EROFS:
        return IDS_REASON_READ_ONLY;
    case EISDIR:
        return IDS_REASON_IS_A_FOLDER;
    default:
        return 0;
    }
}

} // namespace

std::string systemReason(int code, const ReasonTexts& texts)
{
    // An empty string counts as missing too, so the message never ends without a reason.
    if (const std::uint32_t id = reasonId(code); id != 0 && texts)
        if (std::optional<std::string> text = texts(id); text && !text->empty())
            return *text;
    return std::strerror(code);
}

} // namespace mox::kit
