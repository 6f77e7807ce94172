/*
 * Splits a text into tokens without copying it: the results are pointers and lengths into the
 * caller's text, which must outlive them, as must the keyword table. After SetKeywords and Init,
 * Next parses the token at the cursor, NextValue steps through its further values and MoveNext
 * goes past the comma. Next leaves the cursor on its token, so calling it again without MoveNext
 * reads the same token. The parsing helpers report errors by throwing CError, which Next turns
 * into a code and a position.
 */
#include "cad/Token.h"

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

const char* SkipBlanks(const char* p)
{
    while (CToken::IsBlank(*p))
        ++p;
    return p;
}

} // namespace

void CToken::SetKeywords(const Keyword* table, int count)
{
    keywords_ = table;
    // A null table counts as no keywords, so the loop in Next never reads through it.
    keywordCount_ = table ? count : 0;
}

// Leaves the keyword table alone, so Restart rewinds the text with the same keywords.
void CToken::Init(const char* text, bool separatorsRequired)
{
    text_ = text;
    cursor_ = text;
    separatorsRequired_ = separatorsRequired;
    nextToken_ = nullptr;
    errorCode_ = 0;
    errorPosition_ = nullptr;
    ClearToken();
}

void CToken::ClearToken()
{
    keyword_ = -1;
    field_ = nullptr;
    fieldLength_ = 0;
    value_ = nullptr;
    valueLength_ = 0;
    valueCursor_ = nullptr;
}

// Returns the place behind the matched part, or null. The name "AB#" on "ab12.x" folds the
// letters, takes "12" and returns the place of the point; whether the word really ends there is
// for the caller to check.
const char* CToken::MatchKeyword(const char* name, const char* p) const
{
    for (const char* n = name; *n; ++n) {
        if (*n == '#') {
            if (!IsDigit(*p))
                return nullptr;
            while (IsDigit(*p))
                ++p;
        } else if (*n == '*') {
            while (!IsDelimiter(*p))
                ++p;
        } else {
            if (*p == '\0' || Fold(*n) != Fold(*p))
                return nullptr;
            ++p;
        }
    }
    return p;
}

const char* CToken::ReadText(const char* p, const char** start, int* length) const
{
    p = SkipBlanks(p);
    if (IsFieldEnd(*p))
        throw CError(kEmptyFieldOrValue, p);
    if (IsQuote(*p)) {
        const char* open = p++;
        const char* s = p;
        // Either quote character ends the text, whichever opened it. Commas, points and blanks
        // inside are plain text, and a quoted text may be empty.
        while (*p && !IsQuote(*p))
            ++p;
        if (!*p)
            throw CError(kQuoteMissing, open);
        *start = s;
        *length = int(p - s);
        return p + 1;
    }
    const char* s = p;
    while (!IsFieldEnd(*p) && *p != '=' && *p != '+')
        ++p;
    const char* e = p;
    // Only the length loses the trailing blanks: "ab cd  =5" gives "ab cd" with length 5, while p
    // stays on the equals sign for the caller.
    while (e > s && IsBlank(e[-1]))
        --e;
    if (e == s)
        throw CError(kEmptyFieldOrValue, s);
    *start = s;
    *length = int(e - s);
    return p;
}

// A value is a text like a field; a quoted value starts inside its quotes too,
// so the reported text is exactly what stands between them.
const char* CToken::ReadValue(const char* p, const char** start, int* length) const
{
    return ReadText(p, start, length);
}

bool CToken::Next()
{
    ClearToken();
    errorCode_ = 0;
    errorPosition_ = nullptr;
    nextToken_ = nullptr;
    try {
        if (!text_ || !cursor_)
            throw CError(kNoText, nullptr);
        const char* p = SkipBlanks(cursor_);
        // Stored before any check, so TokenStart gives the token's first character even when
        // parsing fails.
        cursor_ = p;
        if (*p == '\0')
            throw CError(kEmptyText, p);

        int index = -1;
        const char* q = nullptr;
        // The first match wins, so the table's order matters: an entry with an empty name hides
        // those after it for any word.
        for (int i = 0; i < keywordCount_ && index < 0; ++i) {
            const char* name = keywords_[i].name ? keywords_[i].name : "";
            if (!*name) {
                if (!IsDelimiter(*p)) {
                    index = i;
                    q = ReadText(p, &field_, &fieldLength_);
                }
                continue;
            }
            const char* end = MatchKeyword(name, p);
            // Without the delimiter test the keyword "AB" would also accept the start of "ABC".
            if (end && IsDelimiter(*end)) {
                index = i;
                q = end;
            }
        }
        if (index < 0)
            throw CError(kUnknownToken, p);
        keyword_ = index;

        const bool anyWord = !keywords_[index].name || !*keywords_[index].name;
        // A word matched by an empty name was already read as the field, up to an equals sign,
        // plus sign or field end, so no point is looked for here.
        if (!anyWord) {
            const int kind = keywords_[index].kind;
            q = SkipBlanks(q);
            if (*q == '.') {
                const char* point = q++;
                if (kind == kNoField)
                    throw CError(kFieldNotAllowed, point);
                const char* s = nullptr;
                int n = 0;
                q = ReadText(q, &s, &n);
                // The kinds are compared as whole values, not as bits. Under any other kind the
                // field must still be well formed, but it is not kept.
                if (kind == kTextField || kind == kNumericField || kind == kOptionalField) {
                    field_ = s;
                    fieldLength_ = n;
                }
                if (kind == kNumericField) {
                    for (int i = 0; i < n; ++i) {
                        if (!IsNumberChar(s[i]))
                            throw CError(kNotNumeric, s + i);
                    }
                }
            } else if (kind == kTextField || kind == kNumericField) {
                throw CError(kFieldMissing, q);
            }
        }

        q = SkipBlanks(q);
        if (*q == '=') {
            q = ReadValue(q + 1, &value_, &valueLength_);
            // Stays behind the first value for NextValue, while q runs on to the end of the list.
            valueCursor_ = q;
            // The whole list is checked now, so that the separator can be found.
            for (;;) {
                const char* r = SkipBlanks(q);
                if (*r != '+')
                    break;
                const char* s = nullptr;
                int n = 0;
                q = ReadValue(r + 1, &s, &n);
            }
        }

        // When no separators are required, what follows the token is not checked and nextToken_
        // stays null, so MoveNext returns false.
        if (separatorsRequired_) {
            q = SkipBlanks(q);
            if (*q == ',')
                nextToken_ = q + 1;
            else if (*q != '\0')
                throw CError(kSeparatorMissing, q);
        }
        return true;
    } catch (const CError& e) {
        errorCode_ = e.code;
        errorPosition_ = e.position;
        // Drops what was read before the error, so a failed token shows no keyword, field or
        // value.
        ClearToken();
        nextToken_ = nullptr;
        return false;
    }
}

// Only steps over the comma. After "A," it returns true, and the following Next fails with
// kEmptyText.
bool CToken::MoveNext()
{
    if (!nextToken_)
        return false;
    cursor_ = nextToken_;
    nextToken_ = nullptr;
    return true;
}

bool CToken::NextValue()
{
    if (!valueCursor_)
        return false;
    const char* p = SkipBlanks(valueCursor_);
    if (*p != '+') {
        // Further calls return false too, while Value still gives the last value.
        valueCursor_ = nullptr;
        return false;
    }
    try {
        valueCursor_ = ReadValue(p + 1, &value_, &valueLength_);
    } catch (const CError&) {
        valueCursor_ = nullptr; // cannot happen: Next checked the list
        return false;
    }
    return true;
}

bool CToken::IsFieldQuoted() const
{
    if (!field_ || !text_)
        return false;
    // A quoted field starts right behind its quote, an unquoted one behind the point and any
    // blanks, so the first non-blank character to the left decides.
    const char* p = field_;
    while (p > text_ && IsBlank(p[-1]))
        --p;
    return p > text_ && IsQuote(p[-1]);
}

// A negative length means up to the field end. "12.5" gives 2, "12" gives 1 and "12a" gives 0.
int CToken::NumericKind(const char* text, int length)
{
    if (!text)
        return 0;
    int kind = 1;
    for (int i = 0; (length < 0 || i < length) && !IsFieldEnd(text[i]); ++i) {
        const char c = text[i];
        if (IsBlank(c))
            continue;
        if (!IsNumberChar(c))
            return 0;
        if (c == '.')
            kind = 2;
    }
    return kind;
}

int CToken::ErrorOffset(const char* base) const
{
    if (!errorPosition_)
        return 0;
    // With a base inside a longer string the offset counts from there: an error 3 characters into
    // a text that starts 10 behind the base gives 13.
    const char* from = base ? base : text_;
    return from ? int(errorPosition_ - from) : 0;
}
