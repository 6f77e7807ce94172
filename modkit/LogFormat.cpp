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

bool hasControl(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A name with a line break (or another control character) would write lines
// into the log that read like the program's own: shown escaped instead.
std::string escapeControls(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else
            out += c;
    }
    return out;
}

} // namespace

std::string formatLogText(std::string_view format, std::span<const CSafeFormat::Arg> given)
{
    // Texts that go in (names of files, contexts, layers) never carry control characters.
    std::vector<std::string> escaped;
    std::vector<CSafeFormat::Arg> cleaned;
    std::span<const CSafeFormat::Arg> args = given;
    for (const CSafeFormat::Arg& a : given)
        if (a.kind() == CSafeFormat::Arg::Kind::Text && hasControl(a.text())) {
            escaped.reserve(given.size());
            for (const CSafeFormat::Arg& b : given)
                if (b.kind() == CSafeFormat::Arg::Kind::Text && hasControl(b.text())) {
                    escaped.push_back(escapeControls(b.text()));
                    cleaned.emplace_back(std::string_view(escaped.back()));
                } else {
                    cleaned.push_back(b);
                }
            args = cleaned;
            break;
        }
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
