#pragma once
// The console channel (kind 0x10): records are written to standard output
// unchanged. On Linux the console is the terminal the process already has;
// the channel never opens one of its own (see osOpenConsole).

#include "base/QTraceChannel.h"

class CQTraceConsole : public CQTraceChannel {
public:
    CQTraceConsole();
    ~CQTraceConsole() override;

    void writeRecord(const CQString& record) override;

private:
    int consoleExisted = 1;
};
