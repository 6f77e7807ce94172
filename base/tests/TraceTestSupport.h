#pragma once
// Shared pieces of the trace writer tests: a fixed clock and fixed ids, the
// error path recorded, a temporary working directory, the module's trace
// state reset around each test, and the XML tools run without a shell.

#include "base/QTrace.h"
#include "base/QTraceChannel.h"
#include "base/QTraceXmlFile.h"

#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tracetest {

// 6 May 2024, 07:08:09, process 1234, thread 5678.
class FixedEnvironment : public CQTraceEnvironment {
public:
    std::tm localTime() const override
    {
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 4;
        t.tm_mday = 6;
        t.tm_hour = 7;
        t.tm_min = 8;
        t.tm_sec = 9;
        return t;
    }
    std::int64_t now() const override { return 1714979289; }
    std::uint32_t processId() const override { return 1234; }
    std::uint32_t threadId() const override { return 5678; }
    void reportError(const CQString& reason) override { errors.push_back(reason); }

    std::vector<CQString> errors;
};

// Each test in a fresh working directory (the option defaults name files
// there) with the fixed environment and no default trace object.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        setTraceEnvironment(&environment);
        CQTraceXmlFile::resetModuleState();
        CQTrace::releaseDefault();
    }
    void TearDown() override
    {
        CQTrace::releaseDefault();
        setTraceEnvironment(nullptr);
        std::filesystem::current_path(previousDir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string read(const std::string& name) const { return mox::testing::readFile(dir / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    mox::testing::ScopedTempDir dir{"mox-trace"};
    FixedEnvironment environment;
    std::filesystem::path previousDir;
};

// Runs a tool found on PATH (through env, no shell) with its standard output
// and error going to outFile (or nowhere); the exit code, -1 when it did not run.
inline int runTool(std::vector<std::string> argv, const std::string& outFile = "/dev/null")
{
    argv.insert(argv.begin(), "/usr/bin/env");
    return mox::testing::runProgram(std::move(argv), outFile);
}

// Sends a standard stream (1 or 2) into a file while it lives.
class CapturedStream {
public:
    CapturedStream(int fd, const std::string& file) : fd_(fd)
    {
        std::fflush(nullptr);
        saved_ = ::dup(fd_);
        int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(target, fd_);
        ::close(target);
    }
    ~CapturedStream()
    {
        std::fflush(nullptr);
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

private:
    int fd_;
    int saved_;
};

} // namespace tracetest
