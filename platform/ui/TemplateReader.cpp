/*
 * Reads and writes resource template bytes as little-endian values, mostly 16-bit units. On the
 * reading side a single position, pos_, moves through a borrowed buffer and stays within its size;
 * wider values, texts and name-or-number fields are built on u16. The reading methods return false
 * when the bytes run out, so callers chain them and stop at the first failure. The writing side
 * appends to a growing vector in the same layout, so written fields can be read back.
 */
#include "platform/ui/TemplateReader.h"

#include "platform/text/Utf16.h"

namespace mox::ui {

bool TemplateReader::u8(std::uint8_t& v)
{
    if (pos_ + 1 > size_)
        return false;
    v = data_[pos_++];
    return true;
}

bool TemplateReader::u16(std::uint16_t& v)
{
    if (pos_ + 2 > size_)
        return false;
    v = std::uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool TemplateReader::u32(std::uint32_t& v)
{
    std::uint16_t lo, hi;
    // The size test comes first so that a short buffer consumes nothing; otherwise a lone low half
    // would be skipped.
    if (pos_ + 4 > size_ || !u16(lo) || !u16(hi))
        return false;
    v = std::uint32_t(lo) | (std::uint32_t(hi) << 16);
    return true;
}

bool TemplateReader::i16(int& v)
{
    std::uint16_t w;
    if (!u16(w))
        return false;
    // Goes through int16_t to extend the sign: 0xFFFF becomes -1, not 65535.
    v = std::int16_t(w);
    return true;
}

bool TemplateReader::text(std::string& s)
{
    std::u16string units;
    for (;;) {
        std::uint16_t c;
        // A missing terminator fails with s untouched, but pos_ has already moved past the units
        // read.
        if (!u16(c))
            return false;
        if (c == 0)
            break;
        units.push_back(char16_t(c));
    }
    s = mox::text::utf16ToUtf8(units);
    return true;
}

bool TemplateReader::nameOrOrdinal(NameOrOrdinal& v)
{
    std::size_t start = pos_;
    std::uint16_t first;
    if (!u16(first))
        return false;
    v = {};
    if (first == 0)
        return true;
    if (first == 0xFFFF) {
        v.isOrdinal = true;
        return u16(v.ordinal);
    }
    // The unit just read is the first character of the text, so the position goes back before the
    // text is read whole.
    pos_ = start;
    return text(v.text);
}

bool TemplateReader::bytes(std::size_t n, std::vector<std::uint8_t>& out)
{
    // Compares with the remaining size, because pos_ + n could wrap for a huge n. The subtraction
    // cannot wrap, as pos_ never exceeds size_.
    if (n > size_ - pos_)
        return false;
    out.assign(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
}

bool TemplateReader::align(std::size_t to)
{
    // Rounds up: at offset 5 with to = 4, (5 + 3) / 4 * 4 gives 8, while offset 8 stays 8. A zero
    // to would divide by zero.
    std::size_t next = (pos_ + to - 1) / to * to;
    // Padding may be missing at the very end of a template.
    pos_ = next > size_ ? size_ : next;
    return true;
}

bool TemplateReader::seek(std::size_t offset)
{
    if (offset > size_)
        return false;
    pos_ = offset;
    return true;
}

void TemplateWriter::u16(std::uint16_t v)
{
    out_.push_back(std::uint8_t(v & 0xFF));
    out_.push_back(std::uint8_t(v >> 8));
}

void TemplateWriter::u32(std::uint32_t v)
{
    u16(std::uint16_t(v & 0xFFFF));
    u16(std::uint16_t(v >> 16));
}

void TemplateWriter::text(const std::string& utf8)
{
    for (char16_t c : mox::text::utf8ToUtf16(utf8))
        u16(c);
    u16(0);
}

void TemplateWriter::nameOrOrdinal(const NameOrOrdinal& v)
{
    if (v.isOrdinal) {
        u16(0xFFFF);
        u16(v.ordinal);
    } else if (v.text.empty()) {
        u16(0);
    } else {
        text(v.text);
    }
}

void TemplateWriter::align(std::size_t to)
{
    while (out_.size() % to)
        out_.push_back(0);
}

} // namespace mox::ui
