#pragma once
// Helpers shared by the profile tests: byte literals and a recording message log.

#include "postproc/ProfileMessages.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mox::postproc::testing {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
}

inline void append(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

struct LoggedMessage {
    int level;
    int id;
    std::vector<MessageArg> args;
};

class RecordingMessages : public IProfileMessages {
public:
    void Log(int level, int stringId, const std::vector<MessageArg>& args) override
    {
        messages.push_back({level, stringId, args});
    }
    std::vector<LoggedMessage> messages;
};

// The bytes that a new profile (options 1 and 2, one empty rule) is stored as.
inline Bytes NewProfileBytes()
{
    Bytes b;
    append(b, {0x02, 0, 0, 0});
    append(b, {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00});
    append(b, "COption");
    append(b, {0x01, 0, 0, 0, 0x01});
    append(b, "1");
    append(b, {0x01, 0x80});
    append(b, {0x02, 0, 0, 0, 0x0B});
    append(b, "|MAT=DORVAN");
    append(b, {0x01, 0, 0, 0});
    append(b, {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00});
    append(b, "CRule");
    append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF});
    append(b, {0, 0, 0, 0});
    return b;
}

} // namespace mox::postproc::testing
