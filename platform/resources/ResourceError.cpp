/*
 * Formats a ResourceError for display and fills one in for callers that stop with false.
 */
#include "platform/resources/ResourceError.h"

#include <cstdio>

namespace mox::res {

std::string ResourceError::text() const
{
    if (!hasOffset)
        return message;
    // 14 fixed characters, up to 16 hex digits, the bracket and the terminator need at most 32
    // bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, " (at offset 0x%llx)", static_cast<unsigned long long>(offset));
    return message + buf;
}

bool fail(ResourceError* error, std::string message)
{
    if (error) {
        error->message = std::move(message);
        // Resets what an earlier failAt may have left in a reused object.
        error->offset = 0;
        error->hasOffset = false;
    }
    return false;
}

bool failAt(ResourceError* error, std::uint64_t offset, std::string message)
{
    if (error) {
        error->message = std::move(message);
        error->offset = offset;
        error->hasOffset = true;
    }
    return false;
}

} // namespace mox::res
