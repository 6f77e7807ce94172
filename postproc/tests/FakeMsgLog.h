/*
 * Appends one entry per call, in call order, to a public list that a test compares with what it
 * expects. The dispatch table maps DISPIDs to the methods, so a call made by number and a direct
 * C++ call end in the same code. Nothing clears the list; a test that wants a fresh one has to do
 * so itself.
 */
#pragma once
// A message log that records what reaches it through the DISPIDs of IMsgLog's
// logging members, for tests of the module's message texts.

#include "modkit/IMsgLog.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"

#include <string>
#include <vector>

namespace mox::postproc::testing {

// Takes the interface id and the numbers from IMsgLog itself, so the fake can't drift from them.
struct FakeMsgLogDesc {
    using I = msglog::IMsgLog;
    static constexpr com::Guid iid = I::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::AddR>(I::AddR, "AddR"),
                                                        com::method<&T::AddT>(I::AddT, "AddT"),
                                                        com::method<&T::AddTM>(I::AddTM, "AddTM"),
                                                        com::method<&T::AddTMS>(I::AddTMS, "AddTMS"),
                                                        com::method<&T::AddTS>(I::AddTS, "AddTS"));
};

struct LogEntry {
    std::string member;
    short level;
    std::string text;
    // -1 stands for "no position given": AddT leaves the default, AddR and AddTS pass it to reach
    // the later fields.
    short line = -1, chr = -1;
    long source = 0, sourceValue = 0;
    long module = 0, resId = 0; // AddR
    // Includes member, so equal texts logged through different methods differ.
    bool operator==(const LogEntry&) const = default;
};

class FakeMsgLog : public com::Object<FakeMsgLog, com::Dispatch<FakeMsgLog, FakeMsgLogDesc>> {
public:
    void AddR(short level, long module, long resId)
    {
        entries.push_back({"AddR", level, "", -1, -1, 0, 0, module, resId});
    }
    void AddT(short level, const std::string& text) { entries.push_back({"AddT", level, text}); }
    void AddTM(short level, const std::string& text, short line, short chr)
    {
        entries.push_back({"AddTM", level, text, line, chr});
    }
    void AddTMS(short level, const std::string& text, short line, short chr, long source, long value)
    {
        entries.push_back({"AddTMS", level, text, line, chr, source, value});
    }
    void AddTS(short level, const std::string& text, long source, long value)
    {
        entries.push_back({"AddTS", level, text, -1, -1, source, value});
    }

    std::vector<LogEntry> entries;
};

} // namespace mox::postproc::testing
