// The macro collection's order, the expert's duplicate test and the
// placement of entity-less macros around tool groups, on macros built by
// hand (no servers needed: the run's pool is the connection's).

#include "app/conversion/MacroList.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/ExpertNoEntity.h"
#include "app/conversion/ExpertWorkpiece.h"
#include "app/conversion/MprFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A macro with a TNO entry holding the tool and an XA entry (102 and
// numbers without a tool entry of their own read TNO).
CMacro* Make(CDocConnection& c, std::int32_t number, std::int32_t priority, std::int32_t tool, double xa = 0)
{
    auto* m = new CMacro(number, priority);
    m->Resize(2, false);
    m->SetLong(m->Find("TNO"), tool, c);
    m->SetDouble(m->Find("XA"), xa, CParaValue::kMarkX, c);
    m->ReadTool(c);
    return m;
}

CMacroNoEntity* MakeNoEntity(CDocConnection& c, std::int32_t number, std::int32_t tool)
{
    auto* m = new CMacroNoEntity(number, 0, tool);
    m->Resize(1, false);
    m->SetLong(m->Find("KM"), number, c);
    return m;
}

// Macro number and tool of the collection, in order.
std::vector<std::string> Order(CNodeList& list)
{
    std::vector<std::string> out;
    for (CListNode* n = list.getHead(); n; n = n->getNext()) {
        auto* m = static_cast<CMacro*>(n);
        out.push_back(std::to_string(m->Number()) + "/T" + std::to_string(m->AbsTool()));
    }
    return out;
}

TEST(MacroList, DescendingPriorityAndOneToolTogether)
{
    CDocConnection c;
    CMacroList collection(c);
    CNodeList first, second;
    first.add(Make(c, 102, 10, 1), 1);
    first.add(Make(c, 120, 50, 9), 1);
    second.add(Make(c, 121, 10, 2), 1);
    second.add(Make(c, 122, 10, -1), 1); // a negative tool sorts as its absolute value
    collection.Merge(first);
    collection.Merge(second);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(Order(collection), (std::vector<std::string>{"120/T9", "102/T1", "122/T1", "121/T2"}));
}

TEST(MacroList, ToolGroupsGetTheirEntityLessMacros)
{
    CDocConnection c;
    CMacroList collection(c);
    CNodeList macros;
    macros.add(Make(c, 102, 30, 5), 1);
    macros.add(Make(c, 120, 20, 3), 1);
    macros.add(Make(c, 121, 10, 5), 1);
    macros.add(Make(c, 122, 5, 0), 1);
    collection.Merge(macros);

    CExpertNoEntity expert(c);
    expert.BeforeTool().add(MakeNoEntity(c, 150, 5), 1);
    expert.BeforeTool().add(MakeNoEntity(c, 151, 5), 1);
    expert.AfterTool().add(MakeNoEntity(c, 160, 3), 1);
    expert.AfterTool().add(MakeNoEntity(c, 161, 0), 1); // tool 0 never receives placed macros
    expert.HandOver(collection);
    EXPECT_EQ(Order(collection), (std::vector<std::string>{"150/T0", "151/T0", "102/T5", "120/T3", "160/T0", "150/T0",
                                                           "151/T0", "121/T5", "122/T0"}));
    // A clone carries the block of the macro it copies.
    CMprFile mpr(2);
    mpr.OpenInMemory(3);
    static_cast<CMacro*>(collection.getHead())->Write(mpr, c);
    EXPECT_EQ(mpr.Text(), "<150\nKM=\"150\"\n");
    EXPECT_TRUE(expert.BeforeTool().isEmpty());
}

// Two entities that give identical macros: the expert's sort context finds
// the twin, also when it is not the first macro of equal number and priority.
TEST(MacroList, IdenticalTwinIsFound)
{
    CDocConnection c;
    CNodeList list;
    CMacroSortContext sort(&c,
                           CMacroSortContext::kNumber | CMacroSortContext::kPriority | CMacroSortContext::kIdentical);
    sort.unique = true;
    CMacro* a = Make(c, 102, 10, 1, 5.0);
    CMacro* b = Make(c, 102, 10, 1, 7.0);
    ASSERT_EQ(list.insertSorted(a, sort), a);
    ASSERT_EQ(list.insertSorted(b, sort), b);
    CMacro* twin = Make(c, 102, 10, 1, 5.0004); // equal within the join tolerance
    EXPECT_EQ(list.insertSorted(twin, sort), a);
    delete twin;
    CMacro* other = Make(c, 102, 10, 1, 6.0);
    EXPECT_EQ(list.insertSorted(other, sort), other);
    EXPECT_EQ(list.getCount(), 3u);
    list.deleteAll();
}

// A negative tool is written as its absolute value; an entry without value
// writes no line.
TEST(Macro, ToolWrittenAsAbsoluteEmptyEntryLeftOut)
{
    CDocConnection c;
    std::unique_ptr<CMacro> m(Make(c, 105, 10, -5));
    EXPECT_EQ(m->Tool(), -5);
    EXPECT_EQ(m->AbsTool(), 5);
    m->Resize(3, true);
    m->Find("RK");
    CMprFile mpr(2);
    mpr.OpenInMemory(3);
    m->Write(mpr, c);
    EXPECT_EQ(mpr.Text(), "<105\nTNO=\"5\"\nXA=\"0\"\n");
}

// Blocks made while a run's arena stands take their entries from it: they
// grow with their entries kept and copy to and from heap blocks; blocks
// made before or after it hold their own entries (sanitizer runs see any
// read of a slab after the arena has ended).
TEST(ParaBlock, ArenaEntriesGrowAndCopy)
{
    CDocConnection c;
    std::unique_ptr<CMacro> before(Make(c, 102, 10, 4, 12.5));
    {
        CParaBlock::Arena arena;
        std::vector<std::unique_ptr<CMacro>> made;
        // More entries than one slab holds, and one block larger than a slab.
        for (int i = 0; i < 2000; ++i) {
            made.emplace_back(Make(c, 102, 10, i % 7, double(i)));
            made.back()->Resize(5, true);
            made.back()->SetLong(made.back()->Find("TI"), i, c);
        }
        auto big = std::make_unique<CMacro>(102, 0);
        ASSERT_TRUE(big->Resize(5000, false));
        big->SetLong(big->Find("TNO"), 3, c);
        for (int i = 0; i < 2000; ++i) {
            const CMacro& m = *made[std::size_t(i)];
            ASSERT_EQ(m.Count(), 5);
            EXPECT_EQ(m.ValueOf("TNO")->integer, i % 7);
            EXPECT_DOUBLE_EQ(m.ValueOf("XA")->real, double(i));
            EXPECT_EQ(m.ValueOf("TI")->integer, i);
        }
        EXPECT_EQ(big->ValueOf("TNO")->integer, 3);
        auto copy = std::make_unique<CMacro>(102, 0);
        copy->CopyFrom(*before);
        EXPECT_TRUE(copy->Identical(*before));
    }
    std::unique_ptr<CMacro> after(new CMacro(102, 0));
    after->CopyFrom(*before);
    after->Resize(6, true);
    before.reset();
    ASSERT_EQ(after->Count(), 6);
    EXPECT_EQ(after->ValueOf("TNO")->integer, 4);
    EXPECT_DOUBLE_EQ(after->ValueOf("XA")->real, 12.5);
}

} // namespace

namespace {

// The header's option string: pairs, and MAT=DORVAN (exactly) turns O2 into HS.
TEST(WorkpieceHeader, OptionPairsAndMachineTypeRewrite)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        Pairs pairs;
    } const cases[] = {
        {"|MAT=DORVAN|O2=5|O3=1", {{"MAT", "DORVAN"}, {"HS", "5"}, {"O3", "1"}}},
        {"|MAT=dorvan|O2=5", {{"MAT", "dorvan"}, {"O2", "5"}}},
        {"MAT=DORVAN|DW=1", {{"MAT", "DORVAN"}, {"DW", "1"}}},
        {"|O2=5|MAT=DORVAN", {{"HS", "5"}, {"MAT", "DORVAN"}}},
        {"ohne Gleichheitszeichen", {}},
        {"|NA=|NE=x", {{"NA", ""}, {"NE", "x"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CExpertWorkpiece::SplitPairs(CExpertWorkpiece::RewriteMachineType(c.text)), c.pairs) << c.text;
}

} // namespace
