/*
 * Checks the objects of a profile without any user interface: how options, sections, rules and
 * free macros interpret their values, and how the tree keeps them in order. An option's value is a
 * text, from which typed values and single header items are taken on request. The tree owns the
 * sections, rules and options, while ProfileFile fills it from bytes and passes the stored options
 * on to a document. That document is a fake whose precisions, widening and counters the tests read
 * directly.
 */
#include "postproc/AutoMacro.h"
#include "postproc/Option.h"
#include "postproc/ProfileDocument.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"
#include "postproc/tests/TestSupport.h"

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

using testing::append;
using testing::Bytes;
using VT = OptionVariant::Type;

// Keeps a precision for type 2, one for type 5 and a common one for every other type. The counters
// let a test see that a write was left out; of the view updates only background ones are counted.
class FakeDocument : public IProfileDocument {
public:
    double VtxPrecision(int type) override { return type == 2 ? ellipse : type == 5 ? spline : general; }
    void SetVtxPrecision(int type, double p) override
    {
        (type == 2 ? ellipse : type == 5 ? spline : general) = p;
        ++precisionWrites;
    }
    void SetWidening(double f) override { widening = f; }
    void ViewUpdate(bool background) override { updates += background ? 1 : 0; }
    double ellipse = 0.25, spline = 0.5, general = 0.1, widening = 1.0;
    int precisionWrites = 0, updates = 0;
};

TEST(OptionTest, ToVariantOfOptionSevenAndEightSelectsThePartByTheIncomingType)
{
    COption seven(7, nullptr);
    ASSERT_EQ(seven.Value(), "1-1");
    struct Case {
        OptionVariant in;
        bool ok;
        VT type;
        std::int32_t i;
        std::string s;
    };
    OptionVariant dbl;
    dbl.type = VT::R8;
    // For option 7 the incoming value selects the part: empty gives the whole text, I2 0 the
    // number, I2 1 the flag, and I2 5 the whole text again. A double is refused and comes back
    // empty.
    const Case cases[] = {
        {OptionVariant(), true, VT::Str, 0, "1-1"},
        {OptionVariant::I2(0), true, VT::I4, -1, ""},
        {OptionVariant::I2(1), true, VT::Bool, 1, ""},
        {OptionVariant::I2(5), true, VT::Str, 0, "1-1"},
        {dbl, false, VT::Empty, 0, ""},
    };
    for (const Case& c : cases) {
        OptionVariant v = c.in;
        EXPECT_EQ(COption::ToVariant(&seven, 7, nullptr, v), c.ok);
        EXPECT_EQ(v.type, c.type);
        // The members not used by the result are compared too, so a text result for I2 5 must have
        // i at 0.
        EXPECT_EQ(v.i, c.i);
        EXPECT_EQ(v.s, c.s);
    }
    // Without an option the table default "010" of option 8 gives the number 10.
    OptionVariant v = OptionVariant::I2(0);
    ASSERT_TRUE(COption::ToVariant(nullptr, 8, nullptr, v));
    EXPECT_EQ(v.i, 10);
}

TEST(OptionTest, PrecisionOptionsComeFromTheDocumentWhenNoOptionIsStored)
{
    OptionVariant v;
    ASSERT_TRUE(COption::ToVariant(nullptr, 4, nullptr, v));
    EXPECT_EQ(v.type, VT::R8);
    EXPECT_DOUBLE_EQ(v.d, 0.00001);

    FakeDocument doc;
    // v arrives here as the R8 of the call before. Options 4 and 5 still answer, whereas option 7
    // refuses an incoming double.
    ASSERT_TRUE(COption::ToVariant(nullptr, 4, &doc, v));
    EXPECT_DOUBLE_EQ(v.d, 0.25);
    ASSERT_TRUE(COption::ToVariant(nullptr, 5, &doc, v));
    EXPECT_DOUBLE_EQ(v.d, 0.5);
    EXPECT_EQ(COption(5, &doc).Value(), "0.5");
}

TEST(OptionTest, DefaultsBecomeTextsOfTheirType)
{
    const std::pair<int, const char*> cases[] = {
        {1, "1"},     {2, "|MAT=DORVAN"}, {3, ""},    {4, "0.00001"}, {5, "0.00001"},
        {6, "0.001"}, {7, "1-1"},         {8, "010"}, {9, "1"},       {10, ""}};
    for (const auto& [id, text] : cases) {
        COption o(id, nullptr);
        EXPECT_EQ(o.Id(), id);
        EXPECT_EQ(o.Value(), text) << id;
        EXPECT_EQ(o.GetType(), 7 + id);
    }
    // An id outside the table becomes 0 instead of being kept, and its caption 116 leads back to 0
    // as well.
    COption unknown(11, nullptr);
    EXPECT_EQ(unknown.Id(), 0);
    EXPECT_EQ(unknown.GetCaptionId(), 116); // "Unbekannte Option"
    EXPECT_EQ(COption::IdFromCaption(205), 10);
    EXPECT_EQ(COption::IdFromCaption(116), 0);
}

TEST(OptionTest, HeaderValueNeedsTheWholeKey)
{
    struct Case {
        const char* text;
        const char* key;
        int length;
        const char* value;
    };
    // The result is the length of the value: 0 means the key is there with nothing behind it, -1
    // that it is missing. A key counts only at the start of the text or after a bar, and must
    // reach up to the equals sign.
    const Case cases[] = {
        {"|MAT=DORVAN|DW=1", "MAT", 6, "DORVAN"},
        {"|MAT=DORVAN|DW=1", "DW", 1, "1"},
        {"MAT=QUORIN", "MAT", 6, "QUORIN"}, // as loaded from an old "10"
        {"|GXY=1", "GX", -1, ""}, // GX is no item of GXY
        {"|GXY=1|GX=0", "GX", 1, "0"},
        {"|FW=MAT=X", "MAT", -1, ""}, // inside a value
        {"|OP=", "OP", 0, ""},
        {"|MAT=DORVAN", "", -1, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that a failed search empties the output too.
        std::string value = "old";
        EXPECT_EQ(COption::GetHeaderValue(c.text, c.key, value), c.length) << c.text << " " << c.key;
        EXPECT_EQ(value, c.value);
    }
}

TEST(OptionTest, LoadingMapsTheOldMachineCodesOfOptionTwo)
{
    // Only the exact codes are replaced: "600" begins with "60" but stays as it is, and a text
    // already in the new form is not touched. The replaced texts have no leading bar, yet the
    // header lookup must find MAT in them.
    const std::pair<std::string, std::string> cases[] = {
        {"10", "MAT=QUORIN"}, {"60", "MAT=DORVAN"}, {"|MAT=QUORIN", "|MAT=QUORIN"}, {"600", "600"}};
    for (const auto& [stored, loaded] : cases) {
        Bytes b = {0x01, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00};
        append(b, "COption");
        append(b, {0x02, 0, 0, 0, int(stored.size())});
        append(b, stored);
        append(b, {0, 0, 0, 0, 0, 0, 0, 0});
        ProfileTree tree;
        ProfileFile::LoadTree(b, tree);
        ASSERT_NE(tree.FindOption(2), nullptr);
        EXPECT_EQ(tree.FindOption(2)->Value(), loaded);
        std::string mat;
        if (loaded.find("MAT") != std::string::npos) {
            EXPECT_GT(COption::GetHeaderValue(tree.FindOption(2)->Value(), "MAT", mat), 0);
        }
    }
}

TEST(SectionTest, TableAndConstructors)
{
    EXPECT_EQ(CSection(3).BasePriority(), 6000);
    EXPECT_EQ(CSection(4).BasePriority(), 9000);
    EXPECT_EQ(CSection(9).Id(), 0);
    EXPECT_EQ(CSection(5, 1234).BasePriority(), 1234);
    EXPECT_FALSE(CSection(1).HasBasePriority());
    EXPECT_FALSE(CSection(2).HasBasePriority());
    EXPECT_TRUE(CSection(7).HasBasePriority());
    EXPECT_EQ(CSection::CaptionId(42), 111);
    EXPECT_EQ(CSection::IdFromCaption(106), 7);
    EXPECT_EQ(CSection::IdFromCaption(111), 0);

    CSection options(1), saw(4);
    // Section 1 ignores the switch and stays enabled, while section 4 takes it.
    options.ToggleEnabled();
    saw.ToggleEnabled();
    EXPECT_TRUE(options.IsEnabled());
    EXPECT_FALSE(saw.IsEnabled());
}

TEST(SectionTest, SectionsStandInDescendingBasePriorityBehindTheRoots)
{
    ProfileTree tree;
    tree.InsertSection(std::make_unique<CSection>(3)); // 6000
    tree.InsertSection(std::make_unique<CSection>(4)); // 9000
    // Two sections of equal priority keep their order of insertion, so 5 stands before 6. The
    // first reference is read after the second insertion and relies on the node still being there.
    ProfileNode& first = tree.InsertSection(std::make_unique<CSection>(5, 8000));
    ProfileNode& second = tree.InsertSection(std::make_unique<CSection>(6, 8000));
    std::vector<int> ids;
    for (const ProfileNode& node : tree.TopLevel())
        ids.push_back(node.section->Id());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5, 6, 3}));
    EXPECT_EQ(first.section->Id(), 5);
    EXPECT_EQ(second.section->Id(), 6);
    EXPECT_TRUE(tree.IsModified());
}

TEST(RuleTest, SelectionMarksAndDisabledRules)
{
    CRule rule("Circle", "Macro=102");
    EXPECT_EQ(rule.SelectErrorPos(), -1);
    EXPECT_TRUE(rule.SetSelectError(2, 4));
    EXPECT_EQ(rule.Flags() & CRule::kSelectMarks, CRule::kSelectWarning);
    EXPECT_TRUE(rule.SetSelectError(4, 4));
    EXPECT_EQ(rule.Flags() & CRule::kSelectMarks, CRule::kSelectError);
    // The return value tells whether the mark changed. Levels 3 and 4 both count as an error, so
    // the same position with level 3 changes nothing, while level 2 was only a warning.
    EXPECT_FALSE(rule.SetSelectError(3, 4));
    EXPECT_TRUE(rule.SetSelectError(0, -1));
    EXPECT_EQ(rule.Flags(), 0u);

    EXPECT_EQ(rule.GetSelectText(), "Circle");
    rule.ToggleEnabled();
    // A disabled rule gives out an empty selection.
    EXPECT_EQ(rule.GetSelectText(), "");
}

TEST(AutoMacroTest, KindAndTool)
{
    CAutoMacro m("12abc", "Macro=");
    EXPECT_EQ(m.GetKind(), 0);
    EXPECT_EQ(m.Tool(), 12);
    m.SetKind(4);
    EXPECT_EQ(m.GetKind(), 1);
    m.SetKind(2);
    EXPECT_EQ(m.GetKind(), 2);
    // 0x0A sets two bits at once, which matches no single kind and gives -1. The tool number is
    // read from the leading digits, so "12abc" is 12 and "x" is 0.
    m.SetFlags(0x0A);
    EXPECT_EQ(m.GetKind(), -1);
    EXPECT_EQ(CAutoMacro("x", "").Tool(), 0);
}

TEST(ProfileTreeTest, NewProfileAndOptionsInIdOrder)
{
    ProfileTree tree;
    tree.SetPath("/somewhere.ini");
    tree.NewProfile(nullptr);
    EXPECT_EQ(tree.Path(), "");
    EXPECT_TRUE(tree.IsModified());
    ASSERT_EQ(tree.WorkpieceRoot().children.size(), 1u);
    EXPECT_NE(dynamic_cast<CRule*>(tree.WorkpieceRoot().children[0].get()), nullptr);

    // Only 9 and 5 are added here; options 1 and 2 in the expected list come from NewProfile.
    // Adding 9 again returns the existing object, and the unknown id 11 gives null.
    COption* nine = tree.AddOption(9, nullptr);
    tree.AddOption(5, nullptr);
    EXPECT_EQ(tree.AddOption(9, nullptr), nine);
    EXPECT_EQ(tree.AddOption(11, nullptr), nullptr);
    std::vector<int> ids;
    for (const auto& child : tree.OptionsRoot().children)
        ids.push_back(static_cast<const COption&>(*child).Id());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5, 9}));

    tree.InsertSection(std::make_unique<CSection>(3));
    tree.ClearProfile();
    // The two root sections survive clearing, but their options do not.
    EXPECT_EQ(tree.TopLevel().size(), 2u);
    EXPECT_TRUE(tree.OptionsRoot().children.empty());
}

TEST(ProfileTreeTest, ApplyOptionsGivesTheDocumentItsPrecisionsAndWidening)
{
    ProfileTree tree;
    testing::RecordingMessages log;
    ProfileFile file(tree, log);
    FakeDocument doc;
    file.SetDocument(&doc);
    tree.AddOption(4, nullptr)->SetValue("0.25"); // equal to the document: not set again
    tree.AddOption(6, nullptr)->SetValue("0.002");
    tree.AddOption(9, nullptr)->SetValue("2.5");
    file.ApplyOptionsToDocument();
    // Of the two precisions only option 6 differs from the document, 0.002 against 0.1, so there
    // is one write. All changes together cause a single update.
    EXPECT_EQ(doc.precisionWrites, 1);
    EXPECT_DOUBLE_EQ(doc.general, 0.002);
    EXPECT_DOUBLE_EQ(doc.widening, 2.5);
    EXPECT_EQ(doc.updates, 1);
}

} // namespace
} // namespace mox::postproc
