/*
 * Expands a printf-style format against a typed argument list, writing to a growing string or a
 * fixed buffer through one sink. Both public functions build a sink and run a formatter over the
 * format once. The formatter copies plain characters, splits each directive into flags, width,
 * precision and size, and takes arguments strictly left to right. Numbers, characters and pointers
 * go to snprintf with a directive rebuilt from the parsed parts, so the caller's format never
 * reaches it; text is cut and padded here.
 */
#include "base/SafeFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The size letters h, l and L are absent, so the scan for a directive's end runs past them and
// they stay part of the directive.
constexpr std::string_view conversionLetters = "CEGSXcdefginopsux";
constexpr std::string_view whiteSpace = " \t\n\v\f\r";
constexpr std::string_view flagLetters = "-+ #0";

bool isOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Output into a growing string or into a fixed buffer that is cut when full.
class Sink {
public:
    explicit Sink(CQString& text) : text_(&text) {}
    Sink(char* buffer, std::size_t size) : buffer_(buffer), size_(size)
    {
        // A size of 0 means the buffer is never touched, neither here nor in append or clear.
        if (size_ > 0)
            buffer_[0] = '\0';
    }

    void append(std::string_view s)
    {
        if (text_ != nullptr) {
            text_->append(s);
            return;
        }
        if (size_ == 0)
            return;
        // length_ never exceeds size_ - 1, so the subtraction cannot wrap. With size 8 and 5 bytes
        // written, at most 2 more fit and the last byte stays for the terminator.
        std::size_t n = std::min(s.size(), size_ - 1 - length_);
        std::memcpy(buffer_ + length_, s.data(), n);
        length_ += n;
        buffer_[length_] = '\0';
    }

    void appendFill(std::size_t count)
    {
        static constexpr char blanks[] = "                                ";
        while (count > 0) {
            std::size_t n = std::min(count, sizeof blanks - 1);
            append(std::string_view(blanks, n));
            count -= n;
        }
    }

    void clear()
    {
        if (text_ != nullptr)
            text_->clear();
        else if (size_ > 0)
            buffer_[length_ = 0] = '\0';
    }

private:
    CQString* text_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::size_t length_ = 0;
};

// For width and precision -1 means not given, which differs from 0: a precision of 0 prints no
// text at all for s.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    char size = 0; // 'h', 'l', 'L' or none
    char conversion = 0;
};

// Caps only the upper end; callers handle negative values first.
int clampWidth(std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v, CSafeFormat::maxWidth)); }

// Good for one run: next_ counts the arguments used and is not set back. The argument array and
// the sink must outlive it.
class Formatter {
public:
    Formatter(std::span<const CSafeFormat::Arg> args, Sink& out) : args_(args), out_(out) {}

    // False for a malformed format.
    bool run(std::string_view fmt)
    {
        for (std::size_t i = 0; i < fmt.size(); ++i) {
            char c = fmt[i];
            if (c != '%') {
                out_.append(std::string_view(&fmt[i], 1));
                continue;
            }
            // The backslash was already copied in the previous round. This test comes before the
            // one for "%%", so in "\%%d" the first percent sign is plain text and "%d" is still a
            // directive.
            if (i > 0 && fmt[i - 1] == '\\') {
                out_.append("%");
                continue;
            }
            if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
                out_.append("%");
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            // A blank directly after the percent sign is the space flag, so "% d" is valid while
            // "%5 d" is malformed.
            for (; j < fmt.size() && !isOneOf(fmt[j], conversionLetters); ++j)
                if (j != i + 1 && isOneOf(fmt[j], whiteSpace))
                    return false;
            if (j >= fmt.size())
                return false;
            convert(fmt.substr(i, j + 1 - i));
            // Stands on the conversion letter; the loop's increment then moves to the character
            // behind the directive.
            i = j;
        }
        return true;
    }

private:
    const CSafeFormat::Arg* nextArg() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

    // A "*" width or precision taken from the arguments; false when missing or
    // not a number (the placeholder is then written).
    bool starValue(std::int64_t& value)
    {
        const CSafeFormat::Arg* a = nextArg();
        if (a == nullptr) {
            out_.append(CSafeFormat::missingArgument);
            return false;
        }
        if (a->kind() != CSafeFormat::Arg::Kind::Integer) {
            out_.append(CSafeFormat::wrongArgument);
            return false;
        }
        value = a->integer();
        return true;
    }

    // directiveText is the whole directive from "%" to its conversion letter.
    void convert(std::string_view directiveText)
    {
        Directive directive;
        directive.conversion = directiveText.back();
        std::string body;
        // Size letters are taken out wherever they stand, leaving flags, width and precision in
        // that order. "%-08.3ld" gives size 'l' and body "-08.3", which parses into flags "-0",
        // width 8 and precision 3.
        for (char c : directiveText.substr(1, directiveText.size() - 2)) {
            if (c == 'h' || c == 'l' || c == 'L')
                directive.size = c;
            else
                body += c;
        }
        std::size_t k = 0;
        while (k < body.size() && isOneOf(body[k], flagLetters)) {
            if (directive.flags.find(body[k]) == std::string::npos)
                directive.flags += body[k];
            ++k;
        }
        if (k < body.size() && body[k] == '*') {
            std::int64_t w = 0;
            if (!starValue(w))
                return;
            // As in C, a negative width from an argument means left-justified: -8 becomes the flag
            // '-' and width 8.
            if (w < 0) {
                directive.flags += '-';
                w = -w;
            }
            directive.width = clampWidth(w);
            ++k;
        } else if (k < body.size() && body[k] >= '0' && body[k] <= '9') {
            // The cap inside the loop keeps a long digit run from overflowing: "99999999999" stops
            // at 1048576 and is then cut to 256.
            std::int64_t w = 0;
            for (; k < body.size() && body[k] >= '0' && body[k] <= '9'; ++k)
                w = std::min<std::int64_t>(w * 10 + (body[k] - '0'), 1 << 20);
            directive.width = clampWidth(w);
        }
        if (k < body.size() && body[k] == '.') {
            ++k;
            if (k < body.size() && body[k] == '*') {
                std::int64_t p = 0;
                if (!starValue(p))
                    return;
                // A negative precision from an argument counts as none given, as in C.
                directive.precision = p < 0 ? -1 : clampWidth(p);
                ++k;
            } else {
                // A point without digits leaves p at 0, so "%.s" prints nothing.
                std::int64_t p = 0;
                for (; k < body.size() && body[k] >= '0' && body[k] <= '9'; ++k)
                    p = std::min<std::int64_t>(p * 10 + (body[k] - '0'), 1 << 20);
                directive.precision = clampWidth(p);
            }
        }
        if (k != body.size()) {
            // Something printf does not know (positional "$", other sizes):
            // shown as written, no argument taken.
            out_.append(directiveText);
            return;
        }
        // Taken before the test for n, so a refused %n still uses up its argument and later
        // directives keep theirs: "%n%d" with 1 and 2 prints the placeholder and then 2.
        const CSafeFormat::Arg* arg = nextArg();
        if (directive.conversion == 'n') {
            out_.append(CSafeFormat::refusedConversion);
            return;
        }
        if (arg == nullptr) {
            out_.append(CSafeFormat::missingArgument);
            return;
        }
        write(directive, *arg);
    }

    // The directive rebuilt from parsed parts only, with the C type that
    // the value is passed as.
    static std::string cFormat(const Directive& directive, std::string_view lengthAndConversion,
                               bool numericFlags = true)
    {
        // With numericFlags false only '-' and the width survive, because C leaves the other flags
        // and a precision undefined for c and p.
        std::string s = "%";
        for (char f : directive.flags)
            if (numericFlags || f == '-')
                s += f;
        if (directive.width >= 0)
            s += std::to_string(directive.width);
        if (directive.precision >= 0 && numericFlags)
            s += "." + std::to_string(directive.precision);
        s += lengthAndConversion;
        return s;
    }

    // T must be exactly the type that cformat names, since snprintf cannot check it. The callers
    // therefore convert the value first and write the matching length letters themselves.
    template <class T>
    void print(const std::string& cformat, T value)
    {
        // Width and precision are at most 256, so the longest usual case, %f of a huge double,
        // needs about 309 digits, a point, 256 decimals and a sign, well under the 912 bytes here.
        char buffer[2 * CSafeFormat::maxWidth + 400];
        int n = std::snprintf(buffer, sizeof buffer, cformat.c_str(), value);
        // snprintf returns the length the whole text would have had, so it is limited to what the
        // buffer holds; a negative result, an error, writes nothing.
        if (n > 0)
            out_.append(std::string_view(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1)));
    }

    void write(const Directive& directive, const CSafeFormat::Arg& arg)
    {
        using Kind = CSafeFormat::Arg::Kind;
        const char conv = directive.conversion;
        switch (conv) {
        case 'c':
        case 'C':
            if (arg.kind() != Kind::Integer)
                return out_.append(CSafeFormat::wrongArgument);
            // Only the low byte counts: 321 prints as 'A' (65).
            return print(cFormat(directive, "c", false), static_cast<int>(static_cast<unsigned char>(arg.integer())));
        case 'd':
        case 'i': {
            if (arg.kind() != Kind::Integer)
                return out_.append(CSafeFormat::wrongArgument);
            // The value is narrowed here and then passed as long long, whatever its size letter.
            // 65535 prints as -1 with h, and 4294967295 prints as -1 with l or no size letter.
            long long v = directive.size == 'h'   ? static_cast<short>(arg.integer())
                          : directive.size == 'L' ? static_cast<long long>(arg.integer())
                                                  : static_cast<std::int32_t>(arg.integer());
            return print(cFormat(directive, "lld"), v);
        }
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            if (arg.kind() != Kind::Integer)
                return out_.append(CSafeFormat::wrongArgument);
            // Narrowed like the signed case but without a sign: -1 prints with u as 65535 under h,
            // 4294967295 by default and 18446744073709551615 under L.
            unsigned long long v = directive.size == 'h'   ? static_cast<unsigned short>(arg.integer())
                                   : directive.size == 'L' ? static_cast<unsigned long long>(arg.integer())
                                                           : static_cast<std::uint32_t>(arg.integer());
            return print(cFormat(directive, std::string("ll") + conv), v);
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            double v = 0.0;
            if (arg.kind() == Kind::Double)
                v = arg.real();
            else if (arg.kind() == Kind::Integer)
                v = static_cast<double>(arg.integer());
            else
                return out_.append(CSafeFormat::wrongArgument);
            // The size letter is left out on purpose: with L, snprintf would expect a long double,
            // but v is a double.
            return print(cFormat(directive, std::string(1, conv)), v);
        }
        case 'p': {
            const void* p = nullptr;
            if (arg.kind() == Kind::Pointer)
                p = arg.pointer();
            else if (arg.kind() == Kind::Integer)
                p = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(arg.integer()));
            else
                return out_.append(CSafeFormat::wrongArgument);
            return print(cFormat(directive, "p", false), p);
        }
        default: { // s and S
            if (arg.kind() != Kind::Text)
                return out_.append(CSafeFormat::wrongArgument);
            std::string_view t = arg.isNullText() ? std::string_view("(null)") : arg.text();
            if (directive.precision >= 0 && t.size() > std::size_t(directive.precision))
                t = t.substr(0, std::size_t(directive.precision));
            // Width 6 with "abc" gives 3 blanks, before the text or, with '-', behind it. The zero
            // flag has no effect here.
            std::size_t pad =
                directive.width > 0 && std::size_t(directive.width) > t.size() ? directive.width - t.size() : 0;
            bool left = directive.flags.find('-') != std::string::npos;
            if (!left)
                out_.appendFill(pad);
            out_.append(t);
            if (left)
                out_.appendFill(pad);
            return;
        }
        }
    }

    std::span<const CSafeFormat::Arg> args_;
    Sink& out_;
    std::size_t next_ = 0;
};

} // namespace

std::optional<CQString> CSafeFormat::format(std::string_view fmt, std::span<const Arg> args)
{
    CQString text;
    Sink sink(text);
    if (!Formatter(args, sink).run(fmt))
        return std::nullopt;
    return text;
}

bool CSafeFormat::formatTo(char* buffer, std::size_t size, std::string_view fmt, std::span<const Arg> args)
{
    Sink sink(buffer, size);
    if (Formatter(args, sink).run(fmt))
        return true;
    // Text ahead of the malformed directive is already in the buffer: "ab%5 d" has written "ab" by
    // now.
    sink.clear();
    return false;
}
