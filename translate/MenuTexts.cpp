/*
 * Splits a menu template into items by byte offset and rebuilds it with translated texts.
 * ParseMenuLayout records where each item and its text lie, Layout caches that result, and
 * TemplateText hands out the text offsets. BuildTemplate looks translations up by the same offsets
 * and copies everything else from the original bytes. Parsing stops at the first item that does
 * not fit; the items before it stay usable.
 */
#include "translate/MenuTexts.h"

#include "platform/resources/ByteIo.h"

namespace mox::translate {

using res::detail::align4;
using res::detail::rd16;

bool ParseMenuLayout(std::span<const std::uint8_t> d, MenuLayout& out)
{
    out = {};
    if (d.size() < 4)
        return false;
    out.extended = rd16(d.data()) != 0;
    // The second header word counts from byte 4. In the extended form the sum is rounded up: an
    // offset of 6 gives 10, then 12.
    out.itemsStart = 4 + std::size_t(rd16(d.data() + 2));
    if (out.extended)
        out.itemsStart = align4(out.itemsStart);
    std::size_t pos = out.itemsStart;
    while (pos < d.size()) {
        MenuItemLayout item;
        item.start = pos;
        std::uint16_t flags = 0;
        if (out.extended) {
            if (pos + 14 > d.size())
                break;
            flags = rd16(d.data() + pos + 12);
            item.popup = flags & 0x01;
            item.text = pos + 14;
        } else {
            if (pos + 2 > d.size())
                break;
            flags = rd16(d.data() + pos);
            item.popup = flags & 0x10;
            // A pop-up in the plain form has no id word, so its text follows the flags directly.
            item.text = pos + (item.popup ? 2 : 4);
        }
        item.endsLevel = flags & 0x80;
        std::u16string text;
        if (item.text > d.size() || !ReadZeroText(d, item.text, text, &item.textEnd))
            break;
        item.ordinalText = !text.empty() && text[0] == 0xFFFF;
        item.end = item.textEnd;
        if (out.extended) {
            item.end = align4(item.textEnd);
            if (item.popup)
                item.end += 4; // the pop-up's help id
            if (item.end > d.size())
                break;
        }
        out.items.push_back(item);
        pos = item.end;
    }
    return true;
}

const MenuLayout& CMenuTexts::Layout() const
{
    // The cache is keyed by address and size alone, so new contents in the same buffer with the
    // same size would go unnoticed here.
    if (parsedFor_ != data_.data() || parsedSize_ != data_.size()) {
        ParseMenuLayout(data_, layout_);
        parsedFor_ = data_.data();
        parsedSize_ = data_.size();
    }
    return layout_;
}

int CMenuTexts::CountTexts(int* second) const
{
    // Dropping the key forces a fresh parse of whatever the buffer now holds.
    parsedFor_ = nullptr;
    if (second)
        *second = 0;
    return int(Layout().items.size());
}

bool CMenuTexts::TemplateText(int i, TextRef& out) const
{
    const auto& items = Layout().items;
    if (i < 0 || i >= int(items.size()))
        return false;
    out = {int(items[std::size_t(i)].text), kMenuText, items[std::size_t(i)].ordinalText};
    return true;
}

bool CMenuTexts::BuildTemplate(std::vector<std::uint8_t>& out) const
{
    const MenuLayout& layout = Layout();
    out.clear();
    const std::span<const std::uint8_t> d(data_);
    auto copy = [&](std::size_t from, std::size_t to) {
        out.insert(out.end(), d.begin() + std::ptrdiff_t(from), d.begin() + std::ptrdiff_t(to));
    };
    // Without items, itemsStart may lie beyond the data, so the header copy below would read past
    // the end.
    if (layout.items.empty()) {
        out = data_;
        return true;
    }
    copy(0, layout.itemsStart);
    std::size_t src = layout.itemsStart;
    for (const MenuItemLayout& item : layout.items) {
        // The key is the text's offset in the original template, not in the output, which shifts
        // once a translation differs in length.
        const CTextEntry* t = item.ordinalText ? nullptr : Translation(int(item.text), false);
        if (!t) {
            if (layout.extended && out.size() != item.start)
                res::detail::padTo4(out);
            copy(item.start, item.end);
        } else {
            copy(item.start, item.text);
            PutWide(out, t->Wide(), true);
            if (layout.extended) {
                res::detail::padTo4(out);
                // If a pop-up's text ends at 30, bytes 32 to 36 are copied; for other items both
                // bounds are equal and nothing is.
                copy(align4(item.textEnd), item.end); // the pop-up's help id
            }
        }
        src = item.end;
    }
    copy(src, d.size()); // a cut-off item stays as it is
    return true;
}

} // namespace mox::translate
