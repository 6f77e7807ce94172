#pragma once
// The standard-output file channel (kind 8): while it has a file name, the
// process's standard output is redirected into that file, so everything the
// process prints lands there together with the channel's records. Closing
// gives standard output back to where it went before.

#include "base/QTraceChannel.h"

#include <cstdio>

class CQTraceStdFile : public CQTraceChannel {
public:
    CQTraceStdFile() { open(); }
    ~CQTraceStdFile() override { close(); }

    // Closes the file, takes the name and opens the new file at once.
    void setFileName(const CQString& name) override;
    void writeRecord(const CQString& record) override;
    // Standard output while it is redirected into the file, else null.
    std::FILE* getStream() const { return stream; }

private:
    void open();
    void close();

    std::FILE* stream = nullptr;
};
