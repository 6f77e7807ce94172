// The macro template over result texts, with the real message log: fields,
// parameters and sources, every message with its level, position and source,
// the add-on's contour data and variants, variables from the drawing.

#include "postproc/MacroTemplate.h"

#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/tests/RealLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mox::postproc {
namespace {

using testing::LoggedLine;

// Passed to Parse as the rule's number and expected back as the source of the logged messages.
constexpr std::int32_t kRule = 4711;

// A parameter as "Par:XA=GRP:10+FIX:0" (texts resolved, "Opt " for optional ones).
std::string Describe(const CMacroTemplate& t, const CTemplateParam& p)
{
    std::string out = p.IsOptional() ? "Opt " : "";
    out += p.IsFixed() ? "Ali:" + std::to_string(p.tag.fixedKind) : (p.IsContour() ? "Ctr:" : "Par:") + p.tag.text;
    out += "=";
    // Handle 0 both starts the walk and ends it, so a parameter without sources prints nothing
    // after the equals sign.
    for (Handle32 h = t.NextSource(p, 0); h; h = t.NextSource(p, h)) {
        const CParamSource* s = t.Source(h);
        if (h != t.NextSource(p, 0))
            out += "+";
        std::int32_t l = 0;
        double d = 0;
        s->value.toLong(l);
        s->value.toDouble(d);
        char num[32];
        std::snprintf(num, sizeof num, s->value.vt() == com::VT_R8 ? "%g" : "%d",
                      s->value.vt() == com::VT_R8 ? d : static_cast<double>(l));
        if (s->value.vt() != com::VT_R8)
            std::snprintf(num, sizeof num, "%d", static_cast<int>(l));
        switch (s->kind) {
        case kSourceEmpty:
            out += "EMPTY";
            break;
        case kSourceFix:
            out += std::string("FIX:") + num;
            break;
        case kSourceGroup:
            out += std::string("GRP:") + num;
            break;
        // For text sources the value holds a handle, not the text itself. A handle that no longer
        // resolves shows up as "<stale>" and makes the comparison fail instead of passing
        // unnoticed.
        case kSourceText:
            out += "TEXT:" + t.Text(static_cast<Handle32>(l)).value_or("<stale>");
            break;
        case kSourceEed:
            out += "EED:" + t.Text(static_cast<Handle32>(l)).value_or("<stale>");
            break;
        case kSourceMox4LayerCorr:
            out += "MOX4";
            break;
        // These kinds are printed as their number followed by the resolved text, so Layer.'AB'
        // reads "10021:AB", while the numeric Layer.2 goes through the default branch and reads
        // "10020:2".
        case kSourceLayerTag:
        case kSourceBlockTag:
        case kSourceBlkLayTag:
            out += std::to_string(s->kind) + ":" + t.Text(static_cast<Handle32>(l)).value_or("<stale>");
            break;
        default:
            out += std::to_string(s->kind) + ":" + num;
            break;
        }
    }
    return out;
}

std::vector<std::string> DescribeAll(const CMacroTemplate& t)
{
    std::vector<std::string> out;
    // Contour parameters are listed after the others whatever their place in the text: "Ctr.R=1.5,
    // Diam=-2" gives Ali:1 first and Ctr:R second.
    for (bool contour : {false, true})
        for (Handle32 h = t.NextParam(0, contour); h; h = t.NextParam(h, contour))
            out.push_back(Describe(t, *t.Param(h)));
    return out;
}

// The template holds a pointer to the log, so it is declared last and destroyed first. The log is
// set before a test body runs, which lets messages of the first parse be caught too.
class MacroTemplateTest : public ::testing::Test {
protected:
    testing::BuildRegistry registry;
    testing::RealLog log;
    CMacroTemplate t;
    MacroTemplateTest() { t.SetMsgLog(log.get()); }
    // Parse takes a pointer because a missing text and an empty one are different cases; this
    // helper covers texts that exist, and the null case has its own test.
    bool parse(const std::string& text) { return t.Parse(&text, kRule); }
};

TEST_F(MacroTemplateTest, ReadsTheWorkedExample)
{
    EXPECT_TRUE(parse("Macro=105,P.XA=Grp10+0,Opt:Tool=3"));
    EXPECT_EQ(t.MacroNumber(), 105);
    // Marks has one bit for each field or flag that was given. Tool adds none, since it becomes a
    // parameter and not a field.
    EXPECT_EQ(t.Marks(), 1u << CMacroTemplate::kMacro);
    EXPECT_EQ(DescribeAll(t), (std::vector<std::string>{"Par:XA=GRP:10+FIX:0", "Opt Ali:0=FIX:3"}));
    EXPECT_TRUE(log.lines().empty());
}

// One text with what Parse must return, leave behind and log. A false result does not mean an
// empty template: what was read before the error stays, and a parameter whose source does not fit
// is kept with an EMPTY source.
struct ParseCase {
    const char* text;
    bool whole;
    std::vector<std::string> params;
    std::vector<LoggedLine> messages; // source kRule, lSource 1 unless given
};

LoggedLine Msg(short level, const std::string& text, short character, long sourceNumber = 1)
{
    return {level, text, 1, character, kRule, sourceNumber};
}

TEST_F(MacroTemplateTest, RuleAndSourceKeywordTable)
{
    // Positions refer to the whole rule text even when the message quotes only its rest: in
    // "P.X=1+Grp1.x" the quoted part is "Grp1.x", but 10 is the place of the last dot in the full
    // text. In the 'Fräse' case Tool starts at character 16; counted in UTF-8 bytes it would be
    // 17. A number too large for 32 bits, such as 99999999999, is refused and not wrapped. A
    // repeated flag is logged but still returns true, while a repeated field returns false.
    const ParseCase cases[] = {
        // sources
        {"P.XA='Tool'", true, {"Par:XA=TEXT:Tool"}, {}},
        {"P.L=Layer.2+Layer.'AB'+Layer.3.7", true, {"Par:L=10020:2+10021:AB+10020:3"}, {}},
        {"P.B=Block.1+Block.'K'+BlkLayer.4+BlkLayer.'T'+Mox4LayerCorr",
         true,
         {"Par:B=10022:1+10023:K+10024:4+10025:T+MOX4"},
         {}},
        {"P.G=Xlv12+grp7", true, {"Par:G=GRP:-12+GRP:7"}, {}},
        {"P.E=Eed1000.ABC", true, {"Par:E=EED:1000.ABC"}, {}},
        {"Ctr.R=1.5, Diam=-2", true, {"Ali:1=FIX:-2", "Ctr:R=FIX:1.5"}, {}},
        {"Opt:P.Q='x', opt:Mode=1", true, {"Opt Par:Q=TEXT:x", "Opt Ali:4=FIX:1"}, {}},
        {"Tool=1,", true, {"Ali:0=FIX:1"}, {}}, // an exhausted text ends well
        {"", true, {}, {}},
        // sources that do not fit
        {"P.XA=Tool",
         false,
         {"Par:XA=EMPTY"},
         {Msg(2, "Diese Datenquelle kann nicht interpretiert werden.\nP.XA=Tool", 5)}},
        {"P.L=Layer.x",
         false,
         {"Par:L=EMPTY"},
         {Msg(2, "Diese Datenquelle kann nicht interpretiert werden.\nP.L=Layer.x", 4)}},
        {"Macro=2.5", false, {}, {Msg(2, "Diese Datenquelle kann nicht interpretiert werden.\nMacro=2.5", 6)}},
        {"Prio='5'", false, {}, {Msg(2, "Diese Datenquelle kann nicht interpretiert werden.\nPrio='5'", 5)}},
        {"P.A=99999999999",
         false,
         {"Par:A=EMPTY"},
         {Msg(2, "Diese Datenquelle kann nicht interpretiert werden.\nP.A=99999999999", 4)}},
        // positions count characters, not bytes
        {"P.X='Fräse',P.Y=Tool",
         false,
         {"Par:X=TEXT:Fräse", "Par:Y=EMPTY"},
         {Msg(2, "Diese Datenquelle kann nicht interpretiert werden.\nP.X='Fräse',P.Y=Tool", 16)}},
        // flags and fields given twice, flags with values, keywords without
        {"Prio=5,Prio=6", false, {}, {Msg(2, "Token wurde bereits angegeben und wird ignoriert", 12)}},
        {"Single,Single", true, {}, {Msg(2, "Token wurde bereits angegeben und wird ignoriert", 7)}},
        {"@=1", false, {}, {Msg(2, "Zuweisung an Flag nicht erlaubt\n@=1", 2)}},
        {"Prio", false, {}, {Msg(2, "Zuweisung fehlt\nPrio", 0)}},
        {"Tool=1,P.X", false, {"Ali:0=FIX:1"}, {Msg(2, "Zuweisung fehlt\nTool=1,P.X", 7)}},
        // scanner errors of the outer stream: the whole text
        {"Foo=1", false, {}, {Msg(2, "Unbekanntes Token\nFoo=1", 0)}},
        {"Single.x", false, {}, {Msg(2, "Wertangabe nicht erlaubt\nSingle.x", 6)}},
        {"P=1", false, {}, {Msg(2, "Wertangabe fehlt\nP=1", 1)}},
        {"P.X=", false, {}, {Msg(2, "Zuweisung hat Länge 0\nP.X=", 4)}},
        {"Single Tool=1", false, {}, {Msg(2, "Trennzeichen ',' fehlt.\nSingle Tool=1", 7)}},
        {"P.X='a", false, {}, {Msg(2, "Hochkommazeichen \" oder ' fehlt\nP.X='a", 4)}},
        // scanner errors of the inner stream: the values from the failing one on
        {"P.X=1+Grp1.x", false, {"Par:X=FIX:1"}, {Msg(2, "Wertangabe nicht erlaubt\nGrp1.x", 10)}},
        {"P.X=Layer,Single", false, {"Par:X=EMPTY"}, {Msg(2, "Wertangabe fehlt\nLayer,Single", 9)}},
        {"P.X=Grp1 2", false, {"Par:X=EMPTY"}, {Msg(2, "Trennzeichen ',' fehlt.\nGrp1 2", 9)}},
        {"P.X=.5", false, {"Par:X=EMPTY"}, {Msg(2, "Unbekanntes Token\n.5", 4)}},
    };
    for (const ParseCase& c : cases) {
        // Parse clears the template but not the log, so messages of the case before would
        // otherwise be counted again.
        log.lines().clear();
        EXPECT_EQ(parse(c.text), c.whole) << c.text;
        EXPECT_EQ(DescribeAll(t), c.params) << c.text;
        EXPECT_EQ(log.lines(), c.messages) << c.text;
    }
}

TEST_F(MacroTemplateTest, FieldsAndMarks)
{
    EXPECT_TRUE(parse("Prio=5,@,Single,DblLine,NoMacro,ByOrder,COffset=2.5,Attach=3,Macro=99"));
    EXPECT_EQ(t.Priority(), 5);
    EXPECT_EQ(t.COffset(), 2.5);
    EXPECT_EQ(t.Attach(), 3);
    EXPECT_EQ(t.MacroNumber(), 99);
    // Nine tokens were given and the nine lowest bits are set, so each of them has its own mark.
    EXPECT_EQ(t.Marks(), 0x1FFu);
    // A failed second token keeps the first value.
    EXPECT_FALSE(parse("Prio=5,Prio=6"));
    EXPECT_EQ(t.Priority(), 5);
    // A new parse starts from a clear template.
    EXPECT_TRUE(parse("Single"));
    EXPECT_EQ(t.Marks(), 1u << CMacroTemplate::kSingle);
    // Without a Macro token the number is -1, which tells "not given" apart from a real number;
    // the priority simply goes back to 0.
    EXPECT_EQ(t.MacroNumber(), -1);
    EXPECT_EQ(t.Priority(), 0);
}

// No text means there is no place to point at, so line and character are both -1. An empty text,
// by contrast, parses well and logs nothing.
TEST_F(MacroTemplateTest, NoTextIsLoggedWithTheRuleAsSource)
{
    EXPECT_FALSE(t.Parse(nullptr, kRule));
    EXPECT_EQ(log.lines(), (std::vector<LoggedLine>{{1, "Kein Text !", -1, -1, kRule, 1}}));
}

TEST_F(MacroTemplateTest, EqualTextsShareOneHandleUntilReset)
{
    ASSERT_TRUE(parse("P.A='AB',P.B='AB'+'ab'"));
    const CTemplateParam* a = t.Param(t.FindParam(std::nullopt, "A"));
    const CTemplateParam* b = t.Param(t.FindParam(std::nullopt, "b"));
    ASSERT_TRUE(a && b);
    std::int32_t ha = 0, hb = 0, hb2 = 0;
    a->sources[0]->value.toLong(ha);
    b->sources[0]->value.toLong(hb);
    b->sources[1]->value.toLong(hb2);
    EXPECT_EQ(ha, hb);
    EXPECT_NE(hb, hb2); // compared with case
    // The handle is copied out now because the next Parse discards the parameters, and a must not
    // be followed after that.
    const Handle32 param = a->handle;
    ASSERT_TRUE(parse("P.C='other'"));
    EXPECT_EQ(t.Text(static_cast<Handle32>(ha)), "AB"); // texts outlive the rule
    EXPECT_EQ(t.Param(param), nullptr); // parameters do not
    t.Reset();
    EXPECT_EQ(t.Text(static_cast<Handle32>(ha)), std::nullopt);
    // A handle that was never given out is answered with no value, just like one from before the
    // Reset.
    EXPECT_EQ(t.Text(0x7fff1234), std::nullopt);
}

TEST_F(MacroTemplateTest, FindsAndReportsParametersThroughTheAliasList)
{
    ASSERT_TRUE(parse("Tool=1,Diam=2,P.XA=3,Ctr.K=4"));
    // An item's place in the list is the fixed kind it names: WZ stands at 0 and so names Tool.
    // The item at 1 is empty, so Diam, kind 1, is reported under its own keyword.
    const std::optional<std::string> alias = "WZ,,RK,TI";
    const Handle32 tool = t.FindParam(alias, "WZ");
    ASSERT_NE(tool, 0u);
    EXPECT_EQ(t.Param(tool)->tag.fixedKind, 0);
    EXPECT_EQ(t.ReportedTag(*t.Param(tool), alias), "WZ");
    EXPECT_EQ(t.FindParam(alias, "wz1,rest"), tool); // the item's length of the tag, without case
    const Handle32 diam = t.NextParam(tool, false);
    EXPECT_EQ(t.ReportedTag(*t.Param(diam), alias), "Diam");
    EXPECT_EQ(t.ReportedTag(*t.Param(tool), std::nullopt), "Tool");
    EXPECT_EQ(t.FindParam(std::nullopt, "Tool"), 0u); // fixed kinds need the alias list
    // XA is found by its own tag, in spite of the different case and the rest after the comma.
    EXPECT_EQ(t.FindParam(alias, "xa,1"), t.NextParam(diam, false));
    EXPECT_EQ(t.ParamCount(false), 3);
    EXPECT_EQ(t.ParamCount(true), 1);
    EXPECT_EQ(t.FindParam(alias, "nix"), 0u);
}

TEST_F(MacroTemplateTest, ContourDataOverlaysAndIsRemovedAgain)
{
    ASSERT_TRUE(parse("P.F=Grp10,P.R='X'"));
    const std::optional<std::string> alias = "WZ";
    // The last argument is taken apart by bytes: of 0x0203 the low byte gives T=3 and the high
    // byte O=2. F and R exist already and get their new values in place, while the other tags are
    // added behind them.
    t.ApplyContourData(alias, 1.5, -2.0, 7.0, 5, 0x0203);
    EXPECT_EQ(DescribeAll(t),
              (std::vector<std::string>{"Par:F=FIX:1.5", "Par:R=TEXT:WRKL", "Par:A=FIX:-2", "Par:E=FIX:1",
                                        "Par:Z=FIX:7", "Par:T=FIX:3", "Par:O=FIX:2", "Par:S=FIX:1"}));
    const CTemplateParam* f = t.Param(t.FindParam(alias, "F"));
    EXPECT_EQ(t.SourceCount(*f), 1); // the add-on value hides the parsed one
    t.ApplyContourData(alias, 3.0, 0, 0, 2, 0); // replaces, does not stack
    EXPECT_EQ(Describe(t, *f), "Par:F=FIX:3");
    EXPECT_EQ(t.Param(t.FindParam(alias, "E")) != nullptr, true);
    // Takes away the parameters that were added and uncovers the parsed sources of F and R, which
    // were hidden but not lost.
    t.RemoveVariantParams();
    EXPECT_EQ(DescribeAll(t), (std::vector<std::string>{"Par:F=GRP:10", "Par:R=TEXT:X"}));
}

TEST_F(MacroTemplateTest, VariantsWithTheirItems)
{
    struct Case {
        const char* values;
        const char* tags;
        const char* items;
        std::vector<std::string> params;
        std::vector<LoggedLine> messages;
    };
    // Values are split at "#" and paired by position with the tags between commas. "1:W(X,Y)"
    // replaces the two by the direction angle: X=0 and Y=-1 point straight down and give 270. In
    // the 3:S case S is dropped, T keeps 6, and the 7 has no tag to go to. Mode 3 is lowered to 2
    // with a message, whereas 7 is reported and produces no parameter. The division by zero is
    // logged with source number 0, unlike the messages about modes.
    const Case cases[] = {
        {"#1# 1", "X,Y", "1:W(X,Y)", {"Par:W=TEXT:45.000000"}, {}},
        {"#0#-1", "X,Y", "1:W(X,Y),3:Q", {"Par:W=TEXT:270.000000"}, {}}, // "1:" ends the list
        {"#5#6#7", "S,T,,", "3:S", {"Par:T=TEXT:6"}, {}}, // dropped; an empty tag is passed over
        {"#5#6", "LONG,T", "3:LONG", {"Par:LONG=TEXT:5", "Par:T=TEXT:6"}, {}}, // item tags of 4 never match
        {"#1", "R", "2:R", {"Par:R=TEXT:WRKL"}, {}},
        {"#2#9#9", "M,MN,MV", "4:M", {"Par:MV=TEXT:GL", "Par:MN=TEXT:GGL"}, {}},
        {"#3",
         "M",
         "5:M",
         {"Par:M=TEXT:MOD2"},
         {Msg(2, "Parameter [M] : [3]\nEinsetzmodus 3 wird auf Einsetzmodus 2 gesetzt.", 0)}},
        {"#7",
         "M",
         "5:M",
         {},
         {Msg(2, "Parameter [M] : [7]\nUndefinierter Modus; Parameter wird NICHT generiert.", 0)}},
        {"#1/0", "M", "5:M", {}, {Msg(2, "Parser [8]:Division\n1/0", 0, 0)}},
        {"#1#2", "A", "", {"Par:A=TEXT:1"}, {}}, // the tag list ends the walk
    };
    for (const Case& c : cases) {
        // Starting from an empty rule, whatever is listed afterwards must come from the variants,
        // and removing them has to leave nothing.
        ASSERT_TRUE(parse(""));
        log.lines().clear();
        t.ApplyVariants(c.values, std::nullopt, c.tags, c.items);
        EXPECT_EQ(DescribeAll(t), c.params) << c.values << " " << c.items;
        EXPECT_EQ(log.lines(), c.messages) << c.values << " " << c.items;
        t.RemoveVariantParams();
        EXPECT_TRUE(DescribeAll(t).empty());
    }
}

TEST_F(MacroTemplateTest, DirectionFromVariablesBecomesAFormula)
{
    // The variable is added before the parse and still known afterwards. Its value -2 picks the
    // quadrant, but the formula keeps the name: with Y=1 the direction lies left of the axis, so
    // 180 is added, and 180 + arctan(1/-2) is about 153.43 degrees.
    t.AddVariableFromValue("dx = 0-2");
    ASSERT_TRUE(parse(""));
    t.ApplyVariants("#dx#1", std::nullopt, "X,Y", "1:W(X,Y)");
    EXPECT_EQ(DescribeAll(t), (std::vector<std::string>{"Par:W=TEXT:180+ARCTAN((1)/(dx))"}));
    EXPECT_EQ(log.lines(), (std::vector<LoggedLine>{
                               Msg(2, "Variabler Ausdruck wird in symbolische Kontante umgewandelt:\ndx", 0, 0)}));
}

// The arctangent of y/x covers only the right half, so 180 is added for negative x and 360 for
// positive x with negative y: (1,-1) gives -45 + 360 = 315. A zero x is answered without dividing.
// Adding 360 to a tiny negative angle would print as 360.000000 with six decimals, which the last
// check rules out.
TEST(DirectionAngle, EveryQuadrantAndAxisCounterClockwiseFromX)
{
    struct Case {
        double x, y, angle;
        const char* formula; // with the texts "y" and "x"
    };
    const Case cases[] = {
        {1, 0, 0, "ARCTAN((y)/(x))"},
        {1, 1, 45, "ARCTAN((y)/(x))"},
        {0, 1, 90, "90"},
        {-1, 1, 135, "180+ARCTAN((y)/(x))"},
        {-1, 0, 180, "180+ARCTAN((y)/(x))"},
        {-1, -1, 225, "180+ARCTAN((y)/(x))"},
        {0, -1, 270, "270"},
        {1, -1, 315, "360+ARCTAN((y)/(x))"},
        {0, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DirectionAngle(c.x, c.y), c.angle, 1e-9) << c.x << "," << c.y;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%f", c.angle);
        // The flag chooses between the computed number with six decimals and a formula built from
        // the two texts; the signs of the values decide its form in either case.
        EXPECT_EQ(DirectionAngleText(c.x, c.y, true, "x", "y"), expected);
        const std::string formula = DirectionAngleText(c.x, c.y, false, "x", "y");
        EXPECT_EQ(formula, c.formula) << c.x << "," << c.y;
        // What the machine computes from the formula is the same angle.
        if (c.x != 0) {
            // stod reads the leading number and stops at the plus sign, so "180+ARCTAN(...)"
            // yields 180. A formula that begins with ARCTAN has no such number, and stod would
            // throw on it.
            const double base = formula.rfind("ARCTAN", 0) == 0 ? 0 : std::stod(formula);
            EXPECT_NEAR(base + std::atan(c.y / c.x) * 57.29577951308, c.angle, 1e-9) << formula;
        }
    }
    // A direction just below the axis never reads 360.
    EXPECT_EQ(DirectionAngleText(1, -1e-12, true, "x", "y"), "0.000000");
}

// The first definition of a name wins and the empty text is passed over without a message. "ab"
// has no equals sign, so the error points to its end, character 2; in "y = z" it points to the
// unknown z at 4. Complaints about the definition carry source number 2, those of the formula
// parser 0.
TEST_F(MacroTemplateTest, VariablesFromTheDrawing)
{
    ASSERT_TRUE(parse("Single")); // messages name the rule last parsed
    t.AddVariableFromValue("");
    t.AddVariableFromValue("x = 1");
    t.AddVariableFromValue("x = 2");
    t.AddVariableFromValue("ab");
    t.AddVariableFromValue("y = z");
    const std::vector<LoggedLine> expected = {
        Msg(2, "Variable [x] ist bereits definiert; die weitere Definition wird ignoriert.\nx = 2", 0, 2),
        Msg(3, "Fehler in Variablenformat; ( <Name8> = <Term> )\nab", 2, 2),
        Msg(2, "Parser [5]:Unbekannte Variable\ny = z", 4, 0),
    };
    EXPECT_EQ(log.lines(), expected);
    double v = 0;
    EXPECT_EQ(t.Parser().Evaluate("x", &v), 0);
    EXPECT_EQ(v, 1);
    // Reset forgets the variables as well, so x becomes unknown to the parser.
    t.Reset();
    EXPECT_EQ(t.Parser().Evaluate("x", &v), CFormulaParser::kUnknownVariable);
}

TEST_F(MacroTemplateTest, DumpsGoToTheLogFileWhenItemThousandIsOn)
{
    mox::testing::ScopedTempDir dir("moxif-dump");
    const std::string path = dir.str() + "/dump.log";
    log.OpenFile(path, "1000");
    t.SetMsgLog(log.get());
    ASSERT_TRUE(parse("P.F=Grp10+2.5,Tool=1"));
    t.ApplyContourData(std::nullopt, 1, 2, 0, 0, 0);
    com::invoke(log.get(), msglog::IMsgLog::File, com::Variant(), com::Variant());
    const std::string content = mox::testing::readFile(path);
    // The dump also lists sources that the added value hides: F shows the parsed group 10 and 2.5
    // ahead of the 1 from the contour data. Fixed kinds appear with three digits, so Tool is
    // Ali:000.
    EXPECT_NE(content.find("CMacroTemplate incl.XOLV-DorvanCont:\n" + std::string(35, '-')
                           + "\n[XOLV-Par:F]=[GRP:10][FIX:2.500000][FIX:1.000000]\n[Ali:000]=[FIX:1]\n"),
              std::string::npos)
        << content;
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines()); // trace lines stay out of the list
}

} // namespace
} // namespace mox::postproc
