/*
 * Checks two parsers that share nothing here but the way a failure is reported. A result text is
 * parsed into a macro template with a log attached; the messages are checked, the parameters and
 * sources walked, and the same text is then applied as add-on data and removed again. A formula is
 * evaluated in full, then only checked for syntax, then offered as a variable definition, all on
 * one parser. Both end by requiring each variable the parser holds to be a finite number.
 */
#include "fuzz/RuleTextFuzz.h"

#include "modkit/IMsgLog.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"
#include "postproc/FormulaParser.h"
#include "postproc/MacroTemplate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace mox::fuzz {
namespace {

using namespace mox::postproc;

// Prints bytes 32 to 126 as they are and the rest as \xNN, so that control characters and broken
// UTF-8 show up in the output.
[[noreturn]] void fail(const char* what, const std::string& input)
{
    std::fprintf(stderr, "rule text fuzz: %s\ninput (%zu bytes): ", what, input.size());
    for (unsigned char c : input)
        std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Ties the log interface's ids to the handlers of the class T. The table is a template because
// CheckingLog takes this description as an argument of its own base class and is not complete at
// this point.
struct CheckingLogDesc {
    using I = msglog::IMsgLog;
    static constexpr com::Guid iid = I::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::AddT>(I::AddT, "AddT"),
                                                        com::method<&T::AddTM>(I::AddTM, "AddTM"),
                                                        com::method<&T::AddTMS>(I::AddTMS, "AddTMS"),
                                                        com::method<&T::AddTS>(I::AddTS, "AddTS"),
                                                        com::propGet<&T::GetLogging>(I::Logging, "Logging"));
};

// A message log that counts the messages about the text and keeps the
// largest character position they carry; dumps are switched on.
class CheckingLog : public com::Object<CheckingLog, com::Dispatch<CheckingLog, CheckingLogDesc>> {
public:
    // Counts AddTS and AddTMS calls; AddT and AddTM leave it alone, so they do not count as a
    // message about the text.
    int positioned = 0;
    // Stays -1 until a message carries a character position, which passes the bound even for an
    // empty text.
    int maxChar = -1;
    int badLine = 0;
    void AddT(short, const std::string&) {}
    void AddTM(short, const std::string&, short, short) {}
    void AddTS(short, const std::string&, long, long) { ++positioned; }
    void AddTMS(short, const std::string&, short line, short chr, long, long)
    {
        ++positioned;
        if (line != 1)
            ++badLine;
        maxChar = std::max<int>(maxChar, chr);
    }
    void GetLogging(const std::optional<std::string>&, long* on) { *on = 1; }
};

int characters(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s)
        if (c == 0)
            break;
        else if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

void RunResultTextInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto log = CheckingLog::create();
    CMacroTemplate t;
    // The log is declared before the template and so destroyed after it, which keeps this raw
    // pointer good for the template's whole life.
    t.SetMsgLog(log.get());
    const bool whole = t.Parse(&text, 7);
    // Checked in one direction only: an accepted text may have raised messages as well.
    if (!whole && log->positioned == 0)
        fail("a result text refused without a message", text);
    if (log->badLine)
        fail("a message without line 1", text);
    // Invalid UTF-8 counts every stray byte as a character; the bound stays the text's byte length.
    if (log->maxChar > static_cast<int>(std::min<std::size_t>(text.size(), 32767)))
        fail("a message position beyond the text", text);
    (void)characters;

    // Whatever was read must be readable through the template's members.
    for (bool contour : {false, true})
        for (Handle32 h = t.NextParam(0, contour); h; h = t.NextParam(h, contour)) {
            // Handle 0 both starts a walk and ends it. The contour flag picks which parameters are
            // walked, so the two runs together cover both kinds.
            const CTemplateParam* p = t.Param(h);
            if (!p)
                fail("a parameter handle that names nothing", text);
            for (Handle32 s = t.NextSource(*p, 0); s; s = t.NextSource(*p, s))
                if (!t.Source(s))
                    fail("a source handle that names nothing", text);
            (void)t.DumpLine(*p);
        }

    // The same text as the add-on's variant record, item list and variables.
    const std::size_t cut = text.find('\n');
    // Without a line break, cut is npos and substr returns the whole text. With "a\nb\nc", first
    // is "a" and rest is "b\nc".
    const std::string first = text.substr(0, cut);
    // npos needs its own case: npos + 1 wraps to 0, and rest would be the whole text instead of
    // empty.
    const std::string rest = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    // Applied twice with the two parts swapped, so each serves once as the variant record and once
    // as the lists. This also happens on a template whose Parse refused the text.
    t.ApplyVariants(first, std::optional<std::string>("WZ,,RK"), rest, rest);
    t.ApplyVariants(rest, std::nullopt, first, first);
    t.AddVariableFromValue(first);
    t.ApplyContourData(std::nullopt, 1, 2, 3, static_cast<std::int32_t>(size), static_cast<std::int32_t>(size * 7));
    t.RemoveVariantParams();
    // Both kinds of parameter are searched, since a value left in either one breaks the removal.
    for (bool contour : {false, true})
        for (Handle32 h = t.NextParam(0, contour); h; h = t.NextParam(h, contour))
            if (t.Param(h)->HoldsAddOn())
                fail("an add-on value left after its removal", text);
    for (const auto& v : t.Parser().Variables())
        if (!std::isfinite(v->Value()))
            fail("a variable that is no finite number", text);
}

void RunFormulaInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The formula ends at its first NUL. Without one, find returns npos, the largest size_t, and
    // min picks the size; "2+3", a NUL and "x" give 3.
    const std::size_t end = std::min(text.size(), text.find('\0'));
    CFormulaParser parser;
    int added = 0;
    // b_1 is defined through a, so a has to go in first; with a = 2, b_1 works out as 6.
    parser.AddVariable("a = 2", &added);
    parser.AddVariable("b_1 = a*3", &added);
    double value = 0;
    int pos = -1;
    bool isConst = false;
    const int error = parser.Evaluate(text, &value, &pos, &isConst);
    // Holds after an error too: whatever Evaluate reports, the value it leaves must be finite and
    // within 1e39 either way.
    if (!std::isfinite(value) || value > 1e39 || value < -1e39)
        fail("a value that is no finite number or beyond the clamp", text);
    // pos starts at -1, so Evaluate has to set it even on success. It may equal end, the place
    // just after the last character.
    if (pos < 0 || static_cast<std::size_t>(pos) > end)
        fail("an error position outside the text", text);
    if (error < CFormulaParser::kOperatorInternal || error > CFormulaParser::kNotFinite)
        fail("an error code outside the table", text);
    if (error != 0 && CFormulaParser::MessageId(error) == 0)
        fail("an error code without its message", text);
    if (isConst && error != 0)
        fail("constant after an error", text);
    // The syntax check alone agrees with the full evaluation on syntax errors.
    const int syntax = parser.Evaluate(text);
    // These errors depend on the values, not on the form: 1/0 is well formed, so the syntax check
    // must return 0 for it. Any other error, such as an unclosed parenthesis, must come back from
    // both calls with the same code. A new error that arises only in evaluation has to be added
    // here.
    const bool evaluationError = error == CFormulaParser::kDivision || error == CFormulaParser::kLog
                                 || error == CFormulaParser::kSqrt || error == CFormulaParser::kTan
                                 || error == CFormulaParser::kNoEvaluationRule || error == CFormulaParser::kNotFinite;
    if (syntax != (evaluationError ? 0 : error))
        fail("the syntax check disagrees with the evaluation", text);
    // As a variable definition.
    int defPos = -2;
    // defPos starts at -2, outside the accepted range of -1 to end, so a call that leaves it unset
    // is caught.
    const int result = parser.AddVariable(text, &defPos);
    if (result < CFormulaParser::kAdded || result > CFormulaParser::kDuplicate)
        fail("an unknown definition result", text);
    if (defPos < -1 || defPos > static_cast<int>(end))
        fail("a definition position outside the text", text);
    for (const auto& v : parser.Variables())
        if (!std::isfinite(v->Value()))
            fail("a variable that is no finite number", text);
}

std::vector<std::string> ResultTextStartInputs()
{
    return {
        "Macro=105,P.XA=Grp10+0,Opt:Tool=3",
        "Prio=5,@,Single,DblLine,NoMacro,ByOrder,COffset=2.5,Attach=3",
        "P.L=Layer.2+Layer.'AB'+Block.1+Block.'K'+BlkLayer.4+BlkLayer.\"T\"+Mox4LayerCorr",
        "Ctr.R=1.5,Diam=-2,Corr=Xlv12,Depth=Eed1000.ABC,Mode='LSU'",
        "P.X='Fräse',P.Y=Tool\n#1# 1#3#2\nX,Y,M,S\n1:W(X,Y),5:M,3:S",
        "#dx#1#7#2\nX,Y,M,N\n4:M,2:N\ndx = 0-2",
    };
}

// Mixes formulas that work with ones that cannot: SQRT(-1) is well formed but has no real value,
// ((a) lacks a closing parenthesis, and 10^400 is beyond the range of a double.
std::vector<std::string> FormulaStartInputs()
{
    return {
        "2+3*4",
        "(2+3)*4",
        "2^3^2",
        "-2^2",
        "2*SIN(30)+1",
        "MOD(-2.5)+ARCSIN(1)",
        "1/0",
        "LN(0)",
        "SQRT(-1)",
        "TAN(90)",
        "IF 1 THEN 2 ELSE 3",
        "IF a THEN b",
        "1 = 1.00005",
        "NOT(a<>b) AND 1 OR 0",
        "((a)",
        "(-x)",
        ".5*#b_1",
        "10^400",
        "x = y + 1",
        "ABS(-1)",
    };
}

} // namespace mox::fuzz
