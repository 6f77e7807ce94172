#pragma once
// The installer's command line: a sequence of parts, each enclosed in double
// quotes; text outside the quotes is ignored and an opening quote without a
// closing one is no part. The parts become an argument vector without their
// quotes, the first naming the program. An empty first part is skipped, so
// the next part names the program; later empty parts stay empty arguments.

#include <string>
#include <string_view>
#include <vector>

namespace mox::install {

struct QuotedCommand {
    int completeParts = 0;
    std::vector<std::string> arguments;
};

QuotedCommand splitQuotedCommand(std::string_view commandLine);

} // namespace mox::install
