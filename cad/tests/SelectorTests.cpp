// Selection criteria over one small drawing: every entity carries its own
// x coordinate (group 10) as its name in the expectations.

#include "DxfTestSupport.h"

#include "cad/AppName.h"
#include "cad/Layer.h"
#include "cad/Selector.h"

#include <algorithm>

using namespace dxftest;

namespace {

// Group codes alternate with values. Entities 1 to 10 stand in the ENTITIES section, 100 and 101
// in block DRILL8, 110 in block B1. An entity's 62 is its own colour; 0 there means the block's
// colour and no 62 means the layer's. OFFL has colour -2, where the minus sign marks the layer as
// off. The expected lists depend on all of this, so a change here has to be carried through to
// them.
const std::string kDrawing = Dxf(
    {"0",    "SECTION", "2",    "TABLES",  "0",    "TABLE",   "2",    "LAYER",     "0",    "LAYER",    "2",  "0",
     "70",   "0",       "62",   "7",       "0",    "LAYER",   "2",    "CUT_1",     "70",   "0",        "62", "1",
     "0",    "LAYER",   "2",    "cut2",    "70",   "0",       "62",   "3",         "0",    "LAYER",    "2",  "DRILL",
     "70",   "0",       "62",   "5",       "0",    "LAYER",   "2",    "OFFL",      "70",   "0",        "62", "-2",
     "0",    "ENDTAB",  "0",    "ENDSEC",  "0",    "SECTION", "2",    "BLOCKS",    "0",    "BLOCK",    "2",  "DRILL8",
     "8",    "CUT_1",   "10",   "0",       "20",   "0",       "0",    "CIRCLE",    "8",    "0",        "62", "0",
     "10",   "100",     "20",   "0",       "40",   "1",       "0",    "LINE",      "8",    "0",        "62", "1",
     "10",   "101",     "20",   "0",       "0",    "ENDBLK",  "0",    "BLOCK",     "2",    "B1",       "8",  "0",
     "0",    "ARC",     "8",    "DRILL",   "10",   "110",     "20",   "0",         "40",   "1",        "50", "0",
     "51",   "90",      "0",    "ENDBLK",  "0",    "ENDSEC",  "0",    "SECTION",   "2",    "ENTITIES", "0",  "LINE",
     "8",    "CUT_1",   "10",   "1",       "20",   "0",       "0",    "LINE",      "8",    "cut2",     "62", "1",
     "10",   "2",       "20",   "0",       "0",    "CIRCLE",  "8",    "0",         "62",   "8",        "10", "3",
     "20",   "0",       "40",   "1",       "0",    "ARC",     "8",    "DRILL",     "62",   "9",        "10", "4",
     "20",   "0",       "40",   "1",       "0",    "INSERT",  "8",    "0",         "2",    "DRILL8",   "10", "5",
     "20",   "0",       "0",    "INSERT",  "8",    "0",       "2",    "B1",        "10",   "6",        "20", "0",
     "0",    "ELLIPSE", "8",    "0",       "62",   "250",     "10",   "7",         "20",   "0",        "11", "1",
     "21",   "0",       "40",   "0.5",     "0",    "LINE",    "8",    "0",         "10",   "8",        "20", "0",
     "1001", "SEL_APP", "1070", "5",       "0",    "CIRCLE",  "8",    "0",         "10",   "9",        "20", "0",
     "40",   "1",       "1001", "SEL_APP", "1070", "6",       "1001", "SEL_OTHER", "1070", "5",        "0",  "CIRCLE",
     "8",    "OFFL",    "10",   "10",      "20",   "0",       "40",   "1",         "0",    "ENDSEC",   "0",  "EOF"});

class Selection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LoadText(drawing, kDrawing).code, 0); }

    std::vector<int> Selected()
    {
        std::vector<int> out;
        CEntityAttributes* e = nullptr;
        CBlock* b = nullptr;
        // e and b are the cursor of the walk: both start null and NextEntity moves them on. The
        // walk also reaches the entities inside blocks, which is why 100, 101 and 110 can appear
        // in the expectations.
        while (drawing.NextEntity(e, b, true)) {
            if (e->State().IsSelected())
                out.push_back(int(Real(*e, 10)));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    CPlainDrawing drawing;
};

struct Case {
    const char* criterion;
    // In rising order, because Selected() sorts its result and vectors compare element by element.
    std::vector<int> selected;
};

} // namespace

TEST_F(Selection, CriteriaSelectExactlyTheirEntities)
{
    // Colour tokens look at the resolved colour. "Red" takes 2 and 101 by their own 62, 1 through
    // layer CUT_1, and 100 through its block, which lies on CUT_1. "Palette3" finds nothing
    // although cut2 has colour 3, because its one entity, 2, has colour 1 of its own. "Grey75" and
    // "Palette9" both mean colour 9.
    const Case cases[] = {
        {"Circle, Arc", {3, 4, 9, 10, 100, 110}},
        {"Line, Layer.CUT*", {1, 2}}, // layer names compare without case
        {"Layer.!0", {1, 2, 4, 10, 110}},
        {"Layer.DRILL, Layer.OFFL", {4, 10, 110}},
        {"Red", {1, 2, 100, 101}},
        {"Red.ByLayer", {1}},
        {"Red.ByEntity", {2, 101}},
        {"red.byblock", {100}},
        {"Yellow", {10}}, // the layer that is off keeps its colour index
        {"Grey50", {3}},
        {"Grey75", {4}},
        {"Grey0", {7}},
        {"Palette9", {4}},
        {"Palette3", {}},
        {"Palette300", {}}, // beyond the colour table: no colour, no write past it
        {"Insert.DRILL*", {5}},
        {"Insert.!DRILL*", {6}},
        {"Insert.DRILL8", {5}}, // a whole block name, no wildcard
        {"Insert.B1", {6}},
        {"EED1070.SEL_APP=5", {8}},
        {"EED1070.SEL_OTHER=5", {9}},
        {"EED1070.SEL_APP=\"6\"", {9}}, // a quoted value compares without its quotes
        {"EED1070.NO_SUCH_APP=5", {}},
        {"EED1070.SEL_APP", {8, 9}}, // without a value: the group must be there
        {"EED1071.SEL_APP=5", {}},
        {"Line, EED1070.SEL_APP=5", {8}},
        // several insert or extended-data tokens: each must hold
        {"EED1070.SEL_APP, EED1070.SEL_OTHER=5", {9}},
        {"EED1070.SEL_APP=6, EED1070.SEL_OTHER", {9}},
        {"Insert.DRILL*, Insert.!DRILL9", {5}},
        {"Insert.B*, Insert.DRILL*", {}},
        {"Block.B1", {110}},
        {"Block.!B1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 101}},
        {"Block.DRILL8, Red.ByBlock", {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion);
        // Select adds to what is already selected, so each case first puts the drawing back to
        // candidates.
        drawing.SetSelectionState(CSelectState::kCandidate);
        CSelector selector(c.criterion);
        ASSERT_TRUE(drawing.Select(selector));
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(drawing.SelectedCount(), c.selected.size());
        // An empty optional would fail here: right after Select the count has to be known.
        EXPECT_EQ(drawing.KnownSelectedCount(), std::optional<std::uint32_t>(std::uint32_t(c.selected.size())));
    }
}

TEST_F(Selection, SyntaxErrorsSelectNothing)
{
    // In order: a missing field, nothing at all, no token after the comma, an unknown keyword, no
    // comma between tokens, an unclosed quote, a missing number, and a literal # where the number
    // should follow the keyword.
    for (const char* criterion :
         {"Dimension", "", "Circle,", "Nonsense", "Circle Arc", "Layer.\"A", "Grey", "EED#1070.A=1"}) {
        SCOPED_TRACE(criterion);
        drawing.SetSelectionState(CSelectState::kCandidate);
        CSelector selector(criterion);
        EXPECT_FALSE(selector.Check());
        EXPECT_FALSE(drawing.Select(selector));
        EXPECT_TRUE(Selected().empty());
        // Select marks layers as well as entities, so a refused criterion must leave both alone.
        EXPECT_FALSE(drawing.FindLayer("0")->State().IsSelected());
    }
    CSelector missing("Dimension");
    missing.Check();
    EXPECT_EQ(missing.Error().ErrorCode(), CToken::kFieldMissing);
}

TEST_F(Selection, SelectionsAccumulateUntilReset)
{
    CSelector circles("Circle");
    CSelector lines("Line");
    ASSERT_TRUE(drawing.Select(circles));
    ASSERT_TRUE(drawing.Select(lines));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 8, 9, 10, 100, 101}));
    drawing.SetSelectionState(CSelectState::kCandidate);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(drawing.SelectedCount(), 0u);
}

// A drawing emptied and read again knows that every entity is a candidate
// and nothing is selected; entities it no longer holds are never touched.
TEST_F(Selection, DrawingReadAgainStartsWithNothingSelected)
{
    CSelector circles("Circle");
    ASSERT_TRUE(drawing.Select(circles));
    EXPECT_EQ(drawing.KnownSelectedCount(), std::optional<std::uint32_t>(4));
    drawing.Reset();
    EXPECT_EQ(drawing.KnownSelectedCount(), std::optional<std::uint32_t>(0));
    ASSERT_EQ(LoadText(drawing, kDrawing).code, 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(drawing.KnownSelectedCount(), std::optional<std::uint32_t>(0));
    CSelector lines("Line");
    ASSERT_TRUE(drawing.Select(lines));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 8, 101}));
    EXPECT_EQ(drawing.KnownSelectedCount(), std::optional<std::uint32_t>(4));
    drawing.SetSelectionState(CSelectState::kCandidate);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(drawing.KnownSelectedCount(), std::optional<std::uint32_t>(0));
    // This selector was made and used before Reset and must still work on the newly read entities,
    // so it may not hold on to the old ones.
    ASSERT_TRUE(drawing.Select(circles));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 9, 10, 100}));
}

TEST_F(Selection, LayerFilterRemembersWhatSelectedIt)
{
    CSelector selector("Layer.!0");
    ASSERT_TRUE(drawing.Select(selector));
    EXPECT_STREQ(drawing.FindLayer("DRILL")->MatchedFilter(), nullptr); // selected by negation, not matched
    EXPECT_FALSE(drawing.FindLayer("0")->State().IsSelected());
    // DRILL is still selected from "Layer.!0"; a positive match has to record its filter even on a
    // layer that is already selected.
    CSelector positive("Layer.D*");
    ASSERT_TRUE(drawing.Select(positive));
    EXPECT_STREQ(drawing.FindLayer("DRILL")->MatchedFilter(), "D*");
}

TEST_F(Selection, ExtendedDataMatchesAreReported)
{
    struct Recorder : CSelector {
        using CSelector::CSelector;
        // Called during Select for a matching entity, with the handle of the application name. The
        // recorder reads x at once and keeps no reference to the entity.
        void OnEedMatch(std::uint32_t app, CEntityAttributes& entity) override
        {
            apps.push_back(app);
            xs.push_back(int(Real(entity, 10)));
        }
        std::vector<std::uint32_t> apps;
        std::vector<int> xs;
    } selector("EED1070.SEL_APP");
    ASSERT_TRUE(drawing.Select(selector));
    const CAppName* app = CAppName::Find("SEL_APP");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(selector.apps, (std::vector<std::uint32_t>{app->Handle(), app->Handle()}));
    // Entity 9 also carries SEL_OTHER, which the criterion does not name and which is not
    // reported. Unlike in Selected(), nothing is sorted, so the order of the calls is part of the
    // expectation.
    EXPECT_EQ(selector.xs, (std::vector<int>{8, 9}));
}

TEST(SelectorKeywords, NamesAndNumbers)
{
    EXPECT_STREQ(CSelector::KeywordName(0), "Circle");
    EXPECT_STREQ(CSelector::KeywordName(12), "EED#");
    EXPECT_STREQ(CSelector::KeywordName(21), "Palette#");
    // Valid indices run from 0 to 21; outside them the result is null, not an empty string.
    EXPECT_EQ(CSelector::KeywordName(22), nullptr);
    EXPECT_EQ(CSelector::KeywordName(-1), nullptr);
    CSelector s("Grey75.ByLayer");
    // Parsing needs no drawing: one Next() reads keyword, number and field together, and the
    // getters below return these parts.
    ASSERT_TRUE(s.Next());
    EXPECT_EQ(s.KeywordIndex(), CSelector::kGrey);
    EXPECT_EQ(s.KeywordNumber(), 75);
    EXPECT_EQ(s.FieldValue(), "ByLayer");
    // Grey75 means colour index 9. The field ByLayer narrows it to colours that come from the
    // layer, so the flag for an entity's own colour stays unset.
    EXPECT_TRUE(s.HasColourFlag(9, CSelector::kByLayer));
    EXPECT_FALSE(s.HasColourFlag(9, CSelector::kOwn));
}

// Every entity kind a criterion names selects exactly the entities the reader
// made of its DXF types (each on a layer named after its type), whatever else
// the drawing holds; a TEXT is not kept, so "Text" selects nothing.
TEST(SelectorKinds, EachKindKeywordSelectsItsTypes)
{
    // There is no layer table, so the layers have to come from the entities that name them. Block
    // B is there for INSERT and DIMENSION to refer to. POLYLINE runs up to its SEQEND and counts
    // once; its vertices must not show up as entities of their own.
    const std::string text =
        Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "0", "20", "0", "0", "ENDBLK", "0", "ENDSEC"})
        + Dxf({"0", "SECTION", "2", "ENTITIES"}) + Dxf({"0", "CIRCLE", "8", "CIRCLE", "10", "0", "20", "0", "40", "1"})
        + Dxf({"0", "ARC", "8", "ARC", "10", "0", "20", "0", "40", "1", "50", "0", "51", "90"})
        + Dxf({"0", "ELLIPSE", "8", "ELLIPSE", "10", "0", "20", "0", "11", "2", "21", "0", "40", "0.5"})
        + Dxf({"0", "LINE", "8", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"})
        + Dxf({"0", "LWPOLYLINE", "8", "LWPOLYLINE", "90", "2", "10", "0", "20", "0", "10", "1", "20", "0"})
        + Dxf({"0",  "POLYLINE", "8", "POLYLINE", "66", "1",        "0",  "VERTEX", "8",  "POLYLINE", "10", "0",
               "20", "0",        "0", "VERTEX",   "8",  "POLYLINE", "10", "1",      "20", "1",        "0",  "SEQEND"})
        + Dxf({"0",  "SPLINE", "8",  "SPLINE", "70", "8", "71", "1", "72", "4", "73", "2", "40", "0",
               "40", "0",      "40", "1",      "40", "1", "10", "0", "20", "0", "10", "1", "20", "1"})
        + Dxf({"0", "INSERT", "8", "INSERT", "2", "B", "10", "0", "20", "0"})
        + Dxf({"0", "TEXT", "8", "TEXT", "10", "0", "20", "0", "1", "T"})
        + Dxf({"0", "DIMENSION", "8", "DIMENSION", "2", "B", "10", "0", "20", "0"})
        + Dxf({"0",  "SOLID", "8",  "SOLID", "10", "0", "20", "0", "11", "1",
               "21", "0",     "12", "0",     "22", "1", "13", "1", "23", "1"})
        + Dxf({"0", "ENDSEC", "0", "EOF"});
    CPlainDrawing drawing;
    ASSERT_EQ(LoadText(drawing, text).code, 0);

    // The layer names are in sorted order, like the result they are compared with. The field .*
    // accepts any name; it is needed because a keyword such as Dimension is a syntax error without
    // a field.
    const struct {
        const char* criterion;
        std::vector<std::string> layers;
    } cases[] = {
        {"Circle", {"CIRCLE"}},
        {"Arc", {"ARC"}},
        {"Ellipse", {"ELLIPSE"}},
        {"Line", {"LINE"}},
        {"Polyline", {"LWPOLYLINE", "POLYLINE"}},
        {"Spline", {"SPLINE"}},
        {"Insert.*", {"INSERT"}},
        {"Text.*", {}},
        {"Dimension.*", {"DIMENSION"}},
        {"Solid.*", {"SOLID"}},
        {"Line, Solid.*", {"LINE", "SOLID"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion);
        drawing.SetSelectionState(CSelectState::kCandidate);
        CSelector selector(c.criterion);
        drawing.Select(selector);
        std::vector<std::string> layers;
        CEntityAttributes* e = nullptr;
        CBlock* b = nullptr;
        while (drawing.NextEntity(e, b, true)) {
            if (e->State().IsSelected())
                layers.emplace_back(e->Layer()->Name());
        }
        std::sort(layers.begin(), layers.end());
        // Comparing whole lists also catches an entity of a wrong kind or a second one on the same
        // layer, since either would add a name.
        EXPECT_EQ(layers, c.layers);
    }
}
