#pragma once
// Numbers of DXF value lines, read without the user's locale: an optional
// sign, blanks around and a leading "+" allowed. The group reader converts
// its values with these, and so may whoever receives a value as text.

#include <charconv>
#include <cmath>
#include <cstdint>

namespace dxf {
namespace detail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value without surrounding blanks and without a leading "+".
inline void Trim(const char*& b, const char*& e)
{
    while (b < e && IsBlank(*b))
        ++b;
    while (e > b && IsBlank(e[-1]))
        --e;
    if (b < e && *b == '+' && b + 1 < e && b[1] != '-')
        ++b;
}

// Exact powers of ten as doubles (10^22 is the last one a double holds exactly).
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Appends the digits from p on to m (wrapping when there are too many: the
// caller counts them); two at a time where it can, which halves the chain of
// dependent multiplications. Returns the first byte after them.
inline const char* AppendDigits(const char* p, const char* e, std::uint64_t& m)
{
    while (e - p >= 2 && IsDigit(p[0]) && IsDigit(p[1])) {
        m = m * 100 + std::uint64_t((p[0] - '0') * 10 + (p[1] - '0'));
        p += 2;
    }
    if (p < e && IsDigit(*p))
        m = m * 10 + std::uint64_t(*p++ - '0');
    return p;
}

// The plain decimal numbers DXF writers put out ("-12.5", "1234.000000"),
// without a library call: with at most 19 digits, a mantissa up to 2^53 and
// at most 22 decimals, mantissa / 10^decimals divides two exact doubles, and
// the one rounding of that division gives the correctly rounded value, the
// same one from_chars gives. False for anything else (exponents, long
// mantissas, words): the caller then asks from_chars.
inline bool ParsePlainDecimal(const char* b, const char* e, double* v)
{
    const bool negative = b < e && *b == '-';
    if (negative)
        ++b;
    std::uint64_t mantissa = 0;
    const char* p = AppendDigits(b, e, mantissa);
    long digits = p - b;
    long decimals = 0;
    if (p < e && *p == '.') {
        const char* f = p + 1;
        p = AppendDigits(f, e, mantissa);
        decimals = p - f;
        digits += decimals;
    }
    if (p != e || digits == 0 || digits > 19 || decimals > 22 || mantissa > (std::uint64_t(1) << 53))
        return false;
    const double d = double(mantissa) / kPowersOfTen[decimals];
    *v = negative ? -d : d;
    return true;
}

inline bool ParseDouble(const char* b, const char* e, double* v)
{
    if (b == e)
        return false;
    if (ParsePlainDecimal(b, e, v))
        return true;
    const auto r = std::from_chars(b, e, *v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e;
}

// A plain integer of up to 18 digits (no overflow possible) without a library
// call; false for anything else.
inline bool ParsePlainInteger(const char* b, const char* e, long long* v)
{
    const bool negative = b < e && *b == '-';
    if (negative)
        ++b;
    if (b == e || e - b > 18)
        return false;
    long long n = 0;
    for (const char* p = b; p < e; ++p) {
        if (!IsDigit(*p))
            return false;
        n = n * 10 + (*p - '0');
    }
    *v = negative ? -n : n;
    return true;
}

} // namespace detail

// A real value: false for a word, a decimal comma, and for "nan" and "inf" in
// any spelling, which are no numbers a drawing can hold (a value too large
// for a double fails as well).
inline bool ToReal(const char* b, const char* e, double* v)
{
    detail::Trim(b, e);
    return detail::ParseDouble(b, e, v) && std::isfinite(*v);
}

// An integer value. 32-bit groups (90-99) may be written unsigned, and some
// writers put integer groups in decimal form ("1.0"); false for anything else.
inline bool ToInt(const char* b, const char* e, int* v)
{
    detail::Trim(b, e);
    long long n = 0;
    bool whole = detail::ParsePlainInteger(b, e, &n);
    if (!whole && b != e) {
        const auto r = std::from_chars(b, e, n);
        whole = r.ec == std::errc() && r.ptr == e;
    }
    if (whole) {
        *v = int(std::uint32_t(std::uint64_t(n)));
        return true;
    }
    double d;
    if (detail::ParseDouble(b, e, &d) && std::isfinite(d) && std::fabs(d) < 4294967296.0) {
        *v = int(std::int64_t(d));
        return true;
    }
    return false;
}

} // namespace dxf
