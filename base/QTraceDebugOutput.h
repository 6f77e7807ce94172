#pragma once
// The debugger output channel (kind 4). A Linux process has no debugger
// output stream of its own: the records go to standard error, which a
// debugger, a terminal or a service manager's journal shows.

#include "base/QTraceChannel.h"

class CQTraceDebugOutput : public CQTraceChannel {
public:
    void writeRecord(const CQString& record) override;
};
