#pragma once
// Wildcard matching of texts against patterns ("?" one character, "*" the
// rest or up to a character, "\#" a number, "\" escapes) and extraction of
// numbers from names. Texts and patterns end at the end or at a comma.

class CTokenMatcher {
public:
    CTokenMatcher() = default;

    // The character that may stand inside a number ("_" for name filters).
    void SetSeparator(char c) { separator_ = c; }
    char Separator() const { return separator_; }

    bool IsMatch(const char* text, const char* pattern);
    // Matches the pattern up to its n-th "\#" (0 and 1 count as 1), reads the
    // number there and stores it: 0 no match or no number, 1 integer, 2 decimal.
    // The cursor moves behind the number.
    int MatchNumber(const char** text, const char* pattern, int n);
    // Matches the pattern up to its first "\#", then takes the first number
    // from there on that is immediately preceded by the label (case-insensitive).
    int MatchNumberSuffix(const char** text, const char* pattern, const char* label);
    // Reads one number from the cursor on: returns 0 (no number before the
    // end), 1 (integer) or 2 (decimal); the cursor moves behind the number.
    int ScanNumber(const char** cursor, const char** start, long* integer, double* fraction, int* exponent) const;

    // The number stored by the last successful MatchNumber / MatchNumberSuffix.
    long Integer() const { return integer_; }
    double Number() const { return number_; }

private:
    bool IsNumberStart(char c) const;
    bool Match(const char** text, const char* pattern, int occurrence);
    int StoreNumber(const char** cursor, const char* from);

    long integer_ = 0;
    double number_ = 0.0;
    int occurrences_ = 0;
    char separator_ = '\0';
};
