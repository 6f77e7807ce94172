// The rule query created by ProgID from the build registry and driven by
// DISPID, over the real drawing document (a fixture written by ezdxf) and
// the real message log. Most tests take the profile editor's rule access from
// a small stand-in with the editor's DISPIDs, so that the order of rules and
// sections is the test's own; the last one walks a profile file through the
// real editor.

#include "caddoc/ICadDoc60.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/IEdProfile.h"
#include "postproc/IQueryEntities.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"
#include "postproc/tests/RealLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace mox::postproc {
namespace {

using caddoc::ICadDoc60;
using Q = IQueryEntities;
using testing::LoggedLine;

const std::string kDrawing = std::string(MOX_TEST_DATA_DIR) + "/query.dxf";

struct FakeEdProfileDesc {
    using I = IEdProfile;
    static constexpr com::Guid iid = I::iid;
    // A template, because FakeEdProfile is still incomplete when it names this description in its
    // base clause. The method pointers are looked up only when the table is instantiated for it.
    template <class T>
    static constexpr auto
        table = com::dispatchTable<T>(com::method<&T::RuleIterate>(I::RuleIterate, "RuleIterate"),
                                      com::method<&T::RuleTextSelect>(I::RuleTextSelect, "RuleTextSelect"),
                                      com::method<&T::RuleTextResult>(I::RuleTextResult, "RuleTextResult"),
                                      com::method<&T::SectionData>(I::SectionData, "SectionData"),
                                      com::method<&T::AutoMacroData>(I::AutoMacroData, "AutoMacroData"),
                                      com::method<&T::DefaultMacro>(I::DefaultMacro, "DefaultMacro"));
};

// Enabled rules of sections in order, and free macros, answered as the editor does.
class FakeEdProfile : public com::Object<FakeEdProfile, com::Dispatch<FakeEdProfile, FakeEdProfileDesc>> {
public:
    // Rules are looked up by handle alone, so handles must differ across all sections and the free
    // macros. 0 cannot be a handle: RuleIterate takes it as "start" and gives it back as "end".
    struct Rule {
        long handle;
        std::string select, result;
        long type = 0, value = 0; // free macros
    };
    // The position in the list decides the order of the walk; the priority is only reported by
    // SectionData and sorts nothing.
    struct Section {
        long handle, id, priority;
        std::vector<Rule> rules;
    };
    std::vector<Section> sections;
    // Handle 900, id 7 and priority 100 are what SectionData reports for free macros. DefaultMacro
    // recognizes this section by its address, not by its id.
    Section freeMacros{900, 7, 100, {}};
    // Counts the reads of result texts by rule handle. A rule whose text was never read has no
    // entry, so comparing the whole map also proves which texts were left alone.
    std::map<long, int> resultReads;

    // The caller holds the cursor: 0 asks for the first rule, a handle for the one after it. In
    // the fixture's profile, handle 11 gives section 200 and rule 21, and handle 24 gives 0.
    com::HRESULT RuleIterate(long* lphRule, long* lphSection, long bAutoMacro)
    {
        // The list is built afresh on each call, so a test may replace the sections or free macros
        // at will. A section without rules contributes nothing to it.
        std::vector<std::pair<long, long>> order; // section, rule
        if (bAutoMacro)
            for (const Rule& r : freeMacros.rules)
                order.emplace_back(freeMacros.handle, r.handle);
        else
            for (const Section& s : sections)
                for (const Rule& r : s.rules)
                    order.emplace_back(s.handle, r.handle);
        std::size_t i = 0;
        if (*lphRule != 0) {
            while (i < order.size() && order[i].second != *lphRule)
                ++i;
            ++i;
        }
        // After the last rule i equals the size; after an unknown handle the extra step takes it
        // one beyond. Both end the walk, hence >= and not ==.
        if (i >= order.size()) {
            *lphRule = 0;
            // The end is told by the handle and not by the result code. The section handle keeps
            // its old value here, so the -1 that the tests expect as section id is the query's own
            // doing.
            return com::S_OK;
        }
        *lphSection = order[i].first;
        *lphRule = order[i].second;
        return com::S_OK;
    }
    com::HRESULT RuleTextSelect(long h, std::string* text)
    {
        if (const Rule* r = find(h))
            *text = r->select;
        return com::S_OK;
    }
    // A read counts only when the handle is known; for an unknown one the text stays as the caller
    // passed it and the result is still S_OK.
    com::HRESULT RuleTextResult(long h, std::string* text)
    {
        if (const Rule* r = find(h)) {
            *text = r->result;
            ++resultReads[h];
        }
        return com::S_OK;
    }
    // Covers the free macro section too. An unknown handle gives S_FALSE and leaves both outputs
    // untouched.
    com::HRESULT SectionData(long h, long* id, long* prio)
    {
        for (const Section* s : all())
            if (s->handle == h) {
                *id = s->id;
                *prio = s->priority;
                return com::S_OK;
            }
        return com::S_FALSE;
    }
    // Looks only at free macros. For a rule of an ordinary section the outputs stay as they were.
    com::HRESULT AutoMacroData(long h, long* type, long* value)
    {
        for (const Rule& r : freeMacros.rules)
            if (r.handle == h) {
                *type = r.type;
                *value = r.value;
            }
        return com::S_OK;
    }
    // The default is derived from the section, so a test can tell where a macro number came from:
    // section id 2 gives 102, id 3 gives 103. Free macros give 101 and not 107, which their id 7
    // would yield.
    com::HRESULT DefaultMacro(long h, long* macro)
    {
        *macro = 0;
        for (const Section* s : all())
            for (const Rule& r : s->rules)
                if (r.handle == h) {
                    *macro = s == &freeMacros ? 101 : 100 + s->id;
                    return com::S_OK;
                }
        return com::E_FAIL;
    }

private:
    // Gives pointers to the sections themselves, not to copies; DefaultMacro compares addresses
    // and find hands out rules inside them. They hold only until the section list is changed.
    std::vector<const Section*> all() const
    {
        std::vector<const Section*> out;
        for (const Section& s : sections)
            out.push_back(&s);
        out.push_back(&freeMacros);
        return out;
    }
    // The result points into the section that holds the rule and is null for an unknown handle.
    const Rule* find(long h) const
    {
        for (const Section* s : all())
            for (const Rule& r : s->rules)
                if (r.handle == h)
                    return &r;
        return nullptr;
    }
};

// The order of the members matters: the registry must point at the build tree before the log, and
// then the constructor, create objects by ProgID. Being declared first, it is also restored last.
class QueryEntitiesTest : public ::testing::Test {
protected:
    testing::BuildRegistry registry;
    testing::RealLog log;
    com::ComPtr<com::IDispatch> cad;
    com::ComPtr<com::IDispatch> query;
    com::ComPtr<FakeEdProfile> ed = FakeEdProfile::create();

    // Uses EXPECT throughout, since the ASSERT macros return from the function and cannot be used
    // in a constructor. A failed creation is therefore reported, but the test goes on.
    QueryEntitiesTest()
    {
        EXPECT_EQ(com::createInstance("Figura60.CadDoc60", cad), com::S_OK) << com::lastErrorText();
        EXPECT_EQ(com::createInstance("MoxIF60.QueryEntities", query), com::S_OK) << com::lastErrorText();
        long doc = -1;
        com::invoke(cad, ICadDoc60::DocumentLoad, &doc, kDrawing);
        EXPECT_NE(doc, 0) << kDrawing;
        // In the fixture drawing rules 21 and 23 select nothing, rule 22 selects three entities,
        // and rules 11 and 24 one each. "Bogus" is there to provoke the message about an unknown
        // token.
        ed->sections = {
            {100, 2, 1000, {{11, "Layer.SAEGE", "Prio=5,P.L=Grp10,Bogus"}}},
            {200,
             3,
             500,
             {{21, "Layer.LEER", "Single"},
              {22, "Layer.BOHR", "Prio=7,Macro=105,P.XA=Grp10+0,Opt:Tool=3"},
              {23, "Layer.AUS", "Single"},
              {24, "Layer.VARS", "P.V=1,P.T='WRKL'"}}},
        };
    }
    // The query is reset before the document it was set up with. Either pointer may be null,
    // because a failed creation does not stop the constructor.
    ~QueryEntitiesTest() override
    {
        if (query)
            com::invoke(query, Q::Reset);
        if (cad)
            com::invoke(cad, ICadDoc60::Reset);
    }

    // Returns the query's own answer, 1 or 0. A refused setup still has to come back as S_OK,
    // which is checked here for every caller; -1 would mean that no answer was written.
    long setup(com::IUnknown* doc, com::IUnknown* editor)
    {
        long ok = -1;
        EXPECT_EQ(com::invoke(query, Q::Setup, &ok, doc, editor, log.get()), com::S_OK);
        return ok;
    }
    // The value -99 stays if the call writes nothing, so such a call fails the comparison instead
    // of passing by chance.
    long get(com::DispId id)
    {
        long v = -99;
        com::invoke(query, id, &v);
        return v;
    }
    std::pair<long, long> get2(com::DispId id)
    {
        long a = -99, b = -99;
        com::invoke(query, id, &a, &b);
        return {a, b};
    }
    // The value of the first source of a parameter.
    com::Variant firstSource(const std::string& tag)
    {
        // Starting with a source handle of 0 asks for the first source. The value is returned raw,
        // so a text comes back as its handle, which is what the test for shared handles compares.
        long h = 0, src = 0;
        short kind = 0;
        com::Variant info;
        com::invoke(query, Q::TemplateParamGet, com::Variant(), tag, &h);
        com::invoke(query, Q::TemplateParamSrcIter, h, &src, &kind, &info);
        return info;
    }
    // The macro parameters as "tag=kind:value+..." with texts resolved.
    std::vector<std::string> params(const char* alias = nullptr)
    {
        std::vector<std::string> out;
        long h = 0;
        // The bound keeps an iteration that never returns 0 from hanging the test; the overlong
        // list then fails the comparison.
        for (int guard = 0; guard < 50; ++guard) {
            std::string tag;
            // No alias is passed as an empty variant, not as an empty text.
            const com::Variant aliasArg = alias ? com::Variant(alias) : com::Variant();
            com::invoke(query, Q::TemplateMacroParamIter, aliasArg, &tag, &h);
            if (!h)
                break;
            std::string line = tag + "=";
            // Each parameter has its own sources, so the source cursor starts again at 0 for each
            // one.
            long src = 0;
            for (int g = 0; g < 10; ++g) {
                short kind = -1;
                com::Variant info;
                com::invoke(query, Q::TemplateParamSrcIter, h, &src, &kind, &info);
                if (!src)
                    break;
                std::string value;
                // Kind 3 carries the handle of a text, which TemplateString resolves; other kinds
                // carry their value directly. So a text shows as "3:WRKL" and a number as "1:3".
                if (kind == 3) {
                    long th = 0;
                    info.toLong(th);
                    com::invoke(query, Q::TemplateString, th, &value);
                } else
                    info.toText(value);
                // A line that still ends in "=" has no source yet, so the first is added without a
                // plus: "XA=" becomes "XA=2:10" and then "XA=2:10+1:0".
                line += (line.back() == '=' ? "" : "+") + std::to_string(kind) + ":" + value;
            }
            out.push_back(line);
        }
        return out;
    }
};

// One walk over the fixture's profile, with checks that depend on the step: 1 is rule 11, 2 to 4
// are the three entities of rule 22, and 5 is rule 24. Parameters are read inside the loop because
// they belong to the current step.
TEST_F(QueryEntitiesTest, WalksRulesOverTheSelectedEntities)
{
    ASSERT_EQ(setup(cad.get(), ed->identity()), 1);
    struct Step {
        long rule, sectionId, basePriority, nr, count;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    com::Variant wrkl1, wrkl5;
    long rule = 0, sectionId = 0, base = 0, nr = 0, count = 0;
    for (int guard = 0; guard < 20; ++guard) {
        // The last argument chooses what is walked: 0 for the rules of the sections, 1 for the
        // free macros.
        ASSERT_EQ(com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 0L), com::S_OK);
        if (!rule)
            break;
        steps.push_back({rule, sectionId, base, nr, count});
        const std::size_t i = steps.size();
        if (i == 1) {
            // The saw line: contour data with 1070 = 0x0305.
            EXPECT_EQ(get(Q::TemplateMacro), 102); // no "Macro": the section's default
            EXPECT_EQ(get(Q::TemplateXOLVRead), -1);
            EXPECT_EQ(get2(Q::TemplatePriority), std::make_pair(2L, 1L)); // 5 - 3
            // The rule's own text gives only L, from group 10. The parameters after it come from
            // the entity's contour data.
            com::invoke(query, Q::TemplateXOLVDorvanCont, std::string("WZ"));
            EXPECT_EQ(params(), (std::vector<std::string>{"L=2:10", "F=1:5.5", "A=1:6.5", "E=1:1", "Z=1:7.5",
                                                          "R=3:WRKL", "T=1:3", "O=1:2", "S=1:1"}));
            wrkl1 = firstSource("R");
        } else if (i == 2) {
            // Read before TemplateXOLVRead this time, so an offset left over from the saw line
            // would show as 7 - 3 = 4.
            EXPECT_EQ(get2(Q::TemplatePriority), std::make_pair(7L, 1L)); // the offset is gone
            EXPECT_EQ(get(Q::TemplateMacro), 105);
            EXPECT_EQ(get(Q::TemplateXOLVRead), 0);
            // The same call that adds W for the next hole must add nothing for this one, whose
            // TemplateXOLVRead gave 0.
            com::invoke(query, Q::TemplateXOLVVariants, com::Variant(), std::string("X,Y"), std::string("1:W(X,Y)"));
            // Both lists show the same parameter: "Opt:Tool=3" is called WZ when that alias is
            // asked for and Tool otherwise. XA has two sources, the group 10 and the constant 0.
            EXPECT_EQ(params("WZ"), (std::vector<std::string>{"XA=2:10+1:0", "WZ=1:3"}));
            EXPECT_EQ(params(), (std::vector<std::string>{"XA=2:10+1:0", "Tool=1:3"}));
            long tool = 0;
            // Under the alias the parameter is found by the alias name as well. It is optional
            // through the "Opt:" in the rule text and has the single source 3.
            com::invoke(query, Q::TemplateParamGet, std::string("WZ"), std::string("WZ"), &tool);
            long optional = 0, amount = 0;
            com::invoke(query, Q::TemplateParamIsOptional, tool, &optional);
            com::invoke(query, Q::TemplateParamSrcAmount, tool, &amount);
            EXPECT_EQ(optional, 1);
            EXPECT_EQ(amount, 1);
            EXPECT_EQ(get(Q::TemplateTokenMarks), (1 << 0) | (1 << 8));
        } else if (i == 3) {
            // The second hole carries the variant record "#1# 1".
            EXPECT_EQ(get(Q::TemplateXOLVRead), 2);
            com::invoke(query, Q::TemplateXOLVVariants, com::Variant(), std::string("X,Y"), std::string("1:W(X,Y)"));
            EXPECT_EQ(params(), (std::vector<std::string>{"XA=2:10+1:0", "Tool=1:3", "W=3:45.000000"}));
        } else if (i == 4) {
            // No variants are asked for here, so the W of the second hole must be gone. The rule's
            // parameters are back unchanged although its text is not read again, as the read
            // counts below show.
            EXPECT_EQ(params(), (std::vector<std::string>{"XA=2:10+1:0", "Tool=1:3"}));
        } else if (i == 5) {
            // Taken out now because the parameter belongs to this step; it is compared with the R
            // of step 1 after the walk.
            wrkl5 = firstSource("T");
            com::invoke(query, Q::ParserXOLVVariablesAdd);
            std::vector<std::string> vars;
            long it = 0;
            for (int g = 0; g < 10; ++g) {
                std::string name, term;
                double value = 0;
                com::invoke(query, Q::ParserVariableIterate, &it, &name, &term, &value);
                if (!it)
                    break;
                vars.push_back(name + "=" + term + ":" + std::to_string(static_cast<int>(value)));
            }
            // A later variable may use an earlier one: dx is 2, so dy = dx*3 gives 6. The entity's
            // malformed definition is missing from the list and shows up in the log instead.
            EXPECT_EQ(vars, (std::vector<std::string>{"dx=2:2", "dy=dx*3:6"}));
            long pos = -1, err = -1, isConst = -1;
            double value = 0;
            com::invoke(query, Q::ParserCheck, std::string("dx*dy"), &pos, &err, &value, &isConst);
            // The variables added above are known to the parser: 2 * 6 = 12. A term that uses
            // variables does not count as constant.
            EXPECT_EQ(std::make_tuple(pos, err, value, isConst), std::make_tuple(0L, 0L, 12.0, 0L));
        }
    }
    // The number runs from 1 to the count for each rule. Rules 21 and 23 appear nowhere, so a rule
    // without entities does not produce an empty step.
    const std::vector<Step> expected = {
        {11, 2, 1000, 1, 1}, {22, 3, 500, 1, 3}, {22, 3, 500, 2, 3}, {22, 3, 500, 3, 3}, {24, 3, 500, 1, 1},
    };
    EXPECT_EQ(steps.size(), expected.size());
    EXPECT_TRUE(steps == expected);
    EXPECT_EQ(rule, 0);
    EXPECT_EQ(sectionId, -1);
    // Each rule's text was read once; rules that selected nothing not at all.
    EXPECT_EQ(ed->resultReads, (std::map<long, int>{{11, 1}, {22, 1}, {24, 1}}));
    // Equal texts of two rules share one handle, which outlives the first rule.
    EXPECT_EQ(wrkl1.vt(), com::VT_I4);
    EXPECT_EQ(wrkl1, wrkl5);
    // Each message names the rule it is about: the unknown token of the first
    // rule (what came before it stays), the attribute that is no variable definition.
    EXPECT_EQ(log.lines(),
              (std::vector<LoggedLine>{{2, "Unbekanntes Token\nPrio=5,P.L=Grp10,Bogus", 1, 17, 11, 1},
                                       {3, "Fehler in Variablenformat; ( <Name8> = <Term> )\nbad", 1, 3, 24, 2}}));
}

// One call has to pass over both rules and report the end. Neither result text may be read on the
// way.
TEST_F(QueryEntitiesTest, ProfileWhoseRulesSelectNothingEndsAtOnce)
{
    ed->sections = {{100, 2, 1000, {{11, "Layer.LEER", "Single"}, {12, "Layer.AUS", "Single"}}}};
    ASSERT_EQ(setup(cad.get(), ed->identity()), 1);
    long rule = 0, sectionId = 0, base = 0, nr = 0, count = 0;
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 0L);
    EXPECT_EQ(rule, 0);
    EXPECT_EQ(sectionId, -1);
    EXPECT_TRUE(ed->resultReads.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(QueryEntitiesTest, FreeMacrosStepOncePerMacro)
{
    // For a free macro, type and value take the places of number and count: 901 reports 1 and 25.
    // The count does not repeat the step, so the next call must already give 902.
    ed->freeMacros.rules = {{901, "", "Macro=120,P.A=1", 1, 25}, {902, "", "P.B=2", 0, 3}};
    ASSERT_EQ(setup(cad.get(), ed->identity()), 1);
    long rule = 0, sectionId = 0, base = 0, nr = 0, count = 0;
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 1L);
    EXPECT_EQ(std::vector<long>({rule, sectionId, base, nr, count}), std::vector<long>({901, 7, 100, 1, 25}));
    EXPECT_EQ(get(Q::TemplateMacro), 120);
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 1L);
    EXPECT_EQ(std::vector<long>({rule, nr, count}), std::vector<long>({902, 0, 3}));
    // Rule 902 names no macro and gets the default of the free macros; the 120 of the macro before
    // it must not linger. The same goes for A in the parameter list below.
    EXPECT_EQ(get(Q::TemplateMacro), 101);
    EXPECT_EQ(params(), (std::vector<std::string>{"B=1:2"}));
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 1L);
    EXPECT_EQ(rule, 0);
    EXPECT_EQ(sectionId, -1);
}

// Setup needs both the editor and the document. Each call here lacks one of them, and the log must
// name the one that is missing.
TEST_F(QueryEntitiesTest, SetupWithoutDocumentOrEditorFails)
{
    // The log is an object, but no profile editor.
    EXPECT_EQ(setup(cad.get(), static_cast<com::IUnknown*>(log.get())), 0);
    // A query that has no editor walks nothing.
    long rule = 0, sectionId = 0, base = 0, nr = 0, count = 0;
    // Ends just as a finished walk does. It also logs nothing itself: the list below holds only
    // the two messages of the setups.
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 0L);
    EXPECT_EQ(rule, 0);
    EXPECT_EQ(sectionId, -1);
    EXPECT_EQ(setup(nullptr, ed->identity()), 0);
    EXPECT_EQ(log.lines(),
              (std::vector<LoggedLine>{{3, "IQueryEntities: Kein Dispatchinterface für [EdProfile]", -1, -1, 0, 0},
                                       {3, "IQueryEntities: Kein Dispatchinterface für [CadDoc60]", -1, -1, 0, 0}}));
}

TEST_F(QueryEntitiesTest, StaleAndMadeUpHandlesGetNoneAndANote)
{
    ASSERT_EQ(setup(cad.get(), ed->identity()), 1);
    long rule = 0, sectionId = 0, base = 0, nr = 0, count = 0;
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 0L);
    long first = 0;
    std::string tag;
    // A handle that is valid now, during the step of rule 11. Moving on to rule 22 is what makes
    // it stale.
    com::invoke(query, Q::TemplateMacroParamIter, com::Variant(), &tag, &first);
    ASSERT_NE(first, 0);
    com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 0L); // the next rule
    // The first step has already logged its unknown token. Without this the count of four below
    // would be off.
    log.lines().clear();
    // The starting values differ from the expected ones, so each 0 shows that the query wrote it.
    // The 12345 also serves as an iteration position that was never handed out.
    long amount = -1, src = 77, iter = 12345;
    short kind = -1;
    com::Variant info;
    std::string text = "unchanged";
    com::invoke(query, Q::TemplateParamSrcAmount, first, &amount);
    com::invoke(query, Q::TemplateParamSrcIter, first, &src, &kind, &info);
    com::invoke(query, Q::TemplateString, 999999L, &text);
    com::invoke(query, Q::ParserVariableIterate, &iter, &text, &text, static_cast<double*>(nullptr));
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(src, 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(iter, 0);
    // One note for each of the four calls: a bad handle is neither passed over in silence nor
    // reported twice.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0].text,
              "IQueryEntities::TemplateParamSrcAmount: Handle [" + std::to_string(first) + "] ist ungültig.");
    EXPECT_EQ(log.lines()[2].text, "IQueryEntities::TemplateString: Handle [999999] ist ungültig.");
}

// Without a place for the value the term is not evaluated, so "1/0" passes as correct syntax and
// as constant. With one, the division is carried out and gives error 8.
TEST_F(QueryEntitiesTest, ParserCheckSkipsNullPointersAndChecksOnlySyntaxWithoutValue)
{
    ASSERT_EQ(setup(cad.get(), ed->identity()), 1);
    long pos = -1, err = -1, isConst = -1;
    com::invoke(query, Q::ParserCheck, std::string("1/0"), &pos, &err, static_cast<double*>(nullptr), &isConst);
    EXPECT_EQ(std::make_tuple(pos, err, isConst), std::make_tuple(0L, 0L, 1L));
    double value = -1;
    com::invoke(query, Q::ParserCheck, std::string("1/0"), &pos, &err, &value, &isConst);
    EXPECT_EQ(err, 8);
    // Only the error is asked for; the unclosed bracket must give 4 with every other pointer null.
    com::invoke(query, Q::ParserCheck, std::string("((1)"), static_cast<long*>(nullptr), &err,
                static_cast<double*>(nullptr), static_cast<long*>(nullptr));
    EXPECT_EQ(err, 4);
    // A missing term has an error number of its own, 7, and does not count as a syntax error.
    com::invoke(query, Q::ParserCheck, com::Variant(), &pos, &err, &value, &isConst);
    EXPECT_EQ(err, 7);
    com::invoke(query, Q::ParserCheck, std::string("2*Fläche"), &pos, &err, &value, &isConst);
    // Positions count from 0: "2", "*", "F" and "l" stand at 0 to 3.
    EXPECT_EQ(std::make_tuple(pos, err), std::make_tuple(4L, 1L)); // "ä" stands at character 4
}

// The real profile editor, created by ProgID, over a profile file.
TEST_F(QueryEntitiesTest, WalksAProfileFileThroughTheRealProfileEditor)
{
    mox::testing::ScopedTempDir dir("moxif-query");
    ProfileTree tree;
    tree.NewProfile(nullptr); // the workpiece section with its empty rule, which selects nothing
    // The tree takes over the section and returns its node, under which the rules are then
    // appended.
    ProfileNode& drill = tree.PlaceSection(std::make_unique<CSection>(3));
    tree.AppendChild(drill, std::make_unique<CRule>("Layer.BOHR", "Macro=105,P.XA=Grp10"));
    ProfileNode& saw = tree.PlaceSection(std::make_unique<CSection>(4));
    tree.AppendChild(saw, std::make_unique<CRule>("Layer.LEER", "Single"));
    tree.AppendChild(saw, std::make_unique<CRule>("Layer.SAEGE", "Prio=5"));
    const std::string path = dir.str() + "/Query.ini";
    const std::vector<std::uint8_t> bytes = ProfileFile::StoreTree(tree);
    // Written in binary mode so that no byte is changed on the way. The stream is a temporary, so
    // the file is closed at the end of this statement, before the editor loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    com::ComPtr<com::IDispatch> editor;
    ASSERT_EQ(com::createInstance("MoxIF60.EdProfile", editor), com::S_OK) << com::lastErrorText();
    long ok = 0;
    ASSERT_EQ(com::invoke(editor, IEdProfile::LoadProfile, path, &ok), com::S_OK);
    ASSERT_EQ(ok, 1);
    ASSERT_EQ(setup(cad.get(), static_cast<com::IUnknown*>(editor.get())), 1);

    std::vector<std::string> steps;
    long rule = 0, sectionId = 0, base = 0, nr = 0, count = 0;
    for (int guard = 0; guard < 20; ++guard) {
        com::invoke(query, Q::Iterate, &rule, &sectionId, &base, &nr, &count, 0L);
        if (!rule)
            break;
        get(Q::TemplateXOLVRead);
        // One text per step lets the steps be sorted before they are compared. Ids and numbers
        // have a single digit here, so sorting as text keeps them in numeric order.
        steps.push_back(std::to_string(sectionId) + ":" + std::to_string(nr) + "/" + std::to_string(count) + " macro "
                        + std::to_string(get(Q::TemplateMacro)) + " prio "
                        + std::to_string(get2(Q::TemplatePriority).first));
    }
    EXPECT_EQ(sectionId, -1);
    std::sort(steps.begin(), steps.end()); // the editor orders the sections
    // Section 3 takes macro 105 from its rule and has no priority, hence 0. The rule in section 4
    // names no macro and gets the default 109; its priority is 5 less the saw line's offset of 3.
    EXPECT_EQ(steps, (std::vector<std::string>{"3:1/3 macro 105 prio 0", "3:2/3 macro 105 prio 0",
                                               "3:3/3 macro 105 prio 0", "4:1/1 macro 109 prio 2"}));
    // The query is reset while the editor it was set up with still exists. The fixture's
    // destructor does so again, but only after this local pointer has been released.
    com::invoke(query, Q::Reset);
    com::invoke(editor, IEdProfile::Reset);
}

} // namespace
} // namespace mox::postproc
