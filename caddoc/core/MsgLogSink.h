#pragma once
// The log sink of the geometry parts over the module's message-log client:
// messages go to the IMsgLog the caller holds (nothing when it is null).

#include "caddoc/core/LogSink.h"
#include "platform/automation/Dispatch.h"

class CMsgLogSink : public CLogSink {
public:
    explicit CMsgLogSink(mox::com::IDispatch* log) : log_(log) {}
    void LogText(int level, int id, const char* argument) override;
    void SetLog(mox::com::IDispatch* log) { log_ = log; }

private:
    mox::com::IDispatch* log_;
};
