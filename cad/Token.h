#pragma once
// Tokenizer of criterion and rule texts: comma-separated tokens, each a
// keyword of a table, an optional field after a point and an optional list of
// values after an equals sign, joined by plus signs. Errors are kept as a
// code and a position in the text.

class CToken {
public:
    // A keyword: "#" in the name takes one or more digits, "*" the rest of the
    // word; an empty name matches any word (read as the field).
    struct Keyword {
        const char* name;
        int kind;
    };

    // Field kinds.
    enum { kNoField = 1, kTextField = 2, kNumericField = 4, kOptionalField = 10 };

    // Error codes.
    enum {
        kNoText = 1,
        kEmptyText = 2,
        kUnknownToken = 3,
        kFieldNotAllowed = 4,
        kFieldMissing = 5,
        kEmptyFieldOrValue = 6,
        kNotNumeric = 7,
        kSeparatorMissing = 8,
        kQuoteMissing = 9,
        kQuoteNotAllowed = 10, // for callers; the tokenizer never raises it
    };

    // The tokenizer's exception, thrown and caught inside Next.
    class CError {
    public:
        CError(int code, const char* position) : code(code), position(position) {}
        int code;
        const char* position;
    };

    CToken() = default;

    void SetKeywords(const Keyword* table, int count);
    void Init(const char* text, bool separatorsRequired);
    void Restart() { Init(text_, separatorsRequired_); }
    // Reads the token at the cursor; false with an error code on failure.
    bool Next();
    // Moves to the token after the separating comma; false after the last one.
    bool MoveNext();

    int KeywordIndex() const { return keyword_; }
    const char* TokenStart() const { return cursor_; }
    const char* Field() const { return field_; }
    int FieldLength() const { return fieldLength_; }
    // The current value (null without "="); quoted texts without their quotes.
    const char* Value() const { return value_; }
    int ValueLength() const { return valueLength_; }
    bool NextValue();
    bool IsFieldQuoted() const;

    // 0 not numeric, 1 integer, 2 decimal; blanks are ignored, the text ends
    // at length or at a field end.
    static int NumericKind(const char* text, int length);
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    static bool IsFieldEnd(char c) { return c == '\0' || c == ','; }
    static bool IsDelimiter(char c) { return IsFieldEnd(c) || IsBlank(c) || c == '=' || c == '.'; }
    static bool IsQuote(char c) { return c == '"' || c == '\''; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsNumberChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

    CError Error() const { return CError(errorCode_, errorPosition_); }
    int ErrorCode() const { return errorCode_; }
    const char* ErrorPosition() const { return errorPosition_; }
    bool HasError() const { return errorCode_ != 0; }
    int ErrorOffset(const char* base = nullptr) const;
    const char* Text() const { return text_; }

private:
    const char* MatchKeyword(const char* name, const char* p) const;
    const char* ReadText(const char* p, const char** start, int* length) const;
    const char* ReadValue(const char* p, const char** start, int* length) const;
    void ClearToken();

    const char* text_ = nullptr;
    const char* cursor_ = nullptr;
    const Keyword* keywords_ = nullptr;
    int keywordCount_ = 0;
    int errorCode_ = 0;
    const char* errorPosition_ = nullptr;
    const char* nextToken_ = nullptr;
    const char* valueCursor_ = nullptr;
    bool separatorsRequired_ = false;
    const char* field_ = nullptr;
    const char* value_ = nullptr;
    int valueLength_ = 0;
    int fieldLength_ = 0;
    int keyword_ = -1;
};
