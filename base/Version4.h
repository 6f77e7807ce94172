#pragma once
// A four-part version number (major.minor.third.fourth, e.g. 5.1.0.3) of the
// system's modules and of directories that carry a version in their name:
// formatting, right-to-left parsing and lexicographic comparison. A part below
// 0 is unset; a version is set only when all four parts are 0 or more.

#include "base/QString.h"

#include <cstdint>

// The context of one formatting or parsing call, owned by the caller.
class CVersionScan {
public:
    // Formatting: how many parts are written (1, 2, 3, anything else 4).
    // Parsing: set to the number of parts found.
    std::int32_t count = 0;
    // Parsing: index of the leftmost character that belonged to the version
    // text when parsing stopped.
    std::int32_t start = 0;
    // Parsing: index of the last character of the version text; the parse
    // starts here and walks left.
    std::int32_t current = 0;
    char separator = '.';
};

class CVersion4 {
public:
    // Character classes of ClassifyChar.
    enum { kOther = 0, kSeparator = 1, kBlank = 2, kDigit = 3 };

    // Loads the format text of a non-zero format id (the module's string
    // resource of that id); false when there is none.
    using FormatLoader = bool (*)(std::uint32_t formatId, CQString& formatText);

    // Unset: all four parts -1.
    CVersion4() = default;
    CVersion4(std::int32_t major, std::int32_t minor, std::int32_t third, std::int32_t fourth);

    std::int32_t Major() const { return m_part[0]; }
    std::int32_t Minor() const { return m_part[1]; }
    std::int32_t Third() const { return m_part[2]; }
    std::int32_t Fourth() const { return m_part[3]; }
    // Part 0 to 3; -1 for any other index.
    std::int32_t Part(int index) const;
    void Set(std::int32_t major, std::int32_t minor, std::int32_t third, std::int32_t fourth);
    // All four parts -1.
    void Clear();
    bool IsSet() const;

    // "-" when any part is unset. Format id 0: the context's count chooses
    // "%d", "%d.%d", "%d.%d.%d" or (any other count) all four parts, joined by
    // the context's separator. A non-zero format id takes the format text from
    // the format loader and applies it to the same number of parts as integers.
    // False (text empty) when that format text is missing or not a plain
    // integer format.
    bool Format(CQString& text, const CVersionScan& scan, std::uint32_t formatId = 0) const;
    // Format with a fresh context: four parts such as 5.1.0.3.
    bool ToString(CQString& text, std::uint32_t formatId = 0) const;

    // kSeparator when c is the context's separator (tested first), kBlank for
    // a blank or tab, kDigit for '0' to '9', kOther for anything else.
    static int ClassifyChar(char c, const CVersionScan& scan);

    // Parses the version text that ends at scan.current, walking left; the
    // leftmost part found becomes the major part. An index past the end of the
    // text is taken as its last character.
    bool Parse(const CQString& text, CVersionScan& scan);
    // Finds the end of the version text and parses it. index >= 0: the end is
    // the last of the separator, blank and digit characters that follow index
    // without a gap; false when index is past the text. index < 0: the end of
    // the text; false for an empty text. Parts stay as they were when no parse
    // happens.
    bool FromString(const CQString& text, CVersionScan& scan, std::int32_t index);

    // Verdict of the installation checker; an unset bound is no bound, and an
    // unset version is never in range.
    bool IsInRange(const CVersion4& minimum, const CVersion4& maximumExclusive) const;

    // Part by part from the major part; unset parts compare as their negative values.
    friend bool operator==(const CVersion4& a, const CVersion4& b);
    friend bool operator<(const CVersion4& a, const CVersion4& b);
    friend bool operator<=(const CVersion4& a, const CVersion4& b) { return !(b < a); }
    friend bool operator>(const CVersion4& a, const CVersion4& b) { return b < a; }
    friend bool operator>=(const CVersion4& a, const CVersion4& b) { return !(a < b); }

    // The loader used for non-zero format ids. None is set at start, so those
    // formats fail until the language support installs its string loader.
    static void SetFormatLoader(FormatLoader loader);
    static FormatLoader GetFormatLoader();

private:
    std::int32_t m_part[4] = {-1, -1, -1, -1};
};
