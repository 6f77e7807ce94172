#pragma once
// The real message log (Ledra60.MsgLog) and the real drawing document
// (Figura60.CadDoc60), created by ProgID from the build tree's registry, with
// a list stand-in that records every message the log passes on (level, text,
// mark and source), so tests read back exactly what a user would see.

#include "caddoc/ICadDoc60.h"
#include "controls/msglog/testing/RecordingList.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace mox::postproc::testing {

// Points the registry at the build tree's one (where every module is
// registered) while it lives.
class BuildRegistry {
public:
    BuildRegistry()
    {
        if (const char* old = std::getenv("QUORIN_REGISTRY"))
            m_previous = old;
        setenv("QUORIN_REGISTRY", MOX_BIN_DIR "/../registry", 1);
    }
    ~BuildRegistry()
    {
        if (m_previous)
            setenv("QUORIN_REGISTRY", m_previous->c_str(), 1);
        else
            unsetenv("QUORIN_REGISTRY");
    }
    BuildRegistry(const BuildRegistry&) = delete;
    BuildRegistry& operator=(const BuildRegistry&) = delete;

private:
    std::optional<std::string> m_previous;
};

using LoggedLine = msglog::testing::LoggedMessage;
using msglog::testing::RecordingList;

// A real message log with a recording list attached.
class RealLog {
public:
    RealLog()
    {
        EXPECT_EQ(com::createInstance("Ledra60.MsgLog", m_log), com::S_OK) << com::lastErrorText();
        if (m_log)
            com::invoke(m_log, msglog::IMsgLog::AttachList, static_cast<com::IUnknown*>(m_list->identity()));
    }
    ~RealLog()
    {
        if (m_log) {
            com::invoke(m_log, msglog::IMsgLog::DetachList);
            com::invoke(m_log, msglog::IMsgLog::File, com::Variant(), com::Variant());
        }
    }
    com::IDispatch* get() const { return m_log.get(); }
    std::vector<LoggedLine>& lines() { return m_list->messages; }
    // Opens a log file with the given log items (trace lines go only there).
    void OpenFile(const std::string& path, const std::string& items)
    {
        com::invoke(m_log, msglog::IMsgLog::File, path, items);
    }

private:
    com::ComPtr<com::IDispatch> m_log;
    com::ComPtr<RecordingList> m_list = RecordingList::create();
};

} // namespace mox::postproc::testing
