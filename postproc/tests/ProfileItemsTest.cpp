// The tree items of the profile: layout, clicks, keys, in-place editing and
// what the painter puts where, over fixed text metrics (7 pixels a
// character, 13 pixels a line).

#include "postproc/ProfileItems.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/VirtualKeys.h"
#include "postproc/AutoMacro.h"
#include "postproc/Option.h"
#include "postproc/ProfileDocument.h"
#include "postproc/ProfileEditModel.h"
#include "postproc/ProfileItemPainter.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"
#include "postproc/ToolPrio.h"

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

// Gives the tests text sizes that depend on no font, so every expected pixel position below can be
// worked out by hand.
class FixedMetrics : public ItemTextMetrics {
public:
    int TextWidth(const std::string& text) const override
    {
        int chars = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped. "Maß" takes four bytes but counts as three characters, so it is 21 pixels wide.
        for (unsigned char c : text)
            chars += (c & 0xC0) != 0x80;
        return 7 * chars;
    }
    int TextHeight() const override { return 13; }
};

const FixedMetrics kMetrics;

// Measures the item's height with the same metrics that go into the geometry, so that field
// rectangles, hit tests and drawing in one test agree on one layout. An item whose height depends
// on its content has to be measured again after a change.
ItemGeometry geometryOf(const CTreeObject& o, int width = 300)
{
    return {kMetrics, width, items::MeasureItem(o, kMetrics)};
}

// Stands in for the selection parser: it judges nothing and hands back the level and position the
// test has set beforehand. The initial 0 and -1 mean an accepted criterion; seen keeps the last
// text so that a test can check what was passed on.
class RejectingParser : public ISelectionParser {
public:
    short level = 0, position = -1;
    std::string seen;
    void SelectorPars(const std::string& criterion, short& l, short& p) override
    {
        seen = criterion;
        l = level;
        p = position;
    }
};

TEST(ProfileItems, RuleLayoutHitsAndDisabling)
{
    CRule rule("LAYER=A", "Bohr()");
    const ItemGeometry g = geometryOf(rule);
    // Label width 8 * 7 + 15 = 71, field height 15, item height 38.
    EXPECT_EQ(g.height, 38);
    // Both fields start 4 pixels right of the 71 pixel label and end 1 pixel before the item's
    // width of 300. Field 1 begins 2 pixels below field 0, and 3 pixels remain under it: 35 + 3 =
    // 38.
    EXPECT_EQ(items::FieldRect(rule, g, 0), (ItemRect{75, 3, 299, 18}));
    EXPECT_EQ(items::FieldRect(rule, g, 1), (ItemRect{75, 20, 299, 35}));
    EXPECT_EQ(items::HitTestField(rule, g, 80, 5), (FieldHit{0, 0}));
    EXPECT_EQ(items::HitTestField(rule, g, 80, 25), (FieldHit{1, 0}));
    EXPECT_FALSE(items::HitTestField(rule, g, 30, 5));

    ItemAction action;
    // The double click switches the rule only on the label. At x = 80 the point lies in field 0,
    // which starts at 75, so the click is not taken; x = 30 is left of it. The space key then
    // undoes the switch.
    EXPECT_FALSE(items::OnLButtonDblClick(rule, g, 80, 5, action));
    EXPECT_TRUE(items::OnLButtonDblClick(rule, g, 30, 5, action));
    EXPECT_FALSE(rule.IsEnabled());
    EXPECT_TRUE(items::OnVKeyDown(rule, ' ', false, action));
    EXPECT_TRUE(rule.IsEnabled());
    EXPECT_FALSE(items::OnVKeyDown(rule, 'A', false, action));
}

// Runs one rule through a refused and then an accepted criterion. Both calls ask for a repaint,
// the first because the mark appears and the second because it goes away.
TEST(ProfileItems, RejectedSelectionMarksTheErrorUntilCorrected)
{
    CRule rule;
    RejectingParser parser;
    parser.level = 3;
    // Positions count from 0, so 4 is the "=" of "LAYR=A", where the misspelt key ends.
    parser.position = 4;
    com::Variant v("LAYR=A");
    EditResult r = items::InplaceEditChanged(rule, 0, v, nullptr, &parser);
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.repaint);
    EXPECT_TRUE(r.error.empty()); // the document reported its own message
    // A refused selection is still stored in the rule, unlike a refused result text or number,
    // which leaves the old value in place.
    EXPECT_EQ(rule.SelectText(), "LAYR=A");
    EXPECT_TRUE(rule.Flags() & CRule::kSelectError);
    EXPECT_EQ(items::HitTestField(rule, geometryOf(rule), 80, 5), (FieldHit{0, 4})); // cursor at the error

    parser.level = 0;
    parser.position = -1;
    v = com::Variant("LAYER=A");
    r = items::InplaceEditChanged(rule, 0, v, nullptr, &parser);
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.repaint);
    // The accepted text must clear the mark bits left by the first call, or the rule would go on
    // showing an error for a correct criterion.
    EXPECT_EQ(rule.Flags() & 0xF0, 0u);
    EXPECT_EQ(parser.seen, "LAYER=A");
}

TEST(ProfileItems, FieldsMoveWhileEditingAndIntoNeighbours)
{
    CRule rule;
    CAutoMacro macro;
    CToolPrio prio;
    CSection options(1), work(2), saw(4);
    COption zero(1, nullptr), layers(10, nullptr);
    // Each row gives the expected field for both directions, with index 0 for upward (-1) and
    // index 1 for downward (+1). An object with two fields is entered at the nearer one: field 1
    // from below, field 0 from above. With a single field both directions enter at 0 and every
    // further step leaves the item; without a field even entering is refused.
    struct Case {
        const char* why;
        const CTreeObject* object;
        int into[2]; // result field entering from below (-1) and from above (+1); -9: refused
        int scrolled[2]; // from field 1 upward, from field 0 downward; -9: leaves the item
    } cases[] = {
        {"rule", &rule, {1, 0}, {0, 1}},
        {"free macro", &macro, {1, 0}, {0, 1}},
        {"tool priority", &prio, {1, 0}, {0, 1}},
        {"section with base priority", &saw, {0, 0}, {-9, -9}},
        {"section 1", &options, {-9, -9}, {-9, -9}},
        {"section 2", &work, {-9, -9}, {-9, -9}},
        {"option 10", &layers, {0, 0}, {-9, -9}},
        {"option 1", &zero, {-9, -9}, {-9, -9}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 2; ++i) {
            // 5 is no field of any object here, so a call that reports success without setting the
            // field is noticed.
            int field = 5;
            const int ok = items::InplaceEditScrollInto(*c.object, i == 0 ? -1 : 1, field);
            EXPECT_EQ(ok ? field : -9, c.into[i]) << c.why << " into " << i;
            // Starts at the field from which a step can stay inside a two-field item: from 1
            // upward to 0, or from 0 downward to 1.
            field = i == 0 ? 1 : 0;
            const int moved = items::InplaceEditScrollField(*c.object, i == 0 ? -1 : 1, field);
            EXPECT_EQ(moved ? field : -9, c.scrolled[i]) << c.why << " field " << i;
        }
    }
}

// Passing field -1 leaves the choice of the field to the setup. Sections 1 and 2 have no base
// priority, so the setup fails and must leave the -1 untouched; section 3 answers with field 0,
// its rectangle and its current value.
TEST(ProfileItems, F2OnRootSectionsOpensNothingOnOthersTheBasePriority)
{
    for (int id : {1, 2}) {
        CSection s(id);
        int field = -1;
        ItemRect rect;
        com::Variant value;
        EXPECT_FALSE(items::InplaceEditSetup(s, geometryOf(s), field, rect, value)) << id;
        EXPECT_EQ(field, -1);
    }
    CSection drill(3);
    int field = -1;
    ItemRect rect;
    com::Variant value;
    ASSERT_TRUE(items::InplaceEditSetup(drill, geometryOf(drill), field, rect, value));
    EXPECT_EQ(field, 0);
    // The rectangle is 35 pixels wide, five characters of the fixed metrics, and 13 high, one line
    // of text.
    EXPECT_EQ(rect, (ItemRect{2, 3, 37, 16}));
    std::int32_t prio = 0;
    value.toLong(prio);
    EXPECT_EQ(prio, 6000);

    com::Variant edited(9500);
    EXPECT_TRUE(items::InplaceEditChanged(drill, 0, edited, nullptr, nullptr).accepted);
    EXPECT_EQ(drill.BasePriority(), 9500);
}

// The value of option 7 is one flag digit followed by a number: "1-1" is flag 1 and number -1. The
// first check line switches the number between -1 and 0, the second switches the flag, and each
// must leave the other part as it was.
TEST(ProfileItems, OptionSevenCheckLinesToggleNumberAndFlag)
{
    COption o(7, nullptr);
    ASSERT_EQ(o.Value(), "1-1");
    const ItemGeometry g = geometryOf(o);
    // The y positions lie 2 pixels inside each check line: the first line starts below the 13
    // pixel caption and a gap of 4, the second 15 pixels further down. That gives 19 and 34.
    const int line1 = 13 + 4 + 2, line2 = 13 + 4 + 15 + 2;
    EXPECT_TRUE(items::OnLButtonClick(o, g, 5, line1));
    EXPECT_EQ(o.Value(), "10");
    EXPECT_TRUE(items::OnLButtonClick(o, g, 5, line1));
    EXPECT_EQ(o.Value(), "1-1");
    EXPECT_TRUE(items::OnLButtonClick(o, g, 5, line2));
    EXPECT_EQ(o.Value(), "0-1");
    EXPECT_FALSE(items::OnLButtonClick(o, g, 20, line1)); // right of the check box
    EXPECT_EQ(o.Value(), "0-1");

    // The number is edited as an integer behind the flag digit.
    int field = -1;
    ItemRect rect;
    com::Variant value;
    ASSERT_TRUE(items::InplaceEditSetup(o, g, field, rect, value));
    std::int32_t n = 0;
    value.toLong(n);
    EXPECT_EQ(n, -1);
    com::Variant edited(25);
    EXPECT_TRUE(items::InplaceEditChanged(o, 0, edited, nullptr, nullptr).accepted);
    // Only the number is replaced. The flag digit 0 set by the click on the second line stays in
    // front, so 25 is stored as "025".
    EXPECT_EQ(o.Value(), "025");
}

TEST(ProfileItems, OptionOneChoosesTheZeroPointByKeyAndClick)
{
    COption o(1, nullptr);
    ItemAction action;
    struct Case {
        int key;
        const char* value;
        bool repaint;
    } keys[] = {{'2', "2", true}, {'X', "0", true}, {'3', "3", true}, {' ', "3", false}, {'1', "1", true}};
    for (const Case& c : keys) {
        EXPECT_EQ(items::OnVKeyDown(o, c.key, false, action), c.repaint) << char(c.key);
        EXPECT_EQ(o.Value(), c.value) << char(c.key);
    }
    const ItemGeometry g = geometryOf(o);
    // Both clicks are at y = 20, below the caption, and x alone selects the icon: 90 gives corner
    // 3, 30 gives corner 1.
    EXPECT_TRUE(items::OnLButtonClick(o, g, 90, 20));
    EXPECT_EQ(o.Value(), "3");
    EXPECT_TRUE(items::OnLButtonClick(o, g, 30, 20));
    EXPECT_EQ(o.Value(), "1");
    EXPECT_FALSE(items::OnLButtonClick(o, g, 30, 10)); // on the caption
    EXPECT_FALSE(items::HitTestField(o, g, 30, 20)); // no field to edit

    COption header(2, nullptr);
    // Key code 113 is F2. The return value only tells whether to repaint, so it is false here; the
    // request to open the machine options travels through the action argument.
    EXPECT_FALSE(items::OnVKeyDown(header, 113, false, action));
    EXPECT_EQ(action, ItemAction::MachineOptions);
}

// Keys that are no choice of a corner never move the zero point: the
// commands' keys (Strg+S saves, Strg+N asks and saves), a bare modifier, the
// tree's movement and the function keys. A plain key still chooses.
TEST(ProfileItems, KeysThatAreNoChoiceLeaveTheZeroPoint)
{
    using namespace ui;
    // The rows with '0' and '1' show that the flag alone decides: the same digits without Ctrl or
    // Alt would choose a corner.
    const struct {
        int key;
        bool withControlOrAlt;
        const char* why;
    } none[] = {
        {'S', true, "Strg+S"},
        {'N', true, "Strg+N"},
        {'0', true, "Strg+0"},
        {'1', true, "Alt+1"},
        {VK_CONTROL, false, "bare Strg"},
        {VK_SHIFT, false, "bare Shift"},
        {VK_MENU, false, "bare Alt"},
        {VK_CAPITAL, false, "caps lock"},
        {0xA2, false, "left Strg"},
        {0x5B, false, "system key"},
        {0, false, "a key without a code (AltGr)"},
        {VK_TAB, false, "Tab"},
        {VK_ESCAPE, false, "Esc"},
        {VK_PRIOR, false, "Page up"},
        {VK_NEXT, false, "Page down"},
        {VK_HOME, false, "Home"},
        {VK_END, false, "End"},
        {VK_LEFT, false, "left"},
        {VK_UP, false, "up"},
        {VK_RIGHT, false, "right"},
        {VK_DOWN, false, "down"},
        {VK_INSERT, false, "Insert"},
        {VK_F1, false, "F1"},
        {VK_F2, false, "F2"},
        {VK_F12, false, "F12"},
    };
    COption o(1, nullptr);
    // Starts from "3" because neither '0', '1' nor the fallback to "0" produces it. With the
    // default "1", a wrongly taken Alt+1 would leave the value looking unchanged.
    o.SetValue("3");
    ItemAction action;
    for (const auto& c : none) {
        EXPECT_FALSE(items::OnVKeyDown(o, c.key, c.withControlOrAlt, action)) << c.why;
        EXPECT_EQ(o.Value(), "3") << c.why;
    }
    // Shift is no command: Shift+X is a plain key, which chooses the first corner.
    EXPECT_TRUE(items::OnVKeyDown(o, 'X', false, action));
    EXPECT_EQ(o.Value(), "0");
    EXPECT_TRUE(items::OnVKeyDown(o, '2', false, action));
    EXPECT_EQ(o.Value(), "2");
}

// The macro is inserted into a model because its kind is read back through the model by handle,
// not only from the object that was clicked. That shows both see the same state.
TEST(ProfileItems, FreeMacroKindIconsSetTheKind)
{
    CProfileEditModel m;
    const Handle32 rule = m.NewProfile(nullptr);
    const Handle32 h = m.InsertAt(rule, std::make_unique<CAutoMacro>("5", "Macro="));
    // The reference stays borrowed from the model, which owns the macro. The unchecked cast holds
    // because h was returned for the CAutoMacro inserted just above.
    auto& macro = *static_cast<CAutoMacro*>(m.Object(h));
    const ItemGeometry g = geometryOf(macro);
    const int kinds[] = {0, 1, 2};
    for (int cell : kinds) {
        // The click lands 3 pixels inside the cell's upper left corner. The reported type equals
        // the cell index, while the value stays 5, the tool number taken from the macro's text.
        const ItemRect r = items::MacroKindCell(kMetrics, cell);
        EXPECT_TRUE(items::OnLButtonClick(macro, g, r.left + 3, r.top + 3));
        long type = -1, value = -1;
        m.AutoMacroData(h, type, value);
        EXPECT_EQ(type, cell);
        EXPECT_EQ(value, 5);
    }
    // After the last click the kind bits hold exactly 2, with nothing left over from the cells
    // clicked before. The bits are not the cell numbers in general: cell 1 belongs to kind bit 4.
    EXPECT_EQ(macro.Flags() & CAutoMacro::kKindMask, 2u);
    EXPECT_FALSE(items::OnLButtonClick(macro, g, 5, 5));
}

// Writes each change it receives into one list, so a test checks the order of the calls as well as
// their arguments. std::to_string prints six decimals, which is why 0.5 appears as "0.500000".
class RecordingDocument : public IProfileDocument {
public:
    std::vector<std::string> calls;
    double VtxPrecision(int) override { return 0.0; }
    void SetVtxPrecision(int type, double p) override
    {
        calls.push_back("vtx " + std::to_string(type) + " " + std::to_string(p));
    }
    void SetWidening(double f) override { calls.push_back("widening " + std::to_string(f)); }
    void ViewUpdate(bool background) override { calls.push_back(background ? "update 1" : "update 0"); }
};

// Option 4 sets the vertex precision of type 2 and then asks for a background update, in that
// order. Option 9 only sets the widening and causes no update of its own.
TEST(ProfileItems, EditedOptionsReachTheDocument)
{
    RecordingDocument doc;
    COption ellipse(4, nullptr), scale(9, nullptr);
    com::Variant v(0.5);
    EXPECT_TRUE(items::InplaceEditChanged(ellipse, 0, v, &doc, nullptr).accepted);
    EXPECT_EQ(ellipse.Value(), "0.5");
    com::Variant w(2.0);
    items::InplaceEditChanged(scale, 0, w, &doc, nullptr);
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"vtx 2 0.500000", "update 1", "widening 2.000000"}));
}

TEST(ProfileItems, ValuesThatCannotBeKeptAreRefusedWithAReason)
{
    // Field 1 is the result text. The "ß" alone would fit into Windows-1252, but the two Japanese
    // characters do not, so the whole text is refused and the old one stays.
    CRule rule("alt", "alt");
    com::Variant text("Maß 日本"); // no Windows-1252 form
    EditResult r = items::InplaceEditChanged(rule, 1, text, nullptr, nullptr);
    EXPECT_FALSE(r.accepted);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(rule.ResultText(), "alt");

    CToolPrio prio(3, 4);
    // The number exceeds the 32-bit range. It must be refused, not cut down to some other tool
    // number, and the message has to quote the input.
    com::Variant big("99999999999");
    r = items::InplaceEditChanged(prio, 0, big, nullptr, nullptr);
    EXPECT_FALSE(r.accepted);
    EXPECT_NE(r.error.find("99999999999"), std::string::npos);
    EXPECT_EQ(prio.Tool(), 3);

    COption comment(3, nullptr);
    com::Variant euro("Kosten in € und Maß"); // Windows-1252 has both
    EXPECT_TRUE(items::InplaceEditChanged(comment, 0, euro, nullptr, nullptr).accepted);
    EXPECT_EQ(comment.Value(), "Kosten in € und Maß");
}

// An integer field's text (the tree hands one back when its text held no
// whole number) is taken only when it is one: an empty priority is refused
// as an empty scale is, "1,2,3" is no 123 and no 1.
TEST(ProfileItems, IntegerFieldsTakeOnlyWholeNumbers)
{
    const std::string whole = "erlaubt sind ganze Zahlen von -2147483648 bis 2147483647";
    // One table serves two kinds of integer field, the section's base priority and the tool's
    // priority. Blanks around the number and a leading plus are accepted; 2147483648 is just one
    // above the largest 32-bit value and is refused.
    const struct {
        com::Variant value;
        std::optional<std::int32_t> stored; // none: refused
        std::string error;
    } cases[] = {
        {com::Variant(std::int32_t(7000)), 7000, ""},
        {com::Variant(" -12 "), -12, ""},
        {com::Variant("+8"), 8, ""},
        {com::Variant(""), std::nullopt, "Ungültige Zahl []: keine Zahl eingegeben"},
        {com::Variant("-"), std::nullopt, "Ungültige Zahl [-]: keine Ziffern"},
        {com::Variant("1,2,3"), std::nullopt, "Ungültige Zahl [1,2,3]: " + whole},
        {com::Variant("12,"), std::nullopt, "Ungültige Zahl [12,]: " + whole},
        {com::Variant("1.5"), std::nullopt, "Ungültige Zahl [1.5]: " + whole},
        {com::Variant("12-3"), std::nullopt, "Ungültige Zahl [12-3]: " + whole},
        {com::Variant("2147483648"), std::nullopt, "Ungültige Zahl [2147483648]: " + whole},
    };
    for (const auto& c : cases) {
        std::string shown;
        c.value.toText(shown);
        SCOPED_TRACE(shown);
        CSection section(3, 6000);
        // Each edit gets its own copy of the case's value, so the second does not depend on what
        // the first may have done to the Variant.
        com::Variant v = c.value;
        const EditResult r = items::InplaceEditChanged(section, 0, v, nullptr, nullptr);
        EXPECT_EQ(r.accepted, c.stored.has_value());
        EXPECT_EQ(r.error, c.error);
        // On refusal the priority set by the constructor must survive, hence the fallback to 6000
        // here and to 4 for the tool below.
        EXPECT_EQ(section.BasePriority(), c.stored.value_or(6000));

        CToolPrio prio(3, 4);
        v = c.value;
        EXPECT_EQ(items::InplaceEditChanged(prio, 1, v, nullptr, nullptr).accepted, c.stored.has_value());
        EXPECT_EQ(prio.Priority(), c.stored.value_or(4));
    }
}

// --- Pixels ------------------------------------------------------------------------

bool hasColour(const ui::DeviceContext& dc, const ItemRect& r, ui::ColorRef c)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (dc.getPixel(x, y) == c)
                return true;
    return false;
}

// A white surface larger than the 300 pixel items. The bitmap must be declared before the device
// context, which is built on a pointer to it. Every drawing to be checked gets a new canvas, so no
// pixels of an earlier one can be found.
struct Canvas {
    ui::Bitmap bitmap{320, 80, false, ui::rgb(255, 255, 255)};
    ui::DeviceContext dc{&bitmap};
};

TEST(ProfileItemPixels, DisabledMarkOnlyOnDisabledItems)
{
    CRule rule("LAYER=A", "x");
    CToolPrio prio(1, 2);
    CSection saw(4);
    // Section 4 is used because it can be disabled; section 1 ignores the switch. Each item is
    // drawn before and after the change, and the mark's colour may appear only the second time.
    for (CTreeObject* o : std::initializer_list<CTreeObject*>{&rule, &prio, &saw}) {
        const ItemGeometry g = geometryOf(*o);
        const ItemRect mark = ProfileItemPainter::DisabledMark(*o, g);
        Canvas enabled;
        ProfileItemPainter::Draw(*o, enabled.dc, {0, 0}, g);
        EXPECT_FALSE(hasColour(enabled.dc, mark, ProfileItemPainter::kDisabledColor));
        // The casts find the concrete class on which to call ToggleEnabled. The last branch needs
        // no check, as the list holds just these three kinds.
        if (auto* r = dynamic_cast<CRule*>(o))
            r->ToggleEnabled();
        else if (auto* p = dynamic_cast<CToolPrio*>(o))
            p->ToggleEnabled();
        else
            static_cast<CSection*>(o)->ToggleEnabled();
        Canvas disabled;
        ProfileItemPainter::Draw(*o, disabled.dc, {0, 0}, g);
        EXPECT_TRUE(hasColour(disabled.dc, mark, ProfileItemPainter::kDisabledColor)) << o->GetRuntimeClass().name;
    }
}

TEST(ProfileItemPixels, HighlightedIconIsTheChosenOne)
{
    CAutoMacro macro("1", "M");
    macro.SetKind(4); // cell 1
    const ItemGeometry mg = geometryOf(macro);
    Canvas c1;
    ProfileItemPainter::Draw(macro, c1.dc, {0, 0}, mg);
    // Looks at all the cells, so a second highlighted icon fails the test just like a missing one.
    for (int cell = 0; cell < 3; ++cell)
        EXPECT_EQ(hasColour(c1.dc, ProfileItemPainter::MacroKindCell(mg, cell), ProfileItemPainter::kHighlightColor),
                  cell == 1)
            << cell;

    COption zero(1, nullptr);
    zero.SetValue("2"); // the third zero-point icon
    const ItemGeometry zg = geometryOf(zero);
    Canvas c2;
    ProfileItemPainter::Draw(zero, c2.dc, {0, 0}, zg);
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(hasColour(c2.dc, ProfileItemPainter::ZeroPointCell(zg, cell), ProfileItemPainter::kHighlightColor),
                  cell == 2)
            << cell;
}

TEST(ProfileItemPixels, CheckLinesOfOptionSevenFollowNumberAndFlag)
{
    struct Case {
        const char* value;
        bool line1, line2;
    } cases[] = {{"1-1", true, true}, {"10", false, true}, {"05", true, false}, {"00", false, false}};
    for (const Case& c : cases) {
        COption o(7, nullptr);
        o.SetValue(c.value);
        const ItemGeometry g = geometryOf(o);
        Canvas canvas;
        ProfileItemPainter::Draw(o, canvas.dc, {0, 0}, g);
        for (int line = 0; line < 2; ++line) {
            const ItemRect box = ProfileItemPainter::CheckBox(g, line);
            // Searches only the inside of the box, 3 pixels from each edge, so that colour at the
            // rim does not count as a check.
            const ItemRect inside{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
            EXPECT_EQ(hasColour(canvas.dc, inside, ProfileItemPainter::kCheckColor), line == 0 ? c.line1 : c.line2)
                << c.value << " line " << line;
        }
    }
}

TEST(ProfileItemPixels, ErrorMarkAndUnderlineOfARejectedSelection)
{
    CRule rule("LAYR=A", "x");
    rule.SetSelectError(3, 4);
    const ItemGeometry g = geometryOf(rule);
    Canvas canvas;
    ProfileItemPainter::Draw(rule, canvas.dc, {0, 0}, g);
    // Field 0 is present for a rule, so the optional can be dereferenced directly. Its left edge
    // is 75: the mark is expected within x 62 to 73 and the underline between 103 and 117, beneath
    // the last two of six characters.
    const ItemRect f0 = *items::FieldRect(rule, g, 0);
    EXPECT_TRUE(
        hasColour(canvas.dc, {f0.left - 13, f0.top, f0.left - 2, f0.top + 11}, ProfileItemPainter::kErrorColor));
    // The band runs from the fifth character to the end of the text.
    const ItemRect band{f0.left + 4 * 7, f0.bottom, f0.left + 6 * 7, f0.bottom + 2};
    EXPECT_TRUE(hasColour(canvas.dc, band, ProfileItemPainter::kErrorColor));
    // The part under the first four characters must stay free of the error colour. The search ends
    // one pixel short of the band's start.
    EXPECT_FALSE(hasColour(canvas.dc, {f0.left, f0.bottom, f0.left + 4 * 7 - 1, f0.bottom + 2},
                           ProfileItemPainter::kErrorColor));

    // Level 0 with position -1 removes the error; afterwards the entire canvas is searched, so
    // neither mark nor underline may remain.
    rule.SetSelectError(0, -1);
    Canvas clean;
    ProfileItemPainter::Draw(rule, clean.dc, {0, 0}, g);
    EXPECT_FALSE(hasColour(clean.dc, {0, 0, 320, 80}, ProfileItemPainter::kErrorColor));
}

} // namespace
} // namespace mox::postproc
