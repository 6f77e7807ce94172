/*
 * Reads a string-table block as up to 16 length-prefixed UTF-16 strings, and counts, finds and
 * rebuilds its texts from that one walk. A text's key is the offset of its length prefix, so
 * BuildTemplate looks translations up by the same offsets that TemplateText hands out.
 */
#include "translate/StringTexts.h"

#include "platform/resources/ByteIo.h"

namespace mox::translate {

using res::detail::rd16;

std::vector<StringSlot> ParseStringBlock(std::span<const std::uint8_t> d, std::size_t* stop)
{
    std::vector<StringSlot> slots;
    std::size_t pos = 0;
    while (slots.size() < 16 && pos + 2 <= d.size()) {
        StringSlot s;
        s.start = pos;
        s.length = rd16(d.data() + pos);
        // The loop condition assures pos + 2 <= d.size(), so the subtraction cannot wrap. With 10
        // bytes and length 5 at offset 0, 10 > 8 ends the walk with pos still at that prefix.
        if (std::size_t(s.length) * 2 > d.size() - pos - 2)
            break;
        s.end = pos + 2 + std::size_t(s.length) * 2;
        slots.push_back(s);
        pos = s.end;
    }
    if (stop)
        *stop = pos;
    return slots;
}

int CStringTexts::CountTexts(int* second) const
{
    if (second)
        *second = 0;
    int n = 0;
    for (const auto& s : ParseStringBlock(data_, nullptr))
        n += s.length ? 1 : 0;
    return n;
}

bool CStringTexts::TemplateText(int i, TextRef& out) const
{
    int n = 0;
    for (const auto& s : ParseStringBlock(data_, nullptr)) {
        // n advances on non-empty strings only: for lengths 0, 3, 0, 2, i = 1 yields the slot at
        // offset 12.
        if (s.length && n++ == i) {
            out = {int(s.start), kStringText, false};
            return true;
        }
    }
    return false;
}

bool CStringTexts::BuildTemplate(std::vector<std::uint8_t>& out) const
{
    out.clear();
    std::size_t stop = 0;
    for (const auto& s : ParseStringBlock(data_, &stop)) {
        const CTextEntry* t = s.length ? Translation(int(s.start), false) : nullptr;
        if (t) {
            res::detail::put16(out, std::uint16_t(t->Wide().size()));
            PutWide(out, t->Wide(), false);
        } else {
            out.insert(out.end(), data_.begin() + std::ptrdiff_t(s.start), data_.begin() + std::ptrdiff_t(s.end));
        }
    }
    out.insert(out.end(), data_.begin() + std::ptrdiff_t(stop), data_.end()); // a cut-off string stays
    return true;
}

} // namespace mox::translate
