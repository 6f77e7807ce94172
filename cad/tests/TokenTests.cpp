/*
 * Runs small texts through CToken and CTokenMatcher and compares what comes out. For CToken the
 * order is SetKeywords, Init, then Next for a token, NextValue for its further values and MoveNext
 * to reach the following token; Walk turns that loop into one string, so that tables can state
 * tokens, error code and offset together. The matcher tests set the separator first, because it
 * also acts as the decimal mark inside numbers. Two sweeps, over odd patterns and generated texts,
 * check mainly that the calls end.
 */
#include "cad/Token.h"
#include "cad/TokenMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The position of an entry is the index that expected strings begin with, so reordering breaks
// them, and a new entry also needs a higher count than 6. "#" stands for one or more digits, "*"
// for the rest of the word, even an empty one.
const CToken::Keyword kTable[] = {
    {"Circle", CToken::kNoField}, // 0
    {"Layer", CToken::kTextField}, // 1
    {"EED#", CToken::kTextField}, // 2
    {"Num", CToken::kNumericField}, // 3
    {"Color", CToken::kOptionalField}, // 4
    {"Blk*", CToken::kNoField}, // 5
};

// Field and Value point into the scanned text without a terminator of their own, so the length
// decides where they end.
std::string FieldOf(const CToken& t) { return t.Field() ? std::string(t.Field(), size_t(t.FieldLength())) : "<none>"; }
std::string ValueOf(const CToken& t) { return t.Value() ? std::string(t.Value(), size_t(t.ValueLength())) : "<none>"; }

// All tokens of a text as "index:field=value+value..." or "error code@offset".
std::string Walk(const char* text, const CToken::Keyword* table = kTable, int count = 6, bool separators = true)
{
    CToken t;
    t.SetKeywords(table, count);
    t.Init(text, separators);
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        if (!t.Next()) {
            return out + "error " + std::to_string(t.ErrorCode()) + "@" + std::to_string(t.ErrorOffset());
        }
        out += std::to_string(t.KeywordIndex()) + ":" + FieldOf(t);
        if (t.Value()) {
            out += "=" + ValueOf(t);
            while (t.NextValue())
                out += "+" + ValueOf(t);
        }
        out += " ";
        if (!t.MoveNext())
            return out;
    }
    return out + "endless";
}

struct WalkCase {
    const char* text;
    const char* expected;
};

TEST(Token, TokenTable)
{
    // Quotes and the blanks around "+" are dropped, so = '5' + "6"+7 becomes 5+6+7. A "*" in a
    // field is plain text; it is a wildcard only in the keyword table. In "Circle.=" the error
    // stands at offset 6, the dot, since Circle takes no field.
    const WalkCase cases[] = {
        {"Circle, Layer.A*", "0:<none> 1:A* "},
        {"  circle ,LAYER . A ", "0:<none> 1:A "},
        {"EED1070.APP=5+6", "2:APP=5+6 "},
        {"EED#.APP=5", "error 3@0"}, // "#" needs at least one digit
        {"Layer.'A,B', Circle", "1:A,B 0:<none> "}, // the quoted comma stays in the field
        {"Layer.\"x'", "1:x "}, // either quote closes
        {"Layer.X='5'", "1:X=5 "},
        {"Layer.X= '5' + \"6\"+7 ", "1:X=5+6+7 "},
        {"Num.-1.5", "3:-1.5 "},
        {"Color", "4:<none> "},
        {"Color.ByLayer", "4:ByLayer "},
        {"Blkxyz, Blk", "5:<none> 5:<none> "},
        {"Circle.=", "error 4@6"},
    };
    for (const WalkCase& c : cases)
        EXPECT_EQ(Walk(c.text), c.expected) << c.text;
}

TEST(Token, EveryErrorCode)
{
    struct ErrorCase {
        const char* text;
        int code;
        int offset;
    };
    // The offset is the start of an unknown word, the end of the text when something is missing
    // there, or the opening quote that is never closed. In "Num.1a" it is 5, the "a", not the
    // start of the field.
    const ErrorCase cases[] = {
        {"", 2, 0},
        {"   ", 2, 3},
        {"Circle,", 2, 7}, // nothing after the trailing comma
        {"Square", 3, 0},
        {"Circle, Cir", 3, 8},
        {"Circle.x", 4, 6},
        {"Layer", 5, 5},
        {"Num = 5", 5, 4},
        {"Layer.", 6, 6},
        {"Layer. ,Circle", 6, 7},
        {"Layer.A=", 6, 8},
        {"Layer.A=1+", 6, 10},
        {"Layer.A=1++2", 6, 10},
        {"Num.1a", 7, 5},
        {"Circle Layer", 8, 7},
        {"Layer.'A", 9, 6},
        {"Layer.A='5", 9, 8},
    };
    for (const ErrorCase& c : cases) {
        const std::string walked = Walk(c.text);
        const std::string error = "error " + std::to_string(c.code) + "@" + std::to_string(c.offset);
        // Only the tail is compared, because good tokens may come first. The size test must stand
        // before the subtraction, which would wrap around for a shorter string.
        EXPECT_TRUE(walked.size() >= error.size()
                    && walked.compare(walked.size() - error.size(), error.size(), error) == 0)
            << c.text << ": " << walked;
    }
    // 1: no text at all.
    CToken t;
    t.SetKeywords(kTable, 6);
    t.Init(nullptr, true);
    EXPECT_FALSE(t.Next());
    EXPECT_EQ(t.ErrorCode(), CToken::kNoText);
    EXPECT_EQ(t.ErrorOffset(), 0);
    // 10 belongs to the callers; it is part of the code table only.
    EXPECT_EQ(CToken::kQuoteNotAllowed, 10);
    // An error clears the token.
    t.Init("Layer.A=1, Num.x", true);
    ASSERT_TRUE(t.Next());
    ASSERT_TRUE(t.MoveNext());
    EXPECT_FALSE(t.Next());
    EXPECT_TRUE(t.HasError());
    EXPECT_EQ(t.Field(), nullptr);
    EXPECT_EQ(t.Value(), nullptr);
    // After an error both steps refuse, so a loop cannot run on behind it.
    EXPECT_FALSE(t.NextValue());
    EXPECT_FALSE(t.MoveNext());
}

TEST(Token, BlankInsidePlainFieldIsKeptTrailingBlanksAreNot)
{
    EXPECT_EQ(Walk("Layer.A B  , Circle"), "1:A B 0:<none> ");
}

TEST(Token, QuotedValueStartsInsideItsQuotes)
{
    // Callers read the value text by start and length (and atol it), so the
    // start must not be the quote.
    CToken t;
    t.SetKeywords(kTable, 6);
    const char* text = "EED1000.A='5'+'6'";
    t.Init(text, true);
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.Value(), text + 11);
    EXPECT_EQ(t.ValueLength(), 1);
    ASSERT_TRUE(t.NextValue());
    EXPECT_EQ(t.Value(), text + 15);
    EXPECT_EQ(t.ValueLength(), 1);
    EXPECT_FALSE(t.NextValue());
}

TEST(Token, FieldQuotedAndRestart)
{
    CToken t;
    t.SetKeywords(kTable, 6);
    t.Init("Layer. 'A', Layer.B", true);
    ASSERT_TRUE(t.Next());
    EXPECT_TRUE(t.IsFieldQuoted());
    ASSERT_TRUE(t.MoveNext());
    ASSERT_TRUE(t.Next());
    EXPECT_FALSE(t.IsFieldQuoted());
    // Restart returns to the first token and keeps text and table, so no new Init is needed.
    t.Restart();
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(FieldOf(t), "A");
}

TEST(Token, WithoutSeparatorsThereIsOneToken)
{
    CToken t;
    t.SetKeywords(kTable, 6);
    // With separators this text fails with code 8 at offset 7; without them the word behind the
    // first one is no error.
    t.Init("Circle Layer", false);
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.KeywordIndex(), 0);
    EXPECT_FALSE(t.MoveNext());
}

TEST(Token, EmptyNameMatchesAnyWord)
{
    // The catch-all stands last, and "Circle" still gets index 0. A word must be there, though:
    // "=5" offers none and fails at offset 8.
    const CToken::Keyword table[] = {{"Circle", CToken::kNoField}, {"", CToken::kNoField}};
    EXPECT_EQ(Walk("Circle, hello , 'a b', Circle", table, 2), "0:<none> 1:hello 1:a b 0:<none> ");
    EXPECT_EQ(Walk("Circle, =5", table, 2), "0:<none> error 3@8");
    CToken t;
    EXPECT_FALSE((t.Init("Circle", true), t.Next())); // no table: nothing is known
    EXPECT_EQ(t.ErrorCode(), CToken::kUnknownToken);
}

TEST(Token, NumericKind)
{
    struct Case {
        const char* text;
        int length;
        int kind;
    };
    // 1 is a whole number, 2 one with a decimal point, 0 neither. A comma ends the check, so "3,x"
    // is 1 although the length covers the x; "3.5x" passes because its length stops before the x.
    const Case cases[] = {{"12", 2, 1},  {"-1.5", 4, 2}, {"1a", 2, 0}, {" 1 2 ", 5, 1},
                          {"3,x", 3, 1}, {"3.5x", 3, 2}, {"+", 1, 1},  {nullptr, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CToken::NumericKind(c.text, c.length), c.kind) << (c.text ? c.text : "null");
}

TEST(Token, ErrorOffsetAgainstABase)
{
    CToken t;
    t.SetKeywords(kTable, 6);
    const char* text = "Circle Layer";
    t.Init(text, true);
    EXPECT_FALSE(t.Next());
    EXPECT_EQ(t.ErrorPosition(), text + 7);
    EXPECT_EQ(t.ErrorOffset(text + 2), 5);
    CToken fresh;
    EXPECT_EQ(fresh.ErrorOffset(), 0);
}

struct MatchCase {
    const char* text;
    const char* pattern;
    bool match;
};

TEST(TokenMatcher, WildcardTable)
{
    // "*" may take nothing at the end of a pattern or before "\#", but needs at least one
    // character before a plain one: "ac" fails on "a*c". "\#" takes a whole number with its
    // separator, as 12_5 in "L12_5x". A comma ends the text, so "name, rest" matches "name".
    const MatchCase cases[] = {
        {"abc", "A?C", true},
        {"abc", "a*", true},
        {"abc", "a*c", true},
        {"ac", "a*c", false},
        {"a1b", "a\\#b", true},
        {"ab", "a\\#b", false},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"", "*", true},
        {"", "", true},
        {"x", "", false},
        {"a*b", "a\\*b", true},
        {"axb", "a\\*b", false},
        {"abc", "a\\", true},
        {"ABC", "abc", true},
        {"aXbC", "a*C", true},
        {"aXbc", "a*C", false}, // the character after "*" is compared exactly
        {"L12_5x", "L\\#x", true},
        {"name, rest", "name", true},
        {"layer7", "layer*\\#", true},
        {"layer_7", "layer*\\#", true},
        {"a", "?", true},
        {"", "?", false},
        {"ab", "a?*", true},
    };
    CTokenMatcher m;
    m.SetSeparator('_');
    for (const MatchCase& c : cases)
        EXPECT_EQ(m.IsMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    EXPECT_FALSE(m.IsMatch(nullptr, "a"));
    EXPECT_FALSE(m.IsMatch("a", nullptr));
}

// Names are UTF-8 inside the program, whatever the drawing's code page: every
// letter matches its other case, "?" takes one whole character.
TEST(TokenMatcher, LettersOfEveryCodePageMatchWithoutRegardToCase)
{
    const MatchCase cases[] = {
        {"Fräsen", "FRÄSEN", true},
        {"FRÄSEN", "fräsen", true},
        {"Bohrung_Ø5", "BOHRUNG_ø5", true},
        {"Bohrung_Ø5", "bohrung_ø\\#", true},
        {"Öffnung Über", "öFFNUNG üBER", true},
        {"Émail", "éMAIL", true},
        {"Šroub", "šroub", true},
        {"ОТВЕРСТИЕ", "отверстие", true},
        {"STRAẞE", "straße", true},
        {"Fräsen", "Frasen", false}, // an umlaut is no plain vowel
        {"Fräsen", "Fr?sen", true},
        {"Fräsen", "Fr??sen", false},
        {"Fräsen", "FR*en", true},
        {"Fräsen_Ä", "*Ä", true},
        {"Fräsen_ä", "*Ä", false}, // the character after "*" is compared exactly
        {"Ränderä", "R*ä", true},
        {"Ränder", "R*ä", false},
        {"Fr\xC3", "FR\xC3", true}, // bytes that are no UTF-8 match themselves
        {"Fr\xC3", "FR\xE3", false},
        {"Fr\xC3", "FRÃ", false},
    };
    CTokenMatcher m;
    m.SetSeparator('_');
    for (const MatchCase& c : cases)
        EXPECT_EQ(m.IsMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;

    // A number behind a label in either case, and the n-th number after a "?" on an umlaut.
    const char* cursor = "Bohrung_Ø8";
    EXPECT_EQ(m.MatchNumberSuffix(&cursor, "*\\#", "ø"), 1);
    EXPECT_EQ(m.Integer(), 8);
    cursor = "Bohrung_ÄØ8";
    EXPECT_EQ(m.MatchNumberSuffix(&cursor, "*\\#", "äø"), 1);
    cursor = "Bohrung_Ø8";
    EXPECT_EQ(m.MatchNumberSuffix(&cursor, "*\\#", "Ü"), 0);
    cursor = "Ä5ü7";
    EXPECT_EQ(m.MatchNumber(&cursor, "?\\#?\\#", 2), 1);
    EXPECT_EQ(m.Integer(), 7);
}

TEST(TokenMatcher, MatchNumberPicksTheNthHash)
{
    struct Case {
        const char* text;
        const char* pattern;
        // Counts the "\#" places in the pattern from 1; 0 acts like 1, and 3 with only two places
        // gives kind 0.
        int n;
        int kind;
        // The fraction moves away from zero with the sign: "-1_5" is -1.5, not -1 + 0.5. Leading
        // zeros of the fraction count, so "1_05" is 1 + 5/100.
        double value;
    };
    const Case cases[] = {
        {"D12_5", "D\\#", 1, 2, 12.5},
        {"D-0_5", "D\\#", 0, 2, -0.5}, // the sign of a zero integer part is kept
        {"D-_25", "D\\#", 1, 2, -0.25},
        {"D-1_5", "D\\#", 1, 2, -1.5},
        {"D+3", "D\\#", 1, 1, 3},
        {"X7Y9", "X\\#Y\\#", 2, 1, 9},
        {"X7Y9", "X\\#Y\\#", 3, 0, 0},
        {"Bohrung_D8", "*\\#", 1, 1, 8}, // stops at the separator of "_D8", reads on to the 8
        {"Bohrung D8", "*D\\#", 1, 1, 8},
        {"abc", "a\\#", 1, 0, 0},
        {"D1_05", "D\\#", 1, 2, 1.05},
    };
    CTokenMatcher m;
    m.SetSeparator('_');
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(m.MatchNumber(&cursor, c.pattern, c.n), c.kind) << c.text << " " << c.pattern;
        if (c.kind) {
            EXPECT_DOUBLE_EQ(m.Number(), c.value) << c.text;
        }
    }
}

TEST(TokenMatcher, MatchNumberSuffixNeedsTheLabel)
{
    CTokenMatcher m;
    m.SetSeparator('_');
    // The pattern takes T5, then the search goes on to the label and passes x8 by. In the last
    // case the label stands before the number the pattern itself takes, and that counts too.
    const char* cursor = "T5x8d12";
    EXPECT_EQ(m.MatchNumberSuffix(&cursor, "T\\#", "D"), 1);
    EXPECT_EQ(m.Integer(), 12);
    cursor = "T5x8";
    EXPECT_EQ(m.MatchNumberSuffix(&cursor, "T\\#", "D"), 0);
    cursor = "T5";
    EXPECT_EQ(m.MatchNumberSuffix(&cursor, "T\\#", "T"), 1);
    EXPECT_EQ(m.Integer(), 5);
}

TEST(TokenMatcher, ScanNumberStates)
{
    CTokenMatcher m;
    m.SetSeparator('_');
    const char* cursor = "ab -12_50 rest";
    const char* start = nullptr;
    long whole = 0;
    double fraction = 0;
    int exponent = 0;
    EXPECT_EQ(m.ScanNumber(&cursor, &start, &whole, &fraction, &exponent), 2);
    // The parts combine to -(12 + 50 * 10^-2) = -12.5: the sign sits on the whole part, and the
    // exponent is minus the number of fraction digits, a trailing zero included.
    EXPECT_EQ(whole, -12);
    EXPECT_EQ(fraction, 50);
    EXPECT_EQ(exponent, -2);
    EXPECT_STREQ(start, "-12_50 rest");
    EXPECT_STREQ(cursor, " rest");
    EXPECT_EQ(m.ScanNumber(&cursor, &start, &whole, &fraction, &exponent), 0);
    // A plain separator or sign starts no number.
    cursor = "_ - + x";
    EXPECT_EQ(m.ScanNumber(&cursor, &start, &whole, &fraction, &exponent), 0);
    // A huge digit run ends in the clamp, not in overflow.
    cursor = "123456789012345678901234567890";
    EXPECT_EQ(m.ScanNumber(&cursor, &start, &whole, &fraction, &exponent), 1);
    EXPECT_EQ(whole, LONG_MAX);
}

TEST(TokenMatcher, MalformedPatternsEnd)
{
    // None of these may loop or read past the text.
    const char* patterns[] = {"*", "**", "*\\", "\\", "\\#\\#", "*\\#*\\#", "?*?*?", "*,", "a*\\#b"};
    const char* texts[] = {"", "a", "12", "a_1b", "-", "_", ",", "abc,def"};
    CTokenMatcher m;
    m.SetSeparator('_');
    // The results do not matter here; 9 patterns by 8 texts go through three entry points, and the
    // test passes when they return.
    for (const char* p : patterns) {
        for (const char* t : texts) {
            m.IsMatch(t, p);
            const char* cursor = t;
            m.MatchNumber(&cursor, p, 2);
            cursor = t;
            m.MatchNumberSuffix(&cursor, p, "x");
        }
    }
    SUCCEED();
}

} // namespace

namespace {

// Deterministic sweep over texts made of the grammar's special characters:
// every text ends in a token list or an error code, never a loop or a crash.
TEST(Token, RandomTextsAlwaysEnd)
{
    const char alphabet[] = "CircleLayrEED19.=+,'\" \t*#Num-x";
    unsigned state = 12345;
    auto next = [&state]() { return state = state * 1103515245u + 12345u; };
    CTokenMatcher m;
    m.SetSeparator('_');
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = int(next() >> 16) % 24;
        // Leaves out the terminator of the array, which would cut the text short in Walk.
        for (int k = 0; k < length; ++k)
            text += alphabet[(next() >> 16) % (sizeof(alphabet) - 1)];
        const std::string walked = Walk(text.c_str());
        // The alphabet has no small "n", "d", "s" or "o", so "endless" and "error " can only come
        // from Walk itself. Letters added to it must keep that true.
        ASSERT_EQ(walked.find("endless"), std::string::npos) << text;
        const size_t at = walked.find("error ");
        if (at != std::string::npos) {
            const int code = std::stoi(walked.substr(at + 6));
            // Code 1 needs a null text and 10 is left to the callers, so 2 to 9 remain. An offset
            // equal to the size means the end of the text.
            EXPECT_GE(code, 2) << text;
            EXPECT_LE(code, 9) << text;
            const int offset = std::stoi(walked.substr(walked.find('@', at) + 1));
            EXPECT_GE(offset, 0) << text;
            EXPECT_LE(offset, int(text.size())) << text;
        }
        m.IsMatch(text.c_str(), text.c_str() + length / 2);
    }
}

} // namespace
