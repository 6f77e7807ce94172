// The editor's model: insert places, sections by priority, the menu-state
// table, the paste choice and the handles of removed items.

#include "postproc/ProfileEditModel.h"

#include "postproc/AutoMacro.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

using Handle = CProfileEditModel::Handle;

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
    const Handle rule = m.NewProfile(nullptr);
    const Handle work = m.Parent(rule);
    const Handle options = m.SectionHandle(m.Tree().OptionsRoot());
    const Handle option = m.HandleOf(m.Tree().FindOption(1));

    EXPECT_FALSE(m.GetInsertPlace(0));
    EXPECT_FALSE(m.GetInsertPlace(options));
    EXPECT_FALSE(m.GetInsertPlace(option));
    EXPECT_FALSE(m.GetInsertPlace(123456));

    const Handle first = m.InsertAt(work, std::make_unique<CToolPrio>(1, 2)); // a section: its first child
    const Handle behind = m.InsertAt(rule, std::make_unique<CAutoMacro>("0", "M")); // behind the rule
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
    EXPECT_EQ(sectionOrder(m), (std::vector<int>{1, 2, 5, 7, 3}));
    ASSERT_NE(rule, 0u);
    EXPECT_TRUE(dynamic_cast<CRule*>(m.Object(rule)));
    EXPECT_EQ(m.NodeOf(rule)->children.size(), 1u);
    EXPECT_EQ(m.AddSectionWithRule(7), 0u); // the profile has it: nothing
    EXPECT_EQ(sectionOrder(m).size(), 5u);

    // A base priority of 9500 moves section 3 in front of section 5.
    const Handle three = m.SectionHandle(*m.Tree().FindSection(3));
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
    m.SetModified(false);

    EXPECT_FALSE(m.Remove(m.SectionHandle(m.Tree().WorkpieceRoot()))); // roots stay
    EXPECT_TRUE(m.Remove(saw));
    EXPECT_TRUE(m.IsModified());
    EXPECT_EQ(m.Object(saw), nullptr);
    EXPECT_EQ(m.Object(rule), nullptr);
    // A later item never gets a handle of a removed one.
    const Handle again = m.AddSectionWithRule(4);
    EXPECT_NE(again, rule);
    EXPECT_NE(m.Parent(again), saw);
}

TEST(ProfileEditModel, MenuStateTableForEachKind)
{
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
    EXPECT_EQ(StatusFromLogText("Selektor [LAYER=]\nFehler an Position 6\nmehr"), "Fehler an Position 6\nmehr");
    EXPECT_EQ(StatusFromLogText("eine Zeile"), "eine Zeile");
    EXPECT_EQ(StatusFromLogText(""), "");
}

} // namespace
} // namespace mox::postproc
