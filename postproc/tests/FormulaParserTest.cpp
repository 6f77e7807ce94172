// The formula evaluator: priorities, functions, the degree factor, every
// error with its position, variables, and texts from anyone.

#include "postproc/FormulaParser.h"
#include "postproc/ModuleResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace mox::postproc {
namespace {

using P = CFormulaParser;

// One row: the formula and what Evaluate has to return and write for it.
struct EvalCase {
    std::string text;
    int error;
    double value; // checked when error is 0 (or an evaluation error)
    int position; // error position
    // Relative for large values: the check multiplies it by the larger of 1 and |value|, so 1e38
    // may differ by 1e26.
    double tolerance = 1e-12;
};

TEST(FormulaParser, EvaluatesTheCaseTable)
{
    // One parser runs all rows, so a formula that fails must leave it fit for the next one.
    CFormulaParser parser;
    // Some rows worked out: 2^3^2 is (2^3)^2 = 64, and -2^2 is (-2)^2 = 4. SIN(30) divides by the
    // rounded factor, which makes the angle a trace too large, hence 0.500000000024 and not 0.5.
    // MOD cuts towards zero, so -2.5 gives -2. After a failed operation the left operand can
    // remain as the value: 1/0 leaves 1 and 10^400 leaves 10. A position counts characters from 0,
    // and an error at the end of the text gives its length, as 4 for "((1)".
    const EvalCase cases[] = {
        // priorities, equal ones left to right
        {"2+3*4", 0, 14, 0},
        {"(2+3)*4", 0, 20, 0},
        {"2^3^2", 0, 64, 0},
        {"-2^2", 0, 4, 0}, // the unary minus binds tighter than power
        {"10-4-3", 0, 3, 0},
        {"8/4/2", 0, 1, 0},
        {"2 > 1 AND 3 < 4", 0, 1, 0},
        {"1 OR 0", 0, 1, 0},
        {"1 AND 0", 0, 0, 0},
        {"NOT(0)", 0, 1, 0},
        {"1 = 1.00005", 0, 1, 0}, // equality within 0.0001
        {"1 >= 1.00005", 0, 0, 0}, // ordering without tolerance
        {"1 <> 2", 0, 1, 0},
        {"2 >< 2", 0, 0, 0},
        {"1 =< 1", 0, 1, 0},
        {".5", 0, 0.5, 0},
        {"2*#3", 0, 6, 0}, // "#" is skipped
        {"--2", 0, 2, 0},
        {std::string("1+1\0 x", 6), 0, 2, 0}, // the text ends at a NUL
        // functions and the degree factor 57.29577951
        {"SIN(30)", 0, 0.500000000024, 0, 1e-12},
        {"ARCSIN(1)", 0, 89.9999999952, 0, 1e-9},
        {"2*SIN(30)+1", 0, 2, 0, 1e-10},
        {"SIN(30+60)", 0, 1, 0, 1e-9},
        {"COS(0)+EXP(0)+LN(1)+SQRT(16)", 0, 6, 0},
        {"MOD(-2.5)", 0, -2, 0},
        {"MOD(2.5)", 0, 2, 0},
        // clamps
        {"10^40", 0, 1e38, 0},
        {"0-10^40", 0, -1e38, 0},
        // evaluation errors: no position
        {"1/0", P::kDivision, 1, 0},
        {"LN(0)", P::kLog, 0, 0},
        {"SQRT(-1)", P::kSqrt, 0, 0},
        {"ABS(-1)", P::kNoEvaluationRule, 0, 0},
        {"ARCTAN(1)", P::kNoEvaluationRule, 0, 0},
        {"IF 1 THEN 2 ELSE 3", P::kNoEvaluationRule, 0, 0},
        // results that are no finite number
        {"(0-1)^0.5", P::kNotFinite, -1, 0},
        {"ARCSIN(2)", P::kNotFinite, 0, 0},
        {"10^400", P::kNotFinite, 10, 0},
        {std::string(400, '9'), P::kNotFinite, 0, 0},
        // syntax errors with their positions
        {"", P::kEmpty, 0, 0},
        {"1e5", P::kSyntax, 0, 1},
        {"(-x)", P::kSyntax, 0, 2}, // a sign after "(" admits only a number
        {"2+", P::kSyntax, 0, 2},
        {"2 3", P::kSyntax, 0, 2},
        {"1 x+1", P::kSyntax, 0, 2}, // a name after an operand must be a keyword
        {"2 xy", P::kSyntax, 0, 2},
        {"1|2", P::kOperator, 0, 1},
        {"1)", P::kCloseParen, 0, 1},
        {"((1)", P::kOpenParen, 0, 4},
        {"a.b", P::kUnknownVariable, 0, 0},
        {"2*abc", P::kUnknownVariable, 0, 2},
        {"sin(30)", P::kUnknownFunction, 0, 3},
        {"IF 1 THEN 2", P::kIfIncomplete, 0, 11},
        {"IF 1 IF 2", P::kSecondIf, 0, 5},
        {"THEN 1", P::kNoIf, 0, 0},
        {"IF 1 THEN 2 THEN 3 ELSE 4", P::kSecondThen, 0, 12},
        {"IF 1 ELSE 2 ELSE 3", P::kSecondElse, 0, 12},
        {"IF 1 ELSE 2 THEN 3", P::kThenAfterElse, 0, 12},
        {"1 AND", P::kSyntax, 0, 5},
        {"1 + $", P::kSyntax, 0, 4},
    };
    for (const EvalCase& c : cases) {
        // The odd start values show that Evaluate writes its outputs on failure too; a path that
        // forgot one would leave -99.
        double value = -99;
        int pos = -99;
        bool isConst = true;
        const int error = parser.Evaluate(c.text, &value, &pos, &isConst);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(pos, c.position) << c.text;
        // No row that succeeds uses a variable, so success and "constant" coincide here. The flag
        // starts as true, so an error has to clear it.
        EXPECT_EQ(isConst, error == 0) << c.text;
        // Holds for the kNotFinite rows as well: the code reports the overflow, but no infinity or
        // NaN gets out.
        EXPECT_TRUE(std::isfinite(value)) << c.text;
        // Codes 1 to 7 must leave exactly 0; for the others the row's own value counts.
        if (error == 0 || error > 7 || error < 0)
            EXPECT_NEAR(value, c.value, c.tolerance * std::max(1.0, std::fabs(c.value))) << c.text;
        else
            EXPECT_EQ(value, 0.0) << c.text; // 0 after a syntax error
    }
}

// With the rounded degree factor, 90 lands about 8e-11 beyond pi/2. The tangent is then roughly
// -1.2e10 instead of a pole, which is why the test looks at the magnitude.
TEST(FormulaParser, TanOfNinetyIsLargeButFinite)
{
    CFormulaParser parser;
    double value = 0;
    EXPECT_EQ(parser.Evaluate("TAN(90)", &value), 0);
    EXPECT_GT(std::fabs(value), 1e9);
}

// A null value pointer turns calculation off: formulas that fail in the case table only when
// evaluated return 0 here, while syntax errors keep their code and position.
TEST(FormulaParser, WithoutValuePointerOnlyTheSyntaxIsExamined)
{
    CFormulaParser parser;
    bool isConst = false;
    EXPECT_EQ(parser.Evaluate("1/0", nullptr, nullptr, &isConst), 0);
    // The constant flag is still written, although nothing was calculated.
    EXPECT_TRUE(isConst);
    EXPECT_EQ(parser.Evaluate("ABS(-1)"), 0);
    EXPECT_EQ(parser.Evaluate("IF 1 THEN 2 ELSE 3"), 0);
    int pos = 0;
    EXPECT_EQ(parser.Evaluate("((1)", nullptr, &pos), P::kOpenParen);
    EXPECT_EQ(pos, 4);
}

// Nesting and length are limited by memory, not by the call stack; a parser that recursed per
// parenthesis could overflow the stack here.
TEST(FormulaParser, DeepNestingAndLongTextsNeitherRecurseNorFail)
{
    CFormulaParser parser;
    const int depth = 20000;
    double value = 0;
    EXPECT_EQ(parser.Evaluate(std::string(depth, '(') + "1+2" + std::string(depth, ')'), &value), 0);
    EXPECT_EQ(value, 3);
    int pos = 0;
    // With no operand at all, the missing operand is reported at the end of the text, not the
    // missing parentheses as in "((1)".
    EXPECT_EQ(parser.Evaluate(std::string(depth, '('), &value, &pos), P::kSyntax);
    EXPECT_EQ(pos, depth);
    std::string sum = "1";
    for (int i = 0; i < depth; ++i)
        sum += "+1";
    EXPECT_EQ(parser.Evaluate(sum, &value), 0);
    // The sum of 20001 ones is exact, since a double holds whole numbers of this size without
    // rounding.
    EXPECT_EQ(value, depth + 1);
}

TEST(FormulaParser, AddsVariablesAndReadsThemInFormulas)
{
    CFormulaParser parser;
    struct Case {
        const char* definition;
        int result;
        int position;
    };
    // The rows run in order and build on each other: x = 1 makes abcdefgh 7, and both make q_1 8.
    // Reordering them changes results. A position of -1 means there was no error; otherwise it is
    // the index of the offending character, as 8 for the ninth character of a name.
    const Case cases[] = {
        {"x=1", P::kRejected, -1}, // shorter than 4 characters
        {"x = 1", P::kAdded, -1},
        {"abcdefghi=1", P::kRejected, 8}, // a name of 9 characters
        {"abcdefgh = x*7", P::kAdded, -1}, // 8 are allowed
        {"z = y", P::kTermError, 4}, // z stays, with value 0
        {"   ", P::kRejected, 3},
        {"1x = 3", P::kRejected, 0},
        {"w 1", P::kRejected, 2},
        {"w =   ", P::kRejected, 6},
        {"x = 2", P::kDuplicate, 0}, // refused: the first x stays
        {"  q_1 =  x + abcdefgh", P::kAdded, -1},
        {"self = self + 1", P::kAdded, -1}, // the new variable reads as 0
    };
    for (const Case& c : cases) {
        int pos = -99;
        EXPECT_EQ(parser.AddVariable(c.definition, &pos), c.result) << c.definition;
        EXPECT_EQ(pos, c.position) << c.definition;
    }
    std::vector<std::string> walked;
    // Handle 0 asks for the first variable, and a returned 0 ends the walk.
    for (Handle32 h = parser.NextVariable(0); h; h = parser.NextVariable(h)) {
        const CFormulaVariable* v = parser.Variable(h);
        ASSERT_NE(v, nullptr);
        walked.push_back(v->Name() + "=" + v->Term() + ":" + std::to_string(static_cast<int>(v->Value())));
    }
    // The order is that of definition. Blanks around name and term are gone, those inside a term
    // stay, and the refused "x = 2" has left no trace.
    const std::vector<std::string> expected = {"x=1:1", "abcdefgh=x*7:7", "z=y:0", "q_1=x + abcdefgh:8",
                                               "self=self + 1:1"};
    EXPECT_EQ(walked, expected);

    double value = 0;
    bool isConst = true;
    // 8*2+1 = 17; reading a variable makes the result no constant.
    EXPECT_EQ(parser.Evaluate("q_1*2+x", &value, nullptr, &isConst), 0);
    EXPECT_EQ(value, 17);
    EXPECT_FALSE(isConst);
    // The blank matters: "(-x)" without it is a syntax error in the case table.
    EXPECT_EQ(parser.Evaluate("( -x)", &value), 0);
    EXPECT_EQ(value, -1);

    // Fetched before the deletion to show that a stale handle is recognised: it yields null and
    // ends a walk.
    const Handle32 first = parser.NextVariable(0);
    parser.DeleteAllVariables();
    EXPECT_EQ(parser.Variable(first), nullptr);
    EXPECT_EQ(parser.NextVariable(first), 0u);
    EXPECT_EQ(parser.NextVariable(0), 0u);
    EXPECT_EQ(parser.Evaluate("x", &value), P::kUnknownVariable);
}

// Walks the codes as a contiguous range, so a code added between the two ends without a text fails
// here. 0 is skipped because it means success.
TEST(FormulaParser, EveryErrorCodeHasItsText)
{
    for (int code = P::kOperatorInternal; code <= P::kNotFinite; ++code) {
        if (code == 0)
            continue;
        const std::uint32_t id = CFormulaParser::MessageId(code);
        const auto text = ModuleResources::Instance().LoadString(id);
        ASSERT_TRUE(text.has_value()) << code;
        // Message building relies on both parts: the text starts with the placeholder for the code
        // and holds another for a string.
        EXPECT_EQ(text->rfind("Parser [%d]", 0), 0u) << code;
        EXPECT_NE(text->find("%ls"), std::string::npos) << code;
    }
    EXPECT_EQ(CFormulaParser::MessageId(P::kNoMemory), 200u);
    EXPECT_EQ(CFormulaParser::MessageId(P::kSyntax), 181u);
    EXPECT_EQ(CFormulaParser::MessageId(P::kThenElse), 199u);
    EXPECT_EQ(*ModuleResources::Instance().LoadString(184), "Parser [%d]:Öffnende Klammern\n%ls");
}

} // namespace
} // namespace mox::postproc
