/*
 * Reads dialog templates into DialogTemplate and writes them back, in both binary layouts. Parsing
 * runs strictly forward: the header settles the layout and the item count, then each item is read
 * in that layout from the same reader. A failed read fills the error text and ends the whole
 * parse, so no partly filled template is returned. The writer mirrors the reader field by field,
 * and a change to one side's order, widths or alignment needs the same change in the other.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/ui/WindowStyles.h"

namespace mox::ui {

std::string DialogItem::className() const
{
    if (!windowClass.isOrdinal)
        return windowClass.text;
    switch (windowClass.ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    default:
        // An ordinal outside the predefined range is given in decimal: 0x86 becomes "#134".
        return "#" + std::to_string(windowClass.ordinal);
    }
}

// Returns the first item in template order, so later items sharing an id, as static texts often
// do, are not found this way. The pointer leads into items and is good only until that vector
// changes.
const DialogItem* DialogTemplate::findItem(std::uint32_t id) const
{
    for (const DialogItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

namespace {
// Returns false in each case, so a reader function can report and give up in one return statement.
bool fail(std::string* error, const std::string& what, std::size_t offset)
{
    if (error)
        *error = "dialog template: " + what + " at byte " + std::to_string(offset);
    return false;
}

bool readHeader(TemplateReader& r, DialogTemplate& t, std::uint16_t& count, std::string* error)
{
    std::uint16_t first = 0, second = 0;
    if (!r.u16(first) || !r.u16(second))
        return fail(error, "too short for a header", r.offset());
    // The first four bytes tell the layouts apart. DIALOGEX starts with the words 1 and 0xFFFF; in
    // DIALOG the same bytes are already the style, low word first, so 0x00C0 and 0x80C8 make
    // 0x80C800C0.
    t.extended = first == 1 && second == 0xFFFF;
    if (t.extended) {
        if (!r.u32(t.helpId) || !r.u32(t.exStyle) || !r.u32(t.style))
            return fail(error, "truncated header", r.offset());
    } else {
        t.style = std::uint32_t(first) | (std::uint32_t(second) << 16);
        if (!r.u32(t.exStyle))
            return fail(error, "truncated header", r.offset());
    }
    if (!r.u16(count) || !r.i16(t.x) || !r.i16(t.y) || !r.i16(t.cx) || !r.i16(t.cy))
        return fail(error, "truncated header", r.offset());
    if (!r.nameOrOrdinal(t.menu) || !r.nameOrOrdinal(t.windowClass) || !r.text(t.caption))
        return fail(error, "truncated menu, class or caption", r.offset());
    // The font fields exist only when this style bit is set. Reading them without it would eat the
    // first item's bytes.
    t.hasFont = t.style & DS_SETFONT;
    if (t.hasFont) {
        std::uint16_t points = 0;
        if (!r.u16(points))
            return fail(error, "truncated font", r.offset());
        t.pointSize = points;
        if (t.extended) {
            std::uint16_t weight = 0;
            std::uint8_t italic = 0, charset = 0;
            if (!r.u16(weight) || !r.u8(italic) || !r.u8(charset))
                return fail(error, "truncated font", r.offset());
            t.weight = weight;
            t.italic = italic != 0;
            t.charset = charset;
        }
        if (!r.text(t.fontFace))
            return fail(error, "truncated font name", r.offset());
    }
    return true;
}

bool readItem(TemplateReader& r, bool extended, DialogItem& item, std::string* error)
{
    // Items start on four-byte boundaries, while the strings before them can end on any even byte:
    // after an end at byte 50 the next item begins at 52.
    r.align(4);
    // The two layouts store the style and the extended style in opposite order.
    if (extended) {
        if (!r.u32(item.helpId) || !r.u32(item.exStyle) || !r.u32(item.style))
            return fail(error, "truncated control", r.offset());
    } else if (!r.u32(item.style) || !r.u32(item.exStyle)) {
        return fail(error, "truncated control", r.offset());
    }
    if (!r.i16(item.x) || !r.i16(item.y) || !r.i16(item.cx) || !r.i16(item.cy))
        return fail(error, "truncated control", r.offset());
    if (extended) {
        if (!r.u32(item.id))
            return fail(error, "truncated control id", r.offset());
    } else {
        std::uint16_t id = 0;
        if (!r.u16(id))
            return fail(error, "truncated control id", r.offset());
        // The 16-bit id is widened without its sign: -1 is stored as 65535, which is the value
        // findItem() matches, while shortId() gives -1 again.
        item.id = id;
    }
    if (!r.nameOrOrdinal(item.windowClass) || !r.nameOrOrdinal(item.text))
        return fail(error, "truncated control class or text", r.offset());
    std::uint16_t extra = 0;
    if (!r.u16(extra))
        return fail(error, "missing creation data size", r.offset());
    if (extra && !r.bytes(extra, item.creationData))
        return fail(error, "truncated creation data", r.offset());
    return true;
}
} // namespace

std::optional<DialogTemplate> parseDialogTemplate(const std::uint8_t* data, std::size_t size, std::string* error)
{
    if (!data)
        size = 0;
    TemplateReader r(data, size);
    DialogTemplate t;
    std::uint16_t count = 0;
    if (!readHeader(r, t, count, error))
        return std::nullopt;
    t.items.resize(count);
    for (std::uint16_t i = 0; i < count; ++i)
        if (!readItem(r, t.extended, t.items[i], error))
            return std::nullopt;
    return t;
}

std::vector<std::uint8_t> writeDialogTemplate(const DialogTemplate& t)
{
    TemplateWriter w;
    // hasFont decides over the style bit, so the bit written agrees with whether font fields
    // follow. A reader relies on that to find the first item.
    std::uint32_t style = t.hasFont ? (t.style | DS_SETFONT) : (t.style & ~std::uint32_t(DS_SETFONT));
    if (t.extended) {
        w.u16(1);
        w.u16(0xFFFF);
        w.u32(t.helpId);
        w.u32(t.exStyle);
        w.u32(style);
    } else {
        w.u32(style);
        w.u32(t.exStyle);
    }
    w.u16(std::uint16_t(t.items.size()));
    // Negative coordinates keep their 16-bit pattern: -1 goes out as 0xFFFF and the signed read
    // brings back -1.
    for (int v : {t.x, t.y, t.cx, t.cy})
        w.u16(std::uint16_t(v));
    w.nameOrOrdinal(t.menu);
    w.nameOrOrdinal(t.windowClass);
    w.text(t.caption);
    if (t.hasFont) {
        w.u16(std::uint16_t(t.pointSize));
        if (t.extended) {
            w.u16(std::uint16_t(t.weight));
            w.u8(t.italic ? 1 : 0);
            w.u8(std::uint8_t(t.charset));
        }
        w.text(t.fontFace);
    }
    for (const DialogItem& item : t.items) {
        w.align(4);
        if (t.extended) {
            w.u32(item.helpId);
            w.u32(item.exStyle);
            w.u32(item.style);
        } else {
            w.u32(item.style);
            w.u32(item.exStyle);
        }
        for (int v : {item.x, item.y, item.cx, item.cy})
            w.u16(std::uint16_t(v));
        // DIALOG has room for the low 16 bits of the id only, so 0xFFFFFFFF is written as 0xFFFF;
        // shortId() is -1 for both.
        if (t.extended)
            w.u32(item.id);
        else
            w.u16(std::uint16_t(item.id));
        w.nameOrOrdinal(item.windowClass);
        w.nameOrOrdinal(item.text);
        w.u16(std::uint16_t(item.creationData.size()));
        w.bytes(item.creationData);
    }
    return std::move(w.data());
}

} // namespace mox::ui
