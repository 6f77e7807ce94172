/*
 * Paints one profile object into a device context, at the origin and with the ItemGeometry handed
 * in. Draw finds the object's class by dynamic_cast, takes the field rectangles from
 * items::FieldRect and draws labels, values and marks through the small helpers, with the disabled
 * mark last so that it lies on top. The cell functions give rectangles relative to the item, and
 * at() shifts them to the origin just before drawing. Nothing is kept between calls; TypeIconStrip
 * paints on an image of its own and takes no part in Draw.
 */
#include "postproc/ProfileItemPainter.h"

#include "platform/ui/DeviceContext.h"
#include "postproc/AutoMacro.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/Option.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"
#include "postproc/TextNumber.h"
#include "postproc/ToolPrio.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace mox::postproc {
namespace {

using ui::DeviceContext;
using ui::Rect;

// A string resource that is not found gives an empty text, so the caption stays blank and the rest
// of the item is still drawn.
std::string text(int id) { return ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(""); }

Rect at(ui::Point o, const ItemRect& r) { return {o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom}; }

// The clip is narrowed between save and restore; without the restore, whatever is drawn later for
// the item would be cut to this field.
void textClipped(DeviceContext& dc, const Rect& r, const std::string& s)
{
    dc.save();
    dc.intersectClipRect(r);
    dc.textOut(r.left, r.top, s);
    dc.restore();
}

void framed(DeviceContext& dc, const Rect& r, const std::string& s)
{
    // The frame lies one pixel outside the field on each side, so the text keeps the whole
    // rectangle; the layouts have to leave that pixel free.
    dc.frameRect({r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, ui::Brush::solid(ProfileItemPainter::kFrameColor));
    textClipped(dc, r, s);
}

// The disabled mark: a red circle with a bar, in a 16 x 16 cell.
void disabledMark(DeviceContext& dc, const Rect& cell)
{
    const ui::ColorRef c = ProfileItemPainter::kDisabledColor;
    dc.frameRect({cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2}, ui::Brush::solid(c));
    // Each row sets two neighbouring pixels, so the bar is a diagonal two pixels wide: row 3
    // covers columns 3 and 4, row 12 columns 12 and 13, all inside the 16-pixel cell.
    for (int i = 3; i < 13; ++i) {
        dc.setPixel(cell.left + i, cell.top + i, c);
        dc.setPixel(cell.left + i + 1, cell.top + i, c);
    }
}

// Warning and error marks: a filled 11 x 11 figure.
void levelMark(DeviceContext& dc, int x, int y, bool error)
{
    const ui::ColorRef c = error ? ProfileItemPainter::kErrorColor : ProfileItemPainter::kWarningColor;
    if (error) {
        dc.fillSolidRect({x + 1, y + 1, x + 10, y + 10}, c);
        return;
    }
    // The warning is a triangle that widens by two pixels every second row: row 0 is one pixel
    // wide at x + 5, row 9 runs from x + 1 up to x + 10.
    for (int row = 0; row < 10; ++row)
        dc.fillSolidRect({x + 5 - row / 2, y + 1 + row, x + 6 + row / 2, y + 2 + row}, c);
}

// A cell of an icon strip: the frame, and the highlighted one filled.
void stripCell(DeviceContext& dc, const Rect& r, bool highlighted)
{
    // The fill comes before the frame because both use the same rectangle; in the other order the
    // highlight would cover the border.
    if (highlighted)
        dc.fillSolidRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, ProfileItemPainter::kHighlightColor);
    dc.frameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, ui::Brush::solid(ProfileItemPainter::kIconColor));
}

void checkBox(DeviceContext& dc, const Rect& r, bool checked)
{
    // The white ground comes first, so an unchecked box is white whatever lies behind the item. In
    // a 12 x 12 box the check is a 6 x 6 square in the middle.
    dc.fillSolidRect(r, ui::rgb(255, 255, 255));
    dc.frameRect(r, ui::Brush::solid(ProfileItemPainter::kCheckColor));
    if (checked)
        dc.fillSolidRect({r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, ProfileItemPainter::kCheckColor);
}

// Centres a 16-pixel mark in the item: a height of 38 gives 11. In an item lower than 16 pixels
// the mark starts at the top edge instead of above it.
int markTop(const ItemGeometry& g) { return std::max(0, g.height / 2 - 8); }

} // namespace

QImage ProfileItemPainter::TypeIconStrip()
{
    constexpr int kTypes = 18, w = kTypeIconWidth, h = kTypeIconGrid;
    QImage strip(2 * w, kTypes * h, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    auto colour = [](ui::ColorRef c) { return QColor(ui::redOf(c), ui::greenOf(c), ui::blueOf(c)); };
    // Starts at 1, so row 0 keeps the white ground. Rows are still placed by type number, which
    // puts type 8 at y = 168.
    for (int type = 1; type < kTypes; ++type) {
        const int top = type * h;
        const bool section = type <= 7;
        const QColor c = colour(section ? kSectionIconColor : kOptionIconColor);
        for (int column = 0; column < 2; ++column) {
            const QColor fill = column == 0 ? c : QColor(Qt::black);
            const int left = column * w;
            if (section) {
                p.fillRect(left + 2, top + 4, 7, 3, fill); // the folder's tab
                p.fillRect(left + 2, top + 6, 16, 11, fill);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawEllipse(left + 5, top + 5, 10, 10);
            }
        }
    }
    return strip;
}

ItemRect ProfileItemPainter::DisabledMark(const CTreeObject& object, const ItemGeometry& g)
{
    int x = 3;
    if (auto* s = dynamic_cast<const CSection*>(&object)) {
        const std::string caption = text(CSection::CaptionId(s->Id()));
        // Has to follow the caption's place in Draw: the base priority field starts at 2, is as
        // wide as five zeros and is followed by a gap of 5. With 30 pixels for the zeros and 50
        // for the caption, the caption starts at 37 and the mark at 89.
        const int captionX = s->HasBasePriority() ? 2 + g.metrics.TextWidth("00000") + 5 : 2;
        x = captionX + g.metrics.TextWidth(caption) + 2;
    }
    return {x, markTop(g), x + 16, markTop(g) + 16};
}

ItemRect ProfileItemPainter::MacroKindCell(const ItemGeometry& g, int cell)
{
    return items::MacroKindCell(g.metrics, cell);
}

ItemRect ProfileItemPainter::ZeroPointCell(const ItemGeometry& g, int cell)
{
    // The same top as the value line in OptionLayout, whose height for option 1 leaves two pixels
    // below these 20-pixel cells.
    const int top = g.metrics.TextHeight() + 3;
    return {28 * cell, top, 28 * cell + 28, top + 20};
}

ItemRect ProfileItemPainter::CheckBox(const ItemGeometry& g, int line)
{
    const int t = g.metrics.TextHeight();
    // A text height of 13 puts the boxes at 16 and 31, level with the number field and with the
    // text line drawn below it.
    const int top = t + 3 + line * (t + 2);
    return {0, top, 12, top + 12};
}

void ProfileItemPainter::Draw(const CTreeObject& object, DeviceContext& dc, ui::Point o, const ItemGeometry& g)
{
    dc.setBkMode(ui::TRANSPARENT);
    const ItemLabels& labels = CurrentItemLabels();
    // An object without the asked field gets a default rectangle. Option 1 is such a case; it
    // draws its own cells and does not use the value rectangle.
    auto field = [&](int f) { return at(o, items::FieldRect(object, g, f).value_or(ItemRect{})); };
    bool disabled = false;

    if (auto* rule = dynamic_cast<const CRule*>(&object)) {
        const Rect f0 = field(0), f1 = field(1);
        dc.textOut(o.x + 1, f0.top, labels.select);
        dc.textOut(o.x + 1, f1.top, labels.result);
        textClipped(dc, f0, rule->SelectText());
        textClipped(dc, f1, rule->ResultText());
        if (rule->Flags() & 0xF0) {
            // The mark fits into the space that RuleLayout adds between label and field. Any of
            // bits 4 to 7 brings it up, and kSelectError chooses the square over the triangle.
            levelMark(dc, f0.left - 13, f0.top, (rule->Flags() & CRule::kSelectError) != 0);
            if (rule->SelectErrorPos() >= 0) {
                const std::string& s = rule->SelectText();
                // A position past the end of the text counts as its end. The band is then still
                // four pixels wide, so the error stays visible; it fills the two-pixel gap that
                // RuleLayout leaves between the fields.
                const std::size_t pos = std::min<std::size_t>(std::size_t(rule->SelectErrorPos()), s.size());
                const int from = f0.left + g.metrics.TextWidth(s.substr(0, pos));
                const int to = f0.left + g.metrics.TextWidth(s);
                // The error band: a checked pattern two pixels high under the field.
                for (int x = from; x < std::max(to, from + 4); ++x)
                    dc.setPixel(x, f0.bottom + ((x - from) & 1), kErrorColor);
            }
        }
        disabled = !rule->IsEnabled();
    } else if (auto* macro = dynamic_cast<const CAutoMacro*>(&object)) {
        const Rect f0 = field(0), f1 = field(1);
        dc.textOut(o.x + 1, f0.top, labels.at);
        dc.textOut(o.x + 1, f1.top, labels.result);
        framed(dc, f0, macro->Value());
        for (int cell = 0; cell < 3; ++cell)
            stripCell(dc, at(o, MacroKindCell(g, cell)), macro->GetKind() == cell);
        textClipped(dc, f1, macro->ResultText());
        disabled = !macro->IsEnabled();
    } else if (auto* prio = dynamic_cast<const CToolPrio*>(&object)) {
        framed(dc, field(0), std::to_string(prio->Tool()));
        framed(dc, field(1), std::to_string(prio->Priority()));
        dc.textOut(o.x, o.y + 2, labels.tool);
        dc.textOut(o.x + items::ToolPrioSecondLabelX(g.metrics), o.y + 2, labels.priority);
        disabled = !prio->IsEnabled();
    } else if (auto* section = dynamic_cast<const CSection*>(&object)) {
        const std::string caption = text(CSection::CaptionId(section->Id()));
        const int top = o.y + (g.height - g.metrics.TextHeight()) / 2;
        if (section->HasBasePriority()) {
            const Rect f = field(0);
            framed(dc, f, std::to_string(section->BasePriority()));
            dc.textOut(f.right + 5, top, caption);
        } else {
            dc.textOut(o.x + 2, top, caption);
        }
        disabled = !section->IsEnabled();
    } else if (auto* option = dynamic_cast<const COption*>(&object)) {
        dc.textOut(o.x, o.y, text(option->GetCaptionId()));
        const Rect value = field(0);
        switch (option->Id()) {
        case 1: {
            // Compared with cells 0 to 3, so a number outside that range highlights no cell.
            const int chosen = LeadingInt(option->Value());
            for (int cell = 0; cell < 4; ++cell) {
                const Rect r = at(o, ZeroPointCell(g, cell));
                stripCell(dc, r, cell == chosen);
                // The corner the zero point lies in: lower left, lower right, upper left, upper right.
                const int cx = (cell % 2 == 0) ? r.left + 5 : r.right - 9;
                const int cy = (cell < 2) ? r.bottom - 9 : r.top + 5;
                dc.fillSolidRect({cx, cy, cx + 4, cy + 4}, kIconColor);
            }
            break;
        }
        case 2: {
            std::string mat;
            // Without a positive result the value line stays empty and only the caption shows.
            if (COption::GetHeaderValue(option->Value(), "MAT", mat) > 0)
                textClipped(dc, value, mat);
            break;
        }
        case 7:
        case 8: {
            const std::string& v = option->Value();
            // The value is a flag digit followed by the number: "15" checks both boxes and shows
            // 5, while "20" checks neither, because bit 0 of '2' is clear. An empty value reads as
            // 0 with the flag off.
            const std::int32_t number = v.empty() ? 0 : LeadingInt(v.substr(1));
            const bool flag = !v.empty() && ((v[0] - '0') & 1);
            checkBox(dc, at(o, CheckBox(g, 0)), number != 0);
            textClipped(dc, value, std::to_string(number));
            dc.textOut(value.right + 2, value.top, text(IDS_OPTION_APPEND));
            checkBox(dc, at(o, CheckBox(g, 1)), flag);
            dc.textOut(value.left, value.top + g.metrics.TextHeight() + 2, text(IDS_OPTION_NODOUBLES));
            break;
        }
        default:
            textClipped(dc, value, option->Value());
            break;
        }
    }
    if (disabled)
        disabledMark(dc, at(o, DisabledMark(object, g)));
}

} // namespace mox::postproc
