/*
 * Splits a command line in one pass over its double quotes, counting each closed pair and
 * collecting the text between.
 */
#include "install/support/QuotedCommand.h"

namespace mox::install {

QuotedCommand splitQuotedCommand(std::string_view commandLine)
{
    QuotedCommand result;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = commandLine.find('"', pos);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = commandLine.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        ++result.completeParts;
        const std::string_view part = commandLine.substr(open + 1, close - open - 1);
        // For `"" "p"` both parts are counted, but only p becomes an argument.
        if (!(part.empty() && result.arguments.empty()))
            result.arguments.emplace_back(part);
        pos = close + 1;
    }
    return result;
}

} // namespace mox::install
