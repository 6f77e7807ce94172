#pragma once
// Checked printf-style formatting. The format may come from data (texts,
// option strings), so the arguments travel as a typed list: a conversion
// without an argument prints "<missing>", a wrong argument type prints
// "<wrong argument>", %n is never executed ("<refused %n>"), and widths and
// precisions are capped, so no format can read or write beyond its arguments
// and buffers.
//
// Format rules: a "%" right after a backslash is copied as it stands (the
// backslash stays); "%%" gives "%"; any other "%" starts a directive that
// runs to the first of the letters C E G S X c d e f g i n o p s u x. Each h, l
// or L in it sets the size (the last wins): integers are 32 bits wide as long
// is on the platform the formats were written for, 16 bits with h and 64 bits
// with L. A format with white space inside a directive (other than right
// after its "%") or ending inside one is malformed.

#include "base/QString.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

class CSafeFormat {
public:
    class Arg {
    public:
        enum class Kind { Integer, Double, Pointer, Text };

        template <class T>
        requires std::is_integral_v<T> Arg(T value) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(value))
        {}
        Arg(double value) : kind_(Kind::Double), real_(value) {}
        Arg(const char* text) : kind_(Kind::Text), text_(text != nullptr ? text : ""), nullText_(text == nullptr) {}
        Arg(const CQString& text) : kind_(Kind::Text), text_(text) {}
        Arg(std::string_view text) : kind_(Kind::Text), text_(text) {}
        Arg(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) {}

        Kind kind() const { return kind_; }
        std::int64_t integer() const { return integer_; }
        double real() const { return real_; }
        const void* pointer() const { return pointer_; }
        std::string_view text() const { return text_; }
        bool isNullText() const { return nullText_; }

    private:
        Kind kind_;
        std::int64_t integer_ = 0;
        double real_ = 0.0;
        const void* pointer_ = nullptr;
        std::string_view text_;
        bool nullText_ = false;
    };

    static constexpr const char* missingArgument = "<missing>";
    static constexpr const char* wrongArgument = "<wrong argument>";
    static constexpr const char* refusedConversion = "<refused %n>";
    // Longest width or precision honoured; larger ones are cut to it.
    static constexpr int maxWidth = 256;

    // The formatted text, or none for a malformed format.
    static std::optional<CQString> format(std::string_view fmt, std::span<const Arg> args);
    static std::optional<CQString> format(std::string_view fmt, std::initializer_list<Arg> args)
    {
        return format(fmt, std::span<const Arg>(args.begin(), args.size()));
    }

    // Formats into a fixed buffer without allocating, cutting the text to
    // size - 1 bytes; always zero-terminated when size > 0. False (and an
    // empty buffer) for a malformed format.
    static bool formatTo(char* buffer, std::size_t size, std::string_view fmt, std::span<const Arg> args);
    static bool formatTo(char* buffer, std::size_t size, std::string_view fmt, std::initializer_list<Arg> args)
    {
        return formatTo(buffer, size, fmt, std::span<const Arg>(args.begin(), args.size()));
    }
};
