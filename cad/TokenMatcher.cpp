#include "cad/TokenMatcher.h"

#include "cad/NumberText.h"
#include "platform/text/CaseFold.h"
#include "platform/text/Utf8.h"

#include <cstring>
#include <string>

namespace {

bool IsEnd(char c) { return c == '\0' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One character of a text (UTF-8 inside the program): its code point and its
// length in bytes. A byte that starts no well-formed character stands for
// itself, as a value no code point has.
struct Char {
    char32_t c;
    int length;
};
Char CharAt(const char* s)
{
    if (static_cast<unsigned char>(*s) < 0x80)
        return {char32_t(static_cast<unsigned char>(*s)), 1};
    std::size_t n = 1;
    while (n < 4 && s[n] != '\0')
        ++n;
    if (const auto d = mox::text::decodeUtf8(std::string_view(s, n), 0))
        return {d->c, int(d->length)};
    return {char32_t(0x110000 + static_cast<unsigned char>(*s)), 1};
}

// The start of the character that ends just before `end`, not before `base`.
const char* CharBefore(const char* base, const char* end)
{
    const char* s = end - 1;
    while (s > base && end - s < 4 && (static_cast<unsigned char>(*s) & 0xC0) == 0x80)
        --s;
    return CharAt(s).length == end - s ? s : end - 1;
}

// Compares the characters at a and b without regard to case (any letter, not
// only A-Z: "FRÄSEN" matches "Fräsen"); on a match both move behind them.
bool SameCharFolded(const char** a, const char** b)
{
    // Most names are ASCII: compared without the table.
    const unsigned char ca = static_cast<unsigned char>(**a), cb = static_cast<unsigned char>(**b);
    if (ca < 0x80 && cb < 0x80) {
        auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (fold(ca) != fold(cb))
            return false;
        ++*a;
        ++*b;
        return true;
    }
    const Char x = CharAt(*a), y = CharAt(*b);
    if (mox::text::foldCase(x.c) != mox::text::foldCase(y.c))
        return false;
    *a += x.length;
    *b += y.length;
    return true;
}

} // namespace

bool CTokenMatcher::IsNumberStart(char c) const
{
    return IsDigit(c) || c == '+' || c == '-' || (separator_ != '\0' && c == separator_);
}

// Walks text and pattern together. With an occurrence set, the match ends
// successfully at that "\#" with *text at its number.
bool CTokenMatcher::Match(const char** text, const char* pattern, int occurrence)
{
    const char* t = *text;
    const char* p = pattern;
    int hashes = 0;
    for (;;) {
        if (IsEnd(*p)) {
            *text = t;
            return IsEnd(*t);
        }
        if (*p == '\\') {
            ++p;
            if (IsEnd(*p)) { // a trailing "\" takes the rest
                while (!IsEnd(*t))
                    ++t;
                *text = t;
                return true;
            }
            if (*p == '#') {
                if (!IsNumberStart(*t))
                    return false;
                if (occurrence && ++hashes == occurrence) {
                    *text = t;
                    return true;
                }
                while (IsNumberStart(*t))
                    ++t;
                ++p;
                continue;
            }
            if (IsEnd(*t) || !SameCharFolded(&t, &p))
                return false;
            continue;
        }
        if (*p == '?') {
            if (IsEnd(*t))
                return false;
            t += CharAt(t).length;
            ++p;
            continue;
        }
        if (*p == '*') {
            ++p;
            if (IsEnd(*p)) {
                while (!IsEnd(*t))
                    ++t;
                *text = t;
                return true;
            }
            if (p[0] == '\\' && p[1] == '#') {
                while (!IsEnd(*t) && !IsNumberStart(*t))
                    ++t;
                if (IsEnd(*t))
                    return false;
                if (occurrence && ++hashes == occurrence) {
                    *text = t;
                    return true;
                }
                while (IsNumberStart(*t))
                    ++t;
                p += 2;
                continue;
            }
            // Skip at least one character, then up to and over the next c
            // (compared exactly).
            if (*p == '\\' && !IsEnd(p[1]))
                ++p;
            const Char c = CharAt(p);
            if (IsEnd(*t))
                return false;
            t += CharAt(t).length;
            while (!IsEnd(*t) && CharAt(t).c != c.c)
                t += CharAt(t).length;
            if (IsEnd(*t))
                return false;
            t += CharAt(t).length;
            p += c.length;
            continue;
        }
        if (IsEnd(*t) || !SameCharFolded(&t, &p))
            return false;
    }
}

bool CTokenMatcher::IsMatch(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return false;
    return Match(&text, pattern, 0);
}

int CTokenMatcher::ScanNumber(const char** cursor, const char** start, long* integer, double* fraction,
                              int* exponent) const
{
    const char* p = *cursor;
    const char sep = separator_;
    auto isSep = [sep](char c) { return sep != '\0' && c == sep; };
    long whole = 0;
    double frac = 0.0;
    int exp = 0;
    // State 0: before a number.
    for (;;) {
        if (IsEnd(*p)) {
            *cursor = p;
            return 0;
        }
        if (IsDigit(*p))
            break;
        if ((*p == '+' || *p == '-') && (IsDigit(p[1]) || (isSep(p[1]) && IsDigit(p[2]))))
            break;
        ++p;
    }
    const char* s = p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // State 1: the integer part (possibly empty after a sign and the separator).
    const char* digits = p;
    while (IsDigit(*p))
        ++p;
    if (p > digits)
        whole = TextToLong(digits);
    if (negative)
        whole = -whole;
    int state = 1;
    if (isSep(*p) && IsDigit(p[1])) {
        // State 2: the fraction digits after the separator.
        ++p;
        const char* f = p;
        while (IsDigit(*p))
            ++p;
        frac = TextToDouble(std::string(f, size_t(p - f)).c_str());
        exp = -int(p - f);
        // The sign of "-0_5" or "-_5" lives in no integer part, so the fraction carries it.
        if (negative && whole == 0)
            frac = -frac;
        state = 2;
    }
    *cursor = p;
    if (start)
        *start = s;
    if (integer)
        *integer = whole;
    if (fraction)
        *fraction = frac;
    if (exponent)
        *exponent = exp;
    return state;
}

int CTokenMatcher::StoreNumber(const char** cursor, const char* from)
{
    const char* p = from;
    const char* start = nullptr;
    long whole = 0;
    double frac = 0.0;
    int exp = 0;
    const int state = ScanNumber(&p, &start, &whole, &frac, &exp);
    if (state == 0)
        return 0;
    integer_ = whole;
    if (state == 2) {
        // integer part + fraction * 10^exponent, taken from the text itself
        // (separator read as the point), so long digit runs lose nothing.
        std::string text(start, size_t(p - start));
        text[text.size() - size_t(-exp) - 1] = '.';
        number_ = TextToDouble(text.c_str());
    } else {
        number_ = double(whole);
    }
    *cursor = p;
    return state;
}

int CTokenMatcher::MatchNumber(const char** text, const char* pattern, int n)
{
    if (!text || !*text || !pattern)
        return 0;
    occurrences_ = n < 1 ? 1 : n;
    const char* t = *text;
    if (!Match(&t, pattern, occurrences_))
        return 0;
    // A match that ran to its end without reaching the n-th "\#" has no number.
    if (IsEnd(*t))
        return 0;
    return StoreNumber(text, t);
}

int CTokenMatcher::MatchNumberSuffix(const char** text, const char* pattern, const char* label)
{
    if (!text || !*text || !pattern)
        return 0;
    const char* base = *text;
    const char* t = base;
    if (!Match(&t, pattern, 1) || IsEnd(*t))
        return 0;
    const size_t n = label ? std::strlen(label) : 0;
    while (!IsEnd(*t)) {
        const char* probe = t;
        const char* start = nullptr;
        long whole;
        double frac;
        int exp;
        const int state = ScanNumber(&probe, &start, &whole, &frac, &exp);
        if (state == 0)
            break;
        // The label, compared backwards character by character, ends where the number starts.
        bool labelled = true;
        const char* l = label ? label + n : nullptr;
        const char* s = start;
        while (labelled && l && l > label) {
            if (s <= base) {
                labelled = false;
                break;
            }
            const char* lc = CharBefore(label, l);
            const char* sc = CharBefore(base, s);
            const char* a = lc;
            const char* b = sc;
            labelled = SameCharFolded(&a, &b);
            l = lc;
            s = sc;
        }
        if (labelled)
            return StoreNumber(text, start);
        t = probe;
    }
    return 0;
}
