#pragma once
// The plain-text file channel (kind 1). Without flags bit 2 the file is open
// only while a record is written; with it the file stays open (flushed after
// each record) until a backup closes it or the channel is destroyed. While
// std2text is set, records go into the stream lent by the trace object (the
// standard-output file), which this channel never closes.

#include "base/QTraceChannel.h"

#include <cstdio>

class CQTraceTextFile : public CQTraceChannel {
public:
    CQTraceTextFile() = default;
    ~CQTraceTextFile() override;

    void writeRecord(const CQString& record) override;
    // Lends the standard-output file's stream (null: none).
    void setStream(std::FILE* lent) { lentStream = lent; }

private:
    std::FILE* stream = nullptr; // the channel's own file
    std::FILE* lentStream = nullptr; // owned by the standard-output channel
};
