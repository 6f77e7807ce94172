#pragma once
// Test support: stand-ins for what the drawing document talks to. A message
// list that records what the real message log passes on, a view control that
// records SetCadDoc60 and Perform, and an information control registered in
// the module's table that records what the document tells it.

#include "caddoc/DCadView60.h"
#include "caddoc/ICadInfo60.h"
#include "caddoc/document/CadInfoLink.h"
#include "controls/msglog/testing/RecordingList.h"
#include "platform/automation/Object.h"

#include <string>
#include <vector>

namespace mox::caddoc::testing {

using Message = msglog::testing::LoggedMessage;
using msglog::testing::RecordingList;

struct FakeViewDesc {
    static constexpr com::Guid iid = DCadView60::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::SetCadDoc60>(DCadView60::SetCadDoc60,
                                                                                     "SetCadDoc60"),
                                                        com::method<&T::Perform>(DCadView60::Perform, "Perform"));
};

class FakeView : public com::Object<FakeView, com::Dispatch<FakeView, FakeViewDesc>> {
public:
    long document = -1; // the last SetCadDoc60
    std::vector<std::pair<short, short>> performs;
    com::HRESULT SetCadDoc60(long h)
    {
        document = h;
        return com::S_OK;
    }
    com::HRESULT Perform(short cmd, short status)
    {
        performs.emplace_back(cmd, status);
        return com::S_OK;
    }
};

struct FakeInfoDesc {
    static constexpr com::Guid iid = ICadInfo60::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::propGet<&T::GetInstanceHandle>(ICadInfo60::InstanceHandle,
                                                                                            "InstanceHandle"));
};

class FakeInfo : public com::Object<FakeInfo, com::Dispatch<FakeInfo, FakeInfoDesc>>, public CCadInfoLink {
public:
    FakeInfo() : handle_(registerInfoControl(this)) {}
    ~FakeInfo() override { unregisterInfoControl(handle_); }

    CCadDoc60* attached = nullptr;
    std::vector<std::string> calls;

    com::HRESULT GetInstanceHandle(long* h)
    {
        *h = long(handle_);
        return com::S_OK;
    }
    void Attach(CCadDoc60* document) override
    {
        attached = document;
        calls.push_back(document ? "attach" : "detach");
    }
    void RebuildTree() override { calls.push_back("rebuild"); }
    void SyncSelection() override { calls.push_back("sync"); }
    void Repaint() override { calls.push_back("repaint"); }
    void Notify(long a, long b) override { calls.push_back("notify " + std::to_string(a) + " " + std::to_string(b)); }

private:
    Handle32 handle_;
};

} // namespace mox::caddoc::testing
