#pragma once
// A stand-in for the message list that records every message the real
// message log passes on to it (level, text, mark and sources), so tests read
// back exactly what a user would see in the list.

#include "controls/msglog/DLedra60List.h"
#include "platform/automation/Object.h"

#include <ostream>
#include <string>
#include <vector>

namespace mox::msglog::testing {

struct LoggedMessage {
    short level;
    std::string text;
    short line, character;
    long source1, source2;
    bool operator==(const LoggedMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LoggedMessage& m)
{
    return os << "{" << m.level << ", \"" << m.text << "\", " << m.line << ", " << m.character << ", " << m.source1
              << ", " << m.source2 << "}";
}

struct RecordingListDesc {
    static constexpr com::Guid iid = DLedra60List::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::methodRet<&T::AddMessage>(DLedra60List::AddMessage,
                                                                                       "AddMessage"));
};

class RecordingList : public com::Object<RecordingList, com::Dispatch<RecordingList, RecordingListDesc>> {
public:
    std::vector<LoggedMessage> messages;

    com::HRESULT AddMessage(short level, const std::string& text, short line, short character, long source1,
                            long source2, long* added)
    {
        messages.push_back({level, text, line, character, source1, source2});
        if (added)
            *added = 1;
        return com::S_OK;
    }
    // The texts of the messages of a level.
    std::vector<std::string> At(short level) const
    {
        std::vector<std::string> out;
        for (const LoggedMessage& m : messages)
            if (m.level == level)
                out.push_back(m.text);
        return out;
    }
    // Whether a message contains the text.
    bool Has(const std::string& part) const
    {
        for (const LoggedMessage& m : messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace mox::msglog::testing
