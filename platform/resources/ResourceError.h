#pragma once
// The error result of every reader and writer of the resources library: what
// is wrong and, for damaged data, the byte offset where it was found.

#include <cstdint>
#include <string>

namespace mox::res {

struct ResourceError {
    std::string message;
    std::uint64_t offset = 0;
    bool hasOffset = false;

    // "message (at offset 0x1c)" or just the message.
    std::string text() const;
};

// Sets *error (when given) and returns false, so parsers can `return fail(...)`.
bool fail(ResourceError* error, std::string message);
bool failAt(ResourceError* error, std::uint64_t offset, std::string message);

} // namespace mox::res
