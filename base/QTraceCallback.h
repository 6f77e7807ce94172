#pragma once
// The callback channel (kind 0x20): each record is handed, field by field, to
// a function registered with the trace object. The function runs under the
// module's trace lock and must not write trace records itself. Without a
// function the record is dropped, but the nesting depth is still counted.

#include "base/QTraceChannel.h"

#include <cstdint>

// level, source file name (after its directories, with a trailing blank),
// line, source, text, thread id, process id, time (seconds since 1970), depth.
using CQTraceCallbackFunction = void (*)(std::int32_t level, const CQString& file, std::int32_t line,
                                         const CQString& source, const CQString& text, std::uint32_t threadId,
                                         std::uint32_t processId, std::uint32_t time, std::int32_t depth);

class CQTraceCallback : public CQTraceChannel {
public:
    // Captures the record (out stays empty).
    void formatRecord(std::int32_t level, const char* file, std::int32_t line, const char* source, const char* text,
                      CQString& out) override;
    // Calls the function with the captured record; its exceptions are swallowed.
    void writeRecord(const CQString& record) override;
    void setCallback(CQTraceCallbackFunction function) { callback = function; }

private:
    std::int32_t level = 0;
    CQString recordFile;
    std::int32_t line = 0;
    CQString source;
    CQString text;
    std::uint32_t threadId = 0;
    std::uint32_t processId = 0;
    std::uint32_t time = 0;
    CQTraceCallbackFunction callback = nullptr;
};
