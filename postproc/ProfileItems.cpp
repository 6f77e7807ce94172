/*
 * Works out the height and field rectangles of a profile object's tree item and turns clicks, keys
 * and edited values into changes of the object. Layouts are rebuilt from the text metrics and
 * labels on each call, so measuring, hit testing and editing share the same formulas. For an edit,
 * HitTestField or InplaceEditScrollInto picks a field, InplaceEditSetup gives its rectangle and
 * start value, and InplaceEditChanged checks the new value and stores it. The label cache, filled
 * and marked stale under a mutex, is the only state kept between calls.
 */
#include "postproc/ProfileItems.h"

#include "platform/text/Cp1252.h"
#include "platform/text/UserNumber.h"
#include "platform/ui/VirtualKeys.h"
#include "postproc/AutoMacro.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/Option.h"
#include "postproc/ProfileDocument.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"
#include "postproc/TextNumber.h"
#include "postproc/ToolPrio.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace mox::postproc {
namespace {

std::mutex gLabelsMutex;
ItemLabels gLabels;
// False before the first use and after ReloadItemLabels; the next CurrentItemLabels then fills
// gLabels again.
bool gLabelsLoaded = false;

// The fallback steps in only when LoadString yields no value; a string that is present but empty
// is kept.
std::string loadOr(int id, const std::string& fallback)
{
    return ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(fallback);
}

// Layouts of the kinds, from the label widths and the text height.
struct RuleLayout {
    int labelWidth, fieldHeight, height;
    explicit RuleLayout(const ItemTextMetrics& m)
    {
        const ItemLabels& l = CurrentItemLabels();
        // The wider label sets the column for both lines, so the two fields line up. The extra 15
        // pixels, with the 4 added in field(), hold the warning or error mark.
        labelWidth = std::max(m.TextWidth(l.select), m.TextWidth(l.result)) + 15;
        fieldHeight = std::max(14, m.TextHeight() + 2);
        height = 2 * fieldHeight + 8;
    }
    ItemRect field(int f, int width, int itemHeight) const
    {
        // The fields lie above and below the item's middle with two pixels between them: in an
        // item 38 high with fields of 15 they run from 3 to 18 and from 20 to 35. The height comes
        // from the caller, so they stay centred in a taller item.
        const int top = f == 0 ? itemHeight / 2 - 1 - fieldHeight : itemHeight / 2 + 1;
        return {labelWidth + 4, top, width - 1, top + fieldHeight};
    }
};

struct MacroLayout {
    int labelWidth, lineHeight, secondHeight, digitWidth, textHeight, height;
    explicit MacroLayout(const ItemTextMetrics& m)
    {
        const ItemLabels& l = CurrentItemLabels();
        textHeight = m.TextHeight();
        labelWidth = std::max(m.TextWidth(l.at), m.TextWidth(l.result)) + 15;
        // At least 24, so the 20-pixel kind cells keep two pixels above and below even in a small
        // font. A text height of 13 gives an item height of 24 + 15 + 2 = 41.
        lineHeight = std::max(textHeight + 4, 24);
        secondHeight = textHeight + 2;
        digitWidth = m.TextWidth("00000") + 2;
        height = lineHeight + secondHeight + 2;
    }
    ItemRect field(int f, int width, int itemHeight) const
    {
        if (f == 0) {
            const int top = (lineHeight - textHeight) / 2 - 1;
            return {labelWidth, top, labelWidth + digitWidth, top + textHeight + 2};
        }
        // Counted from the item's bottom edge. With a text height of 13 and an item height of 41
        // the field runs from 41 - 15 + 1 - 4 = 23 to 38, clear of the kind cells, which end at
        // 22.
        const int top = itemHeight - secondHeight + (secondHeight - textHeight) / 2 - 4;
        return {labelWidth, top, width - 1, top + textHeight + 2};
    }
    int stripLeft() const { return labelWidth + digitWidth + 4; }
    int stripTop() const { return (lineHeight - 20) / 2; }
};

struct ToolPrioLayout {
    int w1, w2, d, e, height;
    explicit ToolPrioLayout(const ItemTextMetrics& m)
    {
        const ItemLabels& l = CurrentItemLabels();
        w1 = m.TextWidth(l.tool) + 4;
        w2 = m.TextWidth(l.priority) + 4;
        d = m.TextWidth("000000");
        e = m.TextHeight();
        height = m.TextHeight() + 6;
    }
    ItemRect field(int f) const
    {
        // The second field follows the first field and the second label: with w1 = 30, d = 36 and
        // w2 = 40 the fields start at 32 and 114. ToolPrioSecondLabelX uses the same sum without
        // w2 and has to change along with this one.
        const int left = f == 0 ? w1 + 2 : w1 + d + w2 + 8;
        return {left, 2, left + d, 2 + e};
    }
};

struct SectionLayout {
    int d, e, height;
    // Members are initialised in the order of their declaration, and height is computed from e, so
    // e has to stay declared before it.
    explicit SectionLayout(const ItemTextMetrics& m) : d(m.TextWidth("00000")), e(m.TextHeight()), height(e + 6) {}
    ItemRect field(int itemHeight) const
    {
        const int top = (itemHeight - e) / 2;
        return {2, top, 2 + d, top + e};
    }
};

struct OptionLayout {
    int t, v, height, n;
    // v is computed from t, so t has to stay declared before v.
    OptionLayout(const COption& o, const ItemTextMetrics& m) : t(m.TextHeight()), v(t + 3), n(m.TextWidth("-8888888"))
    {
        // A text height of 13 gives 38 for option 1, 48 for options 7 and 8 and 33 for the others.
        // The minimum of 13 per line keeps room for the 12-pixel check boxes in a small font.
        if (o.Id() == 1)
            height = v + 22;
        else if (o.Id() == 7 || o.Id() == 8)
            height = v + 2 * std::max(t + 2, 13) + 2;
        else
            height = v + t + 4;
    }
    ItemRect field(const COption& o, int width) const
    {
        // The left 18 pixels stay free for the check boxes. The width comes from the sample number
        // in n and does not follow the item's width, as it does for the other options.
        if (o.Id() == 7 || o.Id() == 8)
            return {2 + 16, v, n - 4 + 16, v + t + 2};
        return {2, v, width - 4, v + t + 2};
    }
};

// Options 7 and 8: a flag digit, then the number.
char flagDigit(const std::string& value) { return value.empty() ? '0' : value[0]; }
// Reads what follows the flag digit: "1-1" is flag '1' and number -1. joinFlag puts the two
// together again in the same form.
std::int32_t numberPart(const std::string& value) { return value.empty() ? 0 : LeadingInt(value.substr(1)); }
std::string joinFlag(char flag, std::int32_t number) { return std::string(1, flag) + std::to_string(number); }

// FieldRect and both scroll functions rely on this list; a class added here also needs a layout
// with a rectangle for field 1.
bool twoFieldItem(const CTreeObject& o)
{
    return dynamic_cast<const CRule*>(&o) || dynamic_cast<const CAutoMacro*>(&o) || dynamic_cast<const CToolPrio*>(&o);
}

// Options 1 and 2 are left out because InplaceEditSetup refuses them, and a section without a base
// priority because it has no field rectangle.
bool oneFieldItem(const CTreeObject& o)
{
    if (auto* s = dynamic_cast<const CSection*>(&o))
        return s->HasBasePriority();
    if (auto* opt = dynamic_cast<const COption*>(&o))
        return opt->Id() >= 3 && opt->Id() <= 10;
    return false;
}

std::optional<std::string> encodable(const std::string& text, std::string& error)
{
    try {
        // The conversion is run for its exception alone; its result is dropped and the text is
        // handed on unchanged.
        text::utf8ToCp1252Strict(text);
        return text;
    } catch (const text::EncodingError& e) {
        error = std::string("Der Text kann nicht gespeichert werden: ") + e.what();
        return std::nullopt;
    }
}

// An integer field's value: an integer as it is; a text (what the tree
// hands back when its text held no whole number) only when it is one, so
// that an empty field or "1,2,3" is refused rather than taken as 0 or 123.
std::optional<std::int32_t> integer(const com::Variant& v, std::string& error)
{
    std::int32_t out = 0;
    std::string shown;
    v.toText(shown);
    if (v.deref().vt() == com::VT_BSTR) {
        // A text must parse, hold no comma or point and fit into 32 bits: "12" gives 12, while
        // "1.5" and "3000000000" end at the range message below. The range is tested on the double
        // because casting one that does not fit into the integer is undefined.
        const text::UserNumber n = text::ParseUserNumber(shown);
        if (n.value && shown.find_first_of(",.") == std::string::npos && *n.value >= -2147483648.0
            && *n.value <= 2147483647.0)
            return std::int32_t(*n.value);
        // Without digits (left empty, a sign alone) the reason is a decimal field's.
        if (shown.find_first_of("0123456789") == std::string::npos) {
            error = "Ungültige Zahl [" + shown + "]: " + n.reason;
            return std::nullopt;
        }
    } else if (com::succeeded(v.toLong(out))) {
        return out;
    }
    error = "Ungültige Zahl [" + shown + "]: erlaubt sind ganze Zahlen von -2147483648 bis 2147483647";
    return std::nullopt;
}

} // namespace

const ItemLabels& CurrentItemLabels()
{
    std::lock_guard lock(gLabelsMutex);
    if (!gLabelsLoaded) {
        const ItemLabels defaults;
        gLabels.select = loadOr(IDS_LABEL_SELECT, defaults.select);
        gLabels.result = loadOr(IDS_LABEL_RESULT, defaults.result);
        gLabels.at = loadOr(IDS_LABEL_AT, defaults.at);
        gLabels.tool = loadOr(IDS_LABEL_TOOL, defaults.tool);
        gLabels.priority = loadOr(IDS_LABEL_PRIORITY, defaults.priority);
        // Set last: if loading a string throws, the labels still count as not loaded and the next
        // call tries again.
        gLabelsLoaded = true;
    }
    return gLabels;
}

// Marks the cache as stale without reading anything; the strings are loaded at the next
// CurrentItemLabels.
void ReloadItemLabels()
{
    std::lock_guard lock(gLabelsMutex);
    gLabelsLoaded = false;
}

namespace items {

// Chooses the layout by the same class tests as FieldRect, so a new kind of item has to be added
// in both. A class not listed gets the height of one text line.
int MeasureItem(const CTreeObject& object, const ItemTextMetrics& metrics)
{
    if (dynamic_cast<const CRule*>(&object))
        return RuleLayout(metrics).height;
    if (dynamic_cast<const CAutoMacro*>(&object))
        return MacroLayout(metrics).height;
    if (dynamic_cast<const CToolPrio*>(&object))
        return ToolPrioLayout(metrics).height;
    if (dynamic_cast<const CSection*>(&object))
        return SectionLayout(metrics).height;
    if (auto* o = dynamic_cast<const COption*>(&object))
        return OptionLayout(*o, metrics).height;
    return metrics.TextHeight();
}

std::optional<ItemRect> FieldRect(const CTreeObject& object, const ItemGeometry& g, int field)
{
    // Field 1 is open only to the classes with two fields; other numbers, such as -1, give
    // nothing. A section without a base priority and option 1 pass this test with field 0 but find
    // no layout below.
    if (field != 0 && !(field == 1 && twoFieldItem(object)))
        return std::nullopt;
    if (dynamic_cast<const CRule*>(&object))
        return RuleLayout(g.metrics).field(field, g.width, g.height);
    if (dynamic_cast<const CAutoMacro*>(&object))
        return MacroLayout(g.metrics).field(field, g.width, g.height);
    if (dynamic_cast<const CToolPrio*>(&object))
        return ToolPrioLayout(g.metrics).field(field);
    if (auto* s = dynamic_cast<const CSection*>(&object); s && s->HasBasePriority())
        return SectionLayout(g.metrics).field(g.height);
    // Option 2 gets a rectangle because the painter shows a text there, although it cannot be
    // edited in place; HitTestField and InplaceEditSetup turn it away by its id.
    if (auto* o = dynamic_cast<const COption*>(&object); o && o->Id() >= 2)
        return OptionLayout(*o, g.metrics).field(*o, g.width);
    return std::nullopt;
}

ItemRect MacroKindCell(const ItemTextMetrics& metrics, int cell)
{
    const MacroLayout l(metrics);
    // The cells stand side by side, 32 wide and 20 high. OnLButtonClick repeats these numbers, so
    // both places have to change together.
    const int left = l.stripLeft() + 32 * cell;
    return {left, l.stripTop(), left + 32, l.stripTop() + 20};
}

int ToolPrioSecondLabelX(const ItemTextMetrics& metrics)
{
    const ToolPrioLayout l(metrics);
    return l.w1 + l.d + 8;
}

bool OnLButtonClick(CTreeObject& object, const ItemGeometry& g, int x, int y)
{
    if (auto* macro = dynamic_cast<CAutoMacro*>(&object)) {
        const MacroLayout l(g.metrics);
        if (y < l.stripTop() || y >= l.stripTop() + 20 || x < l.stripLeft() || x >= l.stripLeft() + 3 * 32)
            return false;
        static constexpr std::uint32_t kKinds[] = {8, 4, 2};
        // The test above limits the offset to 0 to 95, so the division gives an index from 0 to 2
        // into kKinds.
        macro->SetKind(kKinds[(x - l.stripLeft()) / 32]);
        return true;
    }
    auto* option = dynamic_cast<COption*>(&object);
    if (!option)
        return false;
    const int t = g.metrics.TextHeight();
    if (option->Id() == 1) {
        if (y <= t + 3 || x >= 113 || x <= 0)
            return false;
        // The steps of 28 pixels follow the width of the painted cells: x = 40 chooses "1", x = 70
        // "2" and x = 100 "3".
        option->SetValue(x > 84 ? "3" : x > 56 ? "2" : x > 28 ? "1" : "0");
        return true;
    }
    if (option->Id() == 7 || option->Id() == 8) {
        if (x >= 12)
            return false;
        const std::string& value = option->Value();
        // Two lines of t + 2 pixels each: a text height of 13 gives 17 to 32 for the first box and
        // 32 to 47 for the second.
        const int line1 = t + 4, line2 = line1 + t + 2, end = line2 + t + 2;
        if (y >= line1 && y < line2) {
            // Switches the number between zero and not zero and keeps the flag digit: "15" becomes
            // "10", and "10" becomes "1-1". The earlier number is not remembered, so a second
            // click does not bring the 5 back.
            option->SetValue(joinFlag(flagDigit(value), numberPart(value) != 0 ? 0 : -1));
            return true;
        }
        if (y >= line2 && y < end) {
            // Bit 0 of the digit is the flag: '0' and '1' swap, so do '2' and '3'.
            const char flag = static_cast<char>(flagDigit(value) ^ 1);
            // The number's text is carried over as it stands, so "05" becomes "15"; an empty value
            // becomes "10".
            option->SetValue(std::string(1, flag) + (value.empty() ? std::string("0") : value.substr(1)));
            return true;
        }
    }
    return false;
}

// Rules, macros and tool priorities toggle only in their first label column, so a double-click on
// a field or on the kind cells returns false and changes nothing.
bool OnLButtonDblClick(CTreeObject& object, const ItemGeometry& g, int x, int y, ItemAction& action)
{
    action = ItemAction::None;
    if (auto* rule = dynamic_cast<CRule*>(&object)) {
        if (x >= RuleLayout(g.metrics).labelWidth)
            return false;
        rule->ToggleEnabled();
        return true;
    }
    if (auto* macro = dynamic_cast<CAutoMacro*>(&object)) {
        if (x >= MacroLayout(g.metrics).labelWidth)
            return false;
        macro->ToggleEnabled();
        return true;
    }
    if (auto* prio = dynamic_cast<CToolPrio*>(&object)) {
        if (x >= ToolPrioLayout(g.metrics).w1)
            return false;
        prio->ToggleEnabled();
        return true;
    }
    if (auto* section = dynamic_cast<CSection*>(&object)) {
        // A section has no such column: the whole item toggles except the base priority field.
        if (section->HasBasePriority() && SectionLayout(g.metrics).field(g.height).Contains(x, y))
            return false;
        section->ToggleEnabled();
        return true;
    }
    if (auto* option = dynamic_cast<COption*>(&object); option && option->Id() == 2) {
        // The wish is only reported through action; the object stays unchanged and nothing is
        // opened here.
        action = ItemAction::MachineOptions;
        return true;
    }
    return false;
}

// Keys are refused by list, so whatever is not listed counts, letters included. OnVKeyDown then
// turns everything but '1', '2' and '3' into "0", and it refuses the space key itself before
// asking here.
bool ChoosesZeroPoint(int key, bool withControlOrAlt)
{
    using namespace ui;
    if (withControlOrAlt || key <= 0)
        return false;
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_PAUSE:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_TAB:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_SNAPSHOT:
    case VK_APPS:
        return false;
    default:
        break;
    }
    // The function keys F1 to F24, the left and right Shift, Strg and Alt
    // (0xA0 to 0xA5) and the two system keys (0x5B, 0x5C).
    return !(key >= VK_F1 && key <= VK_F1 + 23) && !(key >= 0xA0 && key <= 0xA5) && key != 0x5B && key != 0x5C;
}

// withControlOrAlt matters for option 1 alone; the space key toggles rules, macros, tool
// priorities and sections with or without it.
bool OnVKeyDown(CTreeObject& object, int key, bool withControlOrAlt, ItemAction& action)
{
    constexpr int kSpace = 32, kF2 = 113;
    action = ItemAction::None;
    if (auto* rule = dynamic_cast<CRule*>(&object)) {
        if (key != kSpace)
            return false;
        rule->ToggleEnabled();
        return true;
    }
    if (auto* macro = dynamic_cast<CAutoMacro*>(&object)) {
        if (key != kSpace)
            return false;
        macro->ToggleEnabled();
        return true;
    }
    if (auto* prio = dynamic_cast<CToolPrio*>(&object)) {
        if (key != kSpace)
            return false;
        prio->ToggleEnabled();
        return true;
    }
    if (auto* section = dynamic_cast<CSection*>(&object)) {
        if (key != kSpace)
            return false;
        section->ToggleEnabled();
        return true;
    }
    auto* option = dynamic_cast<COption*>(&object);
    if (!option)
        return false;
    if (option->Id() == 1) {
        if (key == kSpace || !ChoosesZeroPoint(key, withControlOrAlt))
            return false;
        option->SetValue(key == '1' ? "1" : key == '2' ? "2" : key == '3' ? "3" : "0");
        return true;
    }
    // Unlike the double-click, this sets action and still returns false, so a caller has to look
    // at action whatever the result.
    if (option->Id() == 2 && key == kF2)
        action = ItemAction::MachineOptions;
    return false;
}

std::optional<FieldHit> HitTestField(const CTreeObject& object, const ItemGeometry& g, int x, int y)
{
    for (int field : {0, 1}) {
        const std::optional<ItemRect> r = FieldRect(object, g, field);
        if (!r || !r->Contains(x, y))
            continue;
        // Needed for option 2, which has a rectangle but no in-place edit; option 1 has no
        // rectangle and does not get this far.
        if (auto* o = dynamic_cast<const COption*>(&object); o && o->Id() < 3)
            return std::nullopt;
        // Editing starts at the error position stored in the object, if there is one; a negative
        // position becomes 0. Fields without such a position start at 0.
        int cursor = 0;
        if (auto* rule = dynamic_cast<const CRule*>(&object))
            cursor = std::max<int>(0, field == 0 ? rule->SelectErrorPos() : rule->ResultErrorPos());
        else if (auto* macro = dynamic_cast<const CAutoMacro*>(&object); macro && field == 1)
            cursor = std::max<int>(0, macro->ErrorPos());
        return FieldHit{field, cursor};
    }
    return std::nullopt;
}

bool InplaceEditSetup(const CTreeObject& object, const ItemGeometry& g, int& field, ItemRect& rect, com::Variant& value)
{
    // A field of -1 asks for the first one. When the setup fails, field comes back as -1, while
    // rect and value keep what the caller put in.
    if (field == -1)
        field = 0;
    if (auto* o = dynamic_cast<const COption*>(&object); o && o->Id() < 3) {
        field = -1;
        return false;
    }
    const std::optional<ItemRect> r = FieldRect(object, g, field);
    if (!r) {
        field = -1;
        return false;
    }
    rect = *r;
    if (auto* rule = dynamic_cast<const CRule*>(&object))
        value = com::Variant(field == 0 ? rule->SelectText() : rule->ResultText());
    else if (auto* macro = dynamic_cast<const CAutoMacro*>(&object))
        value = field == 0 ? com::Variant(int(LeadingInt(macro->Value()))) : com::Variant(macro->ResultText());
    else if (auto* prio = dynamic_cast<const CToolPrio*>(&object))
        value = com::Variant(int(field == 0 ? prio->Tool() : prio->Priority()));
    else if (auto* section = dynamic_cast<const CSection*>(&object))
        value = com::Variant(int(section->BasePriority()));
    else if (auto* option = dynamic_cast<const COption*>(&object)) {
        // Options 3 and 10 are edited as text, 7 and 8 without their flag digit ("15" gives 5),
        // and the others as a decimal number.
        switch (option->Id()) {
        case 3:
        case 10:
            value = com::Variant(option->Value());
            break;
        case 7:
        case 8:
            value = com::Variant(int(numberPart(option->Value())));
            break;
        default:
            value = com::Variant(LeadingDouble(option->Value()));
            break;
        }
    }
    return true;
}

// Moves from field 0 forwards or from field 1 backwards. In the other cases the result is 0 and
// field stays as it was: the item has no further field in that direction.
int InplaceEditScrollField(const CTreeObject& object, int direction, int& field)
{
    if (!twoFieldItem(object))
        return 0;
    if (field == 1 && direction < 0) {
        field = 0;
        return 1;
    }
    if (field == 0 && direction > 0) {
        field = 1;
        return 1;
    }
    return 0;
}

// Moving backwards enters a two-field item at field 1, so its fields are visited in reverse order.
// An item with one field is entered at 0 from both directions, and the rest return 0.
int InplaceEditScrollInto(const CTreeObject& object, int direction, int& field)
{
    if (twoFieldItem(object)) {
        field = direction < 0 ? 1 : 0;
        return 1;
    }
    if (oneFieldItem(object)) {
        field = 0;
        return 1;
    }
    return 0;
}

// Values are checked before they are stored, so a refused number leaves the object as it was, with
// the reason in error. A rule's selection text is the exception: it is stored first and parsed
// afterwards. A field number that the object does not have is turned away without a change.
EditResult InplaceEditChanged(CTreeObject& object, int field, com::Variant& value, IProfileDocument* document,
                              ISelectionParser* parser)
{
    EditResult r;
    std::string textValue;
    // Gives nothing in two cases: the value has no text form, which leaves error as it was, or the
    // text cannot be encoded, which sets the reason.
    auto takeText = [&]() -> std::optional<std::string> {
        if (com::failed(value.toText(textValue)))
            return std::nullopt;
        return encodable(textValue, r.error);
    };
    if (auto* rule = dynamic_cast<CRule*>(&object)) {
        const std::optional<std::string> t = takeText();
        if (!t || field < 0 || field > 1)
            return r;
        if (field == 1) {
            rule->SetResultText(*t);
            r.accepted = true;
            return r;
        }
        // Stored even if the parser then finds an error, so the faulty text stays in the rule
        // together with its error position. Without a parser, level 0 and position -1 are recorded
        // and the edit is accepted.
        rule->SetSelectText(*t);
        short level = 0, position = -1;
        if (parser)
            parser->SelectorPars(*t, level, position);
        r.repaint = rule->SetSelectError(level, position);
        r.accepted = level <= 0;
        return r;
    }
    if (auto* macro = dynamic_cast<CAutoMacro*>(&object)) {
        if (field == 0) {
            const std::optional<std::int32_t> n = integer(value, r.error);
            if (!n)
                return r;
            macro->SetValue(std::to_string(*n));
        } else if (field == 1) {
            const std::optional<std::string> t = takeText();
            if (!t)
                return r;
            macro->SetResultText(*t);
        } else {
            return r;
        }
        r.accepted = true;
        return r;
    }
    if (auto* prio = dynamic_cast<CToolPrio*>(&object)) {
        if (field != 0 && field != 1)
            return r;
        const std::optional<std::int32_t> n = integer(value, r.error);
        if (!n)
            return r;
        field == 0 ? prio->SetTool(*n) : prio->SetPriority(*n);
        r.accepted = true;
        return r;
    }
    if (auto* section = dynamic_cast<CSection*>(&object)) {
        if (!section->HasBasePriority() || field != 0)
            return r;
        const std::optional<std::int32_t> n = integer(value, r.error);
        if (!n)
            return r;
        section->SetBasePriority(*n);
        r.accepted = true;
        return r;
    }
    auto* option = dynamic_cast<COption*>(&object);
    if (!option || field != 0 || option->Id() < 3)
        return r;
    const int id = option->Id();
    if (id == 7 || id == 8) {
        const std::optional<std::int32_t> n = integer(value, r.error);
        if (!n)
            return r;
        // The flag digit comes from the stored value, because the edit field holds the number
        // alone: changing "15" to 7 stores "17".
        option->SetValue(joinFlag(flagDigit(option->Value()), *n));
    } else {
        std::optional<std::string> t = takeText();
        if (!t)
            return r;
        // Options 3 and 10 keep the text as typed; the remaining ones have to be a number and are
        // rewritten by ShortDouble.
        if (id != 3 && id != 10) {
            // Typed text is read as the user means it (decimal comma or
            // point); a number handed over by a caller is taken as it is.
            double d = 0.0;
            if (value.deref().vt() == com::VT_BSTR) {
                const text::UserNumber n = text::ParseUserNumber(*t);
                if (!n.value) {
                    r.error = "Ungültige Zahl [" + *t + "]: " + n.reason;
                    return r;
                }
                d = *n.value;
            } else if (com::failed(value.toDouble(d))) {
                r.error = "Ungültige Zahl [" + *t + "]";
                return r;
            }
            // The scale of the MPR coordinates: 0 puts every coordinate on 0,
            // a negative one mirrors the part.
            if (id == 9 && (!(d > 0.0) || !std::isfinite(d))) {
                // The test is written as !(d > 0.0) because a comparison with NaN is false: d <=
                // 0.0 would let NaN through. Infinity is greater than 0 and is caught by isfinite.
                r.error = "Ungültiger Faktor [" + *t + "]: erlaubt sind Zahlen größer als 0";
                return r;
            }
            t = ShortDouble(d);
        }
        option->SetValue(*t);
        if (document) {
            // Read back from the stored text and not taken from the typed value, so the document
            // works with the number the profile holds. Without a document the option is still
            // changed.
            const double d = LeadingDouble(*t);
            switch (id) {
            case 4:
                document->SetVtxPrecision(EntityKind::kEllipse, d);
                document->ViewUpdate(true);
                break;
            case 5:
                document->SetVtxPrecision(EntityKind::kSpline, d);
                document->ViewUpdate(true);
                break;
            case 6:
                document->SetVtxPrecision(-1, d);
                document->ViewUpdate(true);
                break;
            case 9:
                document->SetWidening(d);
                break;
            default:
                break;
            }
        }
    }
    // Only options get here; the other classes return earlier and leave value as it came in.
    value = com::Variant();
    r.accepted = true;
    return r;
}

} // namespace items
} // namespace mox::postproc
