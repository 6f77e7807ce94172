// The editor's model: insert places, sections by priority, the menu-state
// table, the paste choice, the handles of removed items and the rule walk of
// a conversion over long sections and a tree that changes on the way.

#include "postproc/ProfileEditModel.h"

#include "postproc/AutoMacro.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mox::postproc {
namespace {

using Handle = CProfileEditModel::Handle;

// The two roots are listed too, so each expected order starts with 1 and 2.
std::vector<int> sectionOrder(const CProfileEditModel& m)
{
    std::vector<int> ids;
    for (const ProfileNode& node : m.Tree().TopLevel())
        ids.push_back(node.section->Id());
    return ids;
}

TEST(ProfileEditModel, InsertPlacesFollowTheClickedItem)
{
    CProfileEditModel m;
    // NewProfile returns the handle of the rule that a new profile starts with, so the section to
    // insert into is reached as its parent.
    const Handle rule = m.NewProfile(nullptr);
    const Handle work = m.Parent(rule);
    const Handle options = m.SectionHandle(m.Tree().OptionsRoot());
    const Handle option = m.HandleOf(m.Tree().FindOption(1));

    // Places are refused for handle 0 (no item), for the options section and an option in it, and
    // for a number that was never given out as a handle.
    EXPECT_FALSE(m.GetInsertPlace(0));
    EXPECT_FALSE(m.GetInsertPlace(options));
    EXPECT_FALSE(m.GetInsertPlace(option));
    EXPECT_FALSE(m.GetInsertPlace(123456));

    const Handle first = m.InsertAt(work, std::make_unique<CToolPrio>(1, 2)); // a section: its first child
    const Handle behind = m.InsertAt(rule, std::make_unique<CAutoMacro>("0", "M")); // behind the rule
    // The first insert takes index 0 and pushes the rule to 1, so the second, made behind the
    // rule, lands at 2. ChildIndex gives the present place, not the one at the time of the insert.
    EXPECT_EQ(*m.ChildIndex(first), 0u);
    EXPECT_EQ(*m.ChildIndex(rule), 1u);
    EXPECT_EQ(*m.ChildIndex(behind), 2u);
    EXPECT_EQ(m.Parent(behind), work);
}

TEST(ProfileEditModel, NewSectionsTakeTheirPlaceByBasePriorityOnce)
{
    CProfileEditModel m;
    m.NewProfile(nullptr);
    m.AddSectionWithRule(5); // 8000
    m.AddSectionWithRule(3); // 6000
    const Handle rule = m.AddSectionWithRule(7); // 7000: between them
    // After the roots the sections stand by falling base priority: 8000, 7000, 6000. The order in
    // which they were added does not matter.
    EXPECT_EQ(sectionOrder(m), (std::vector<int>{1, 2, 5, 7, 3}));
    ASSERT_NE(rule, 0u);
    EXPECT_TRUE(dynamic_cast<CRule*>(m.Object(rule)));
    // NodeOf of a rule's handle gives the node of the section that holds it, so one child means
    // that the new section has just this rule.
    EXPECT_EQ(m.NodeOf(rule)->children.size(), 1u);
    EXPECT_EQ(m.AddSectionWithRule(7), 0u); // the profile has it: nothing
    EXPECT_EQ(sectionOrder(m).size(), 5u);

    // A base priority of 9500 moves section 3 in front of section 5.
    const Handle three = m.SectionHandle(*m.Tree().FindSection(3));
    // The priority has to be set before MoveSection, which picks the place by the present value.
    // 9500 goes ahead of 8000 and 7000, yet the two roots stay in front.
    static_cast<CSection*>(m.Object(three))->SetBasePriority(9500);
    m.MoveSection(three);
    EXPECT_EQ(sectionOrder(m), (std::vector<int>{1, 2, 3, 5, 7}));
}

TEST(ProfileEditModel, RemovedItemsTakeChildrenAndHandlesWithThem)
{
    CProfileEditModel m;
    m.NewProfile(nullptr);
    const Handle rule = m.AddSectionWithRule(4);
    const Handle saw = m.Parent(rule);
    // The mark is cleared here so that the one seen below can only come from the calls to Remove.
    m.SetModified(false);

    EXPECT_FALSE(m.Remove(m.SectionHandle(m.Tree().WorkpieceRoot()))); // roots stay
    EXPECT_TRUE(m.Remove(saw));
    EXPECT_TRUE(m.IsModified());
    // A handle of a removed item gives a null object, and so does that of the rule inside the
    // removed section. Callers that keep handles over a change can therefore test them through
    // Object.
    EXPECT_EQ(m.Object(saw), nullptr);
    EXPECT_EQ(m.Object(rule), nullptr);
    // A later item never gets a handle of a removed one.
    const Handle again = m.AddSectionWithRule(4);
    EXPECT_NE(again, rule);
    EXPECT_NE(m.Parent(again), saw);
}

// The result texts of the rest of a walk (of rules or of free macros) from
// the item and section given; each item is checked to stand in the section
// the walk names.
std::vector<std::string> walkOn(const CProfileEditModel& m, long hRule, long hSection, bool autoMacro)
{
    std::vector<std::string> seen;
    // The pair of handles is the walk's cursor, passed in and updated by each call: 0, 0 starts
    // from the top, and a rule handle of 0 means the end. As the loop steps before its first pass,
    // the item handed in is not listed again.
    for (m.RuleIterate(hRule, hSection, autoMacro); hRule; m.RuleIterate(hRule, hSection, autoMacro)) {
        EXPECT_EQ(m.Parent(Handle(hRule)), Handle(hSection));
        const CTreeObject* object = m.Object(Handle(hRule));
        if (auto* rule = dynamic_cast<const CRule*>(object))
            seen.push_back(rule->ResultText());
        else if (auto* macro = dynamic_cast<const CAutoMacro*>(object))
            seen.push_back(macro->ResultText());
        else
            seen.push_back("neither rule nor free macro");
    }
    return seen;
}

TEST(ProfileEditModel, AWalkOverALongSectionMeetsEachEnabledItemOnceInOrder)
{
    // A workpiece rule, a saw section of 20,000 items (rules, some disabled,
    // free macros, some disabled, and tool priorities of three tools, some
    // disabled), a disabled contour section and a drilling section.
    CProfileEditModel m;
    // The new profile's own rule sits in the workpiece section, which comes before the other
    // sections, so its "W" is the first text of the rule walk.
    m.NewProfile(nullptr);
    static_cast<CRule&>(*m.Tree().WorkpieceRoot().children[0]).SetResultText("W");
    // These references are used after further sections have been placed, so a node must keep its
    // address while the tree grows.
    ProfileNode& saw = m.Tree().PlaceSection(std::make_unique<CSection>(4));
    ProfileNode& contour = m.Tree().PlaceSection(std::make_unique<CSection>(5));
    ProfileNode& drill = m.Tree().PlaceSection(std::make_unique<CSection>(3));
    // The disabled section hides its enabled items as well: neither "C" nor "CM" appears in the
    // expected lists.
    contour.section->ToggleEnabled();
    m.Tree().AppendChild(contour, std::make_unique<CRule>("", "C"));
    m.Tree().AppendChild(contour, std::make_unique<CAutoMacro>("1", "CM"));
    m.Tree().AppendChild(drill, std::make_unique<CRule>("", "D"));

    std::vector<std::string> rules{"W"}, macros;
    // Per saw rule: its index and the priority each tool 0 to 2 has there.
    struct Expected {
        std::size_t index;
        long priority[3];
    };
    std::vector<Expected> expected;
    // The last enabled priority per tool met so far. Each rule takes a copy, and 0 stands for a
    // tool without any priority above the rule.
    long priority[3] = {0, 0, 0};
    // Each run of ten holds seven rules, the last of them disabled, two free macros and one tool
    // priority. Every pass appends exactly one child, so i is also the child's index in the
    // section.
    for (int i = 0; i < 20000; ++i) {
        const std::string name = std::to_string(i);
        switch (i % 10) {
        case 3:
        case 5: {
            auto macro = std::make_unique<CAutoMacro>("2", "M" + name);
            // This hits 15, 35, 55 and so on, one macro in four. Those ending in 3 all stay
            // enabled.
            if (i % 20 == 15)
                macro->ToggleEnabled();
            else
                macros.push_back("M" + name);
            m.Tree().AppendChild(saw, std::move(macro));
            break;
        }
        case 7: {
            auto prio = std::make_unique<CToolPrio>(i % 3, i);
            // This disables 7, 77, 147 and so on. As 70 leaves 1 when divided by 3, the disabled
            // ones pass through all three tools. With 7 disabled, tool 1 has 0 until 37 sets it,
            // so the rule at 38 expects 27, 37 and 17 for tools 0, 1 and 2.
            if (i % 70 == 7)
                prio->ToggleEnabled();
            else
                priority[i % 3] = i;
            m.Tree().AppendChild(saw, std::move(prio));
            break;
        }
        default: {
            auto rule = std::make_unique<CRule>("", "R" + name);
            if (i % 10 == 9)
                rule->ToggleEnabled();
            else
                rules.push_back("R" + name);
            m.Tree().AppendChild(saw, std::move(rule));
            // Disabled rules are recorded too, since ToolPriority has to answer for them although
            // the walk passes over them.
            expected.push_back({std::size_t(i), {priority[0], priority[1], priority[2]}});
        }
        }
    }
    // The drilling section has a lower base priority than the saw section, so its rule ends the
    // walk.
    rules.push_back("D");
    // The items were appended to the tree directly and not through the model, so the model is
    // brought in line before any handle or walk is asked of it.
    m.Resync();

    EXPECT_EQ(walkOn(m, 0, 0, false), rules);
    EXPECT_EQ(walkOn(m, 0, 0, true), macros);

    // Each rule of the section: its place and the tool priorities above it.
    for (const Expected& e : expected) {
        const Handle rule = m.HandleOf(saw.children[e.index].get());
        ASSERT_EQ(m.ChildIndex(rule), e.index);
        ASSERT_EQ(m.Parent(rule), m.SectionHandle(saw));
        for (long tool = 0; tool < 3; ++tool) {
            // 0 is a valid answer, so the start value of -1 shows up a call that reports Ok
            // without setting the result.
            long got = -1;
            ASSERT_EQ(m.ToolPriority(rule, tool, got), Answer::Ok);
            ASSERT_EQ(got, e.priority[tool]) << "rule " << e.index << ", tool " << tool;
        }
    }
}

TEST(ProfileEditModel, AWalkGoesOnFromTheItemsPlaceInTheTreeAsItIsNow)
{
    // Saw section (9000) with R0 to R9, tool priority 1 -> 4 above them, then
    // a drilling section (6000) with V; the walk stands at R4 when the tree
    // changes.
    struct Case {
        const char* why;
        std::function<void(CProfileEditModel&, const std::vector<Handle>&)> change;
        std::vector<std::string> rest;
        // What tool 1 has at R5 after the change. It stays 4 unless the case touches a tool
        // priority.
        long priorityOfR5 = 4;
    } cases[] = {
        {"nothing changes", [](CProfileEditModel&, const std::vector<Handle>&) {}, {"R5", "R6", "R7", "R8", "R9", "V"}},
        {"the current rule is removed: the walk ends",
         [](CProfileEditModel& m, const std::vector<Handle>& r) { m.Remove(r[4]); },
         {}},
        {"a rule ahead is removed",
         [](CProfileEditModel& m, const std::vector<Handle>& r) { m.Remove(r[7]); },
         {"R5", "R6", "R8", "R9", "V"}},
        {"a rule passed is removed",
         [](CProfileEditModel& m, const std::vector<Handle>& r) { m.Remove(r[1]); },
         {"R5", "R6", "R7", "R8", "R9", "V"}},
        {"a rule is inserted behind the current one",
         [](CProfileEditModel& m, const std::vector<Handle>& r) { m.AddRule(r[4], "", "X"); },
         {"X", "R5", "R6", "R7", "R8", "R9", "V"}},
        {"a rule is inserted among those passed",
         [](CProfileEditModel& m, const std::vector<Handle>& r) { m.AddRule(r[1], "", "X"); },
         {"R5", "R6", "R7", "R8", "R9", "V"}},
        {"a rule ahead is disabled",
         [](CProfileEditModel& m, const std::vector<Handle>& r) {
             // The object is changed without telling the model, so the walk has to look at the
             // enabled state when it reaches the item.
             static_cast<CRule*>(m.Object(r[6]))->ToggleEnabled();
         },
         {"R5", "R7", "R8", "R9", "V"}},
        {"the section moves behind the drilling section it would have gone on to",
         [](CProfileEditModel& m, const std::vector<Handle>& r) {
             const Handle saw = m.Parent(r[0]);
             // 5000 is below the drilling section's 6000, so the saw section becomes the last one.
             // The walk finishes its rules and does not go back to V, which now stands before it.
             static_cast<CSection*>(m.Object(saw))->SetBasePriority(5000);
             m.MoveSection(saw);
         },
         {"R5", "R6", "R7", "R8", "R9"}},
        {"the drilling section ahead is removed",
         [](CProfileEditModel& m, const std::vector<Handle>&) { m.Remove(m.SectionHandle(*m.Tree().FindSection(3))); },
         {"R5", "R6", "R7", "R8", "R9"}},
        {"a section is placed between the two",
         [](CProfileEditModel& m, const std::vector<Handle>&) {
             // Section 5 comes with base priority 8000, between 9000 and 6000, so the walk meets
             // its rule after R9 and before V.
             static_cast<CRule*>(m.Object(m.AddSectionWithRule(5)))->SetResultText("C");
         },
         {"R5", "R6", "R7", "R8", "R9", "C", "V"}},
        {"a tool priority is inserted behind the current rule",
         [](CProfileEditModel& m, const std::vector<Handle>& r) {
             // The new priority stands between R4 and R5. The nearest one above a rule counts, so
             // R5 gets 8 and no longer 4, while the rule walk passes over the item.
             m.InsertAt(r[4], std::make_unique<CToolPrio>(1, 8));
         },
         {"R5", "R6", "R7", "R8", "R9", "V"},
         8},
        {"the tool priority above is removed",
         [](CProfileEditModel& m, const std::vector<Handle>& r) {
             // The tool priority is child 0 because it was inserted at the section itself. With
             // none left above R5 the answer is still Ok, with a priority of 0.
             m.Remove(m.HandleOf(m.NodeOf(r[0])->children[0].get()));
         },
         {"R5", "R6", "R7", "R8", "R9", "V"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CProfileEditModel m;
        m.NewProfile(nullptr);
        // The workpiece rule is taken out so that the walk begins with R0 and five steps end at
        // R4.
        m.Remove(m.HandleOf(m.Tree().WorkpieceRoot().children[0].get()));
        const Handle first = m.AddSectionWithRule(4);
        const Handle saw = m.Parent(first);
        m.InsertAt(saw, std::make_unique<CToolPrio>(1, 4));
        std::vector<Handle> r{first};
        static_cast<CRule*>(m.Object(first))->SetResultText("R0");
        // Each rule is added behind the last one, so r[i] is the handle of the rule with text Ri.
        for (int i = 1; i < 10; ++i)
            r.push_back(m.AddRule(r.back(), "", "R" + std::to_string(i)));
        static_cast<CRule*>(m.Object(m.AddSectionWithRule(3)))->SetResultText("V");

        long hRule = 0, hSection = 0;
        for (int step = 0; step < 5; ++step)
            m.RuleIterate(hRule, hSection, false);
        ASSERT_EQ(Handle(hRule), r[4]);
        ASSERT_EQ(Handle(hSection), saw);
        c.change(m, r);
        long got = -1;
        // No case removes R5, so its handle stays good for this question.
        EXPECT_EQ(m.ToolPriority(r[5], 1, got), Answer::Ok);
        EXPECT_EQ(got, c.priorityOfR5);
        // If the current rule is gone, the first step gives handle 0 and the rest is empty. The
        // walk does not start over.
        EXPECT_EQ(walkOn(m, hRule, hSection, false), c.rest);
    }
}

TEST(ProfileEditModel, MenuStateTableForEachKind)
{
    // The ids matter: 1 and 2 have rows of their own in the table, and 4 stands for the other
    // sections.
    CSection options(1), work(2), saw(4);
    COption option(3, nullptr);
    CRule rule;
    CAutoMacro macro;
    CToolPrio prio;
    struct Case {
        const char* kind;
        const CTreeObject* object;
        EditMenuState expected; // cut/copy, paste, create, delete
    } cases[] = {
        {"section 1", &options, {false, false, false, false}},
        {"section 2", &work, {false, true, true, false}},
        {"other section", &saw, {false, true, true, true}},
        {"option", &option, {false, false, false, true}},
        {"rule", &rule, {true, true, true, true}},
        {"free macro", &macro, {true, true, true, true}},
        {"tool priority", &prio, {true, true, true, true}},
        {"no object", nullptr, {false, false, false, false}},
    };
    // The fields are compared one by one so that a failure names the command as well as the kind
    // of item.
    for (const Case& c : cases) {
        const EditMenuState s = EditMenuStateFor(c.object);
        EXPECT_EQ(s.cutCopy, c.expected.cutCopy) << c.kind;
        EXPECT_EQ(s.paste, c.expected.paste) << c.kind;
        EXPECT_EQ(s.create, c.expected.create) << c.kind;
        EXPECT_EQ(s.remove, c.expected.remove) << c.kind;
    }
}

TEST(ProfileEditModel, PasteChoiceStartsWithTheLastFormat)
{
    using K = ClipboardKind;
    const std::array<bool, 3> all{true, true, true}, none{false, false, false};
    const std::array<bool, 3> noRule{false, true, true}; // index: rule, tool priority, free macro
    // The flags follow the index order, which is not the order in which kinds are tried. After a
    // rule, the free macro is tried before the tool priority, so with both present and no rule the
    // free macro is chosen.
    const std::array<bool, 3> onlyRule{true, false, false};
    struct Case {
        std::optional<K> last;
        std::array<bool, 3> available;
        std::optional<K> expected;
    } cases[] = {
        {K::Rule, all, K::Rule},           {K::AutoMacro, all, K::AutoMacro}, {K::ToolPrio, all, K::ToolPrio},
        {std::nullopt, all, K::ToolPrio},  {K::Rule, noRule, K::AutoMacro}, // rule, free macro, tool priority
        {K::AutoMacro, onlyRule, K::Rule}, // free macro, rule, tool priority
        {std::nullopt, onlyRule, K::Rule}, // tool priority, rule, free macro
        {K::Rule, none, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoosePasteKind(c.last, c.available), c.expected);
}

TEST(ProfileEditModel, StatusLineShowsTheLogTextAfterItsFirstLineBreak)
{
    // Only the first line break splits the text. Later ones stay in the status, and a text without
    // any is shown whole.
    EXPECT_EQ(StatusFromLogText("Selektor [LAYER=]\nFehler an Position 6\nmehr"), "Fehler an Position 6\nmehr");
    EXPECT_EQ(StatusFromLogText("eine Zeile"), "eine Zeile");
    EXPECT_EQ(StatusFromLogText(""), "");
}

} // namespace
} // namespace mox::postproc
