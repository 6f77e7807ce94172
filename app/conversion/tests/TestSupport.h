#pragma once
// Test support of the conversion: the real modules registered into a
// temporary registry and created by ProgID, and a message list that records
// what the real message log passes on.

#include "app/conversion/ConversionRun.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/ServerInterfaces.h"
#include "controls/msglog/DLedra60List.h"
#include "platform/automation/Creation.h"
#include "platform/automation/Object.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mox::conversion::testing {

inline const std::string kBin = MOX_BIN_DIR;
inline const std::string kData = MOX_TEST_DATA_DIR;

struct Message {
    short level;
    std::string text;
    long source1, source2;
};

struct RecordingListDesc {
    static constexpr com::Guid iid = msglog::DLedra60List::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::methodRet<&T::AddMessage>(msglog::DLedra60List::AddMessage,
                                                                                       "AddMessage"));
};

class RecordingList : public com::Object<RecordingList, com::Dispatch<RecordingList, RecordingListDesc>> {
public:
    std::vector<Message> messages;
    com::HRESULT AddMessage(short level, const std::string& text, short, short, long source1, long source2, long* added)
    {
        messages.push_back({level, text, source1, source2});
        if (added)
            *added = 1;
        return com::S_OK;
    }
    // The messages of a level, their texts.
    std::vector<std::string> At(short level) const
    {
        std::vector<std::string> out;
        for (const Message& m : messages)
            if (m.level == level)
                out.push_back(m.text);
        return out;
    }
    bool Has(const std::string& part) const
    {
        for (const Message& m : messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// The real message log with a recording list, in a temporary registry
// holding the given modules.
class LogFixture : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    com::ComPtr<com::IDispatch> log;
    com::ComPtr<RecordingList> list = RecordingList::create();

    void Register(const std::string& module)
    {
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/" + module}), 0) << module;
    }
    com::ComPtr<com::IDispatch> Create(const char* progId)
    {
        com::ComPtr<com::IDispatch> d;
        EXPECT_EQ(com::createInstance(progId, d), com::S_OK) << progId << ": " << com::lastErrorText();
        return d;
    }
    void SetUp() override
    {
        com::freeUnusedLibraries();
        Register("Ledra60.so");
        log = Create("Ledra60.MsgLog");
        ASSERT_TRUE(log);
        com::invoke(log, IMsgLog::AttachList, list->identity());
        com::invoke(log, IMsgLog::ListEnable, 1L);
    }
    void TearDown() override
    {
        if (log)
            com::invoke(log, IMsgLog::DetachList);
        log.reset();
        com::freeUnusedLibraries();
    }
};

// Stores the profile tree as "profile.ini" in dir and loads it into the
// profile editor.
inline void LoadProfileTree(com::IDispatch* editor, const postproc::ProfileTree& tree, const std::filesystem::path& dir)
{
    const std::vector<std::uint8_t> bytes = postproc::ProfileFile::StoreTree(tree);
    const std::filesystem::path path = dir / "profile.ini";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::int32_t ok = 0;
    com::invoke(editor, IEdProfile::LoadProfile, path.string(), &ok);
    ASSERT_EQ(ok, 1);
}

// Loads the drawing and converts with the recording list emptied first; with
// MOX_SHOW_LOG set the run's messages are printed.
inline short ConvertDrawing(CDocConnection& connection, RecordingList& list, const std::string& drawingPath)
{
    EXPECT_TRUE(connection.LoadDrawing(drawingPath, 2));
    list.messages.clear();
    const short level = CConversionRun(connection).Convert();
    if (std::getenv("MOX_SHOW_LOG"))
        for (const Message& m : list.messages)
            std::printf("LOG %d %s\n", m.level, m.text.c_str());
    return level;
}

} // namespace mox::conversion::testing
