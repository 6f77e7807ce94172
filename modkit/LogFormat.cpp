#include "modkit/LogFormat.h"

#include <vector>

namespace mox::msglog {

namespace {

constexpr std::string_view kConversions = "CEGSXcdefginopsux";
constexpr std::string_view kFlags = "-+ #0";

bool isOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// One "%" directive as the formatter reads it: how many arguments it takes
// and whether a written width or precision is beyond the formatter's limit.
struct DirectiveScan {
    std::size_t arguments = 0;
    bool outOfRange = false;
};

DirectiveScan scanDirective(std::string_view directive)
{
    DirectiveScan scan;
    std::string body;
    for (char c : directive.substr(1, directive.size() - 2))
        if (c != 'h' && c != 'l' && c != 'L')
            body += c;
    std::size_t k = 0;
    while (k < body.size() && isOneOf(body[k], kFlags))
        ++k;
    auto number = [&] {
        long long v = 0;
        for (; k < body.size() && body[k] >= '0' && body[k] <= '9'; ++k)
            v = std::min<long long>(v * 10 + (body[k] - '0'), 1 << 20);
        if (v > CSafeFormat::maxWidth)
            scan.outOfRange = true;
    };
    if (k < body.size() && body[k] == '*')
        ++scan.arguments, ++k;
    else
        number();
    if (k < body.size() && body[k] == '.') {
        ++k;
        if (k < body.size() && body[k] == '*')
            ++scan.arguments, ++k;
        else
            number();
    }
    if (k != body.size())
        return {}; // not a directive the formatter knows: written as it stands
    ++scan.arguments;
    return scan;
}

} // namespace

std::string formatLogText(std::string_view format, std::span<const CSafeFormat::Arg> args)
{
    // The directives with a width out of range become plain text and give
    // up their arguments; the rest goes to the checked formatter.
    std::string checked;
    std::vector<CSafeFormat::Arg> kept;
    std::size_t next = 0;
    bool rewritten = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || (i > 0 && format[i - 1] == '\\')) {
            checked += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            checked += "%%";
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && !isOneOf(format[j], kConversions))
            ++j;
        if (j >= format.size()) {
            checked.append(format.substr(i));
            break;
        }
        const std::string_view directive = format.substr(i, j + 1 - i);
        const DirectiveScan scan = scanDirective(directive);
        if (scan.outOfRange) {
            checked += kWidthOutOfRange;
            next += scan.arguments;
            rewritten = true;
        } else {
            checked.append(directive);
            for (std::size_t a = 0; a < scan.arguments && next < args.size(); ++a)
                kept.push_back(args[next++]);
        }
        i = j;
    }
    for (; next < args.size(); ++next)
        kept.push_back(args[next]);
    const std::string_view use = rewritten ? std::string_view(checked) : format;
    std::optional<CQString> text = CSafeFormat::format(use, rewritten ? std::span<const CSafeFormat::Arg>(kept) : args);
    if (!text)
        return std::string(format) + kMalformedFormat;
    return *text;
}

} // namespace mox::msglog
