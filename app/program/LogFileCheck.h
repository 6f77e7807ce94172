#pragma once
// The message log file of the command line ("Logfile=") is opened for writing
// from its start: were it the drawing, the profile or the MPR file of the run
// under another name, the drawing and the profile would be truncated before
// they are read, and the former MPR file before it is replaced.

#include "app/program/Mox5CommandLineInfo.h"

#include <optional>
#include <string>

namespace mox::app {

// Why the log file must not be opened: the message (program string) that
// names it and the file it is (the same file by device and inode); nothing
// when it may be opened or names no existing file. The MPR file is the one
// the context of the command line gives the drawing.
std::optional<std::string> LogFileRefusal(const CMox5CommandLineInfo& commandLine);

} // namespace mox::app
