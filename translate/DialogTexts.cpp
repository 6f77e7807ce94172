/*
 * Splits a dialog template and its optional dialog-init block into byte positions, and builds
 * translated copies from them. A text's offset in the untranslated data is also the key of its
 * translation, so lookups and builders must use the same offsets. The methods of CDialogTexts call
 * Parse first, which reads the data again only when it seems to have changed; CountTexts forces
 * this and belongs after new data is loaded. The builders replace only the texts, with the lengths
 * and padding that depend on them, and copy everything else byte for byte.
 */
#include "translate/DialogTexts.h"

#include "platform/resources/ByteIo.h"

#include <algorithm>

namespace mox::translate {

using res::detail::align4;
using res::detail::rd16;
using res::detail::rd32;

namespace {

// With this style bit a font follows the caption in the header.
constexpr std::uint32_t kDsSetFont = 0x40;

// Steps over a field that is 0xFFFF and an ordinal or a zero-terminated
// UTF-16 text; false when it does not lie within the data.
bool skipNameOrOrdinal(std::span<const std::uint8_t> d, std::size_t& pos, bool* ordinal = nullptr,
                       std::uint16_t* number = nullptr, std::u16string* text = nullptr)
{
    // Either form takes at least two bytes, since even an empty text has its zero. The position
    // moves only on success.
    if (pos + 2 > d.size())
        return false;
    if (rd16(d.data() + pos) == 0xFFFF) {
        if (pos + 4 > d.size())
            return false;
        if (ordinal)
            *ordinal = true;
        if (number)
            *number = rd16(d.data() + pos + 2);
        pos += 4;
        return true;
    }
    if (ordinal)
        *ordinal = false;
    std::u16string s;
    std::size_t end = 0;
    if (!ReadZeroText(d, pos, s, &end))
        return false;
    if (text)
        *text = std::move(s);
    pos = end;
    return true;
}

// Only A to Z are folded, so "BUTTON" equals "Button", while other letters must match exactly.
bool sameClassName(const std::u16string& a, const std::u16string& b)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The title is left out on purpose: it is what differs between two languages. A class given by
// number never equals one given by name.
bool sameControl(const DialogItemLayout& a, const DialogItemLayout& b)
{
    if (a.id != b.id || a.classIsOrdinal != b.classIsOrdinal)
        return false;
    return a.classIsOrdinal ? a.classOrdinal == b.classOrdinal : sameClassName(a.className, b.className);
}

// Decides which init records hold a text to translate; the data of other records is carried over
// unread.
bool isStringMessage(std::uint16_t message)
{
    // 0x0401 and 0x1234 are the old spellings of a list-box string, 0x0403
    // the old combo-box one.
    return message == 0x0143 || message == 0x0180 || message == 0x0401 || message == 0x0403 || message == 0x1234;
}

// Appends the padding between `src` (end of what was copied) and `next` (the
// next aligned start): the module's own bytes while the output has not moved,
// else zeros up to a multiple of 4.
void padLike(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> d, std::size_t src, std::size_t next)
{
    // Equal sizes mean equal alignment, so the original gap fits. Once a caption has grown by one
    // character, the output is two bytes ahead and each gap has to be worked out anew.
    if (out.size() == src)
        out.insert(out.end(), d.begin() + std::ptrdiff_t(src), d.begin() + std::ptrdiff_t(next));
    res::detail::padTo4(out);
}

} // namespace

// True means that the header was read. A damaged item only ends the list, so out.items may hold
// fewer entries than out.count says; BuildTemplate relies on that difference.
bool ParseDialogLayout(std::span<const std::uint8_t> d, DialogLayout& out)
{
    out = {};
    if (d.size() < 4)
        return false;
    // An extended template has 0xFFFF in its second word. Its header puts other fields before the
    // style, so style, count and first text lie at 12, 16 and 26 instead of 0, 8 and 18.
    out.extended = rd16(d.data() + 2) == 0xFFFF;
    const std::size_t countAt = out.extended ? 16 : 8;
    const std::size_t styleAt = out.extended ? 12 : 0;
    std::size_t pos = out.extended ? 26 : 18;
    if (pos > d.size())
        return false;
    out.count = rd16(d.data() + countAt);
    const std::uint32_t style = rd32(d.data() + styleAt);
    if (!skipNameOrOrdinal(d, pos) || !skipNameOrOrdinal(d, pos)) // menu, class
        return false;
    out.caption = pos;
    std::u16string caption;
    if (!ReadZeroText(d, pos, caption, &pos))
        return false;
    out.captionEnd = pos;
    if (style & kDsSetFont) {
        // The extended form stores weight, italic and character set besides the point size, which
        // makes 6 bytes; the old form stores the size alone.
        pos += out.extended ? 6 : 2;
        std::u16string face;
        if (pos > d.size() || !ReadZeroText(d, pos, face, &pos))
            return false;
    }
    out.headerEnd = pos;
    out.headerComplete = true;
    for (int i = 0; i < out.count; ++i) {
        DialogItemLayout item;
        // Items start at multiples of 4: after a header that ends at 50, the first one starts at
        // 52.
        item.start = align4(pos);
        const std::size_t idAt = item.start + (out.extended ? 20 : 16);
        std::size_t p = item.start + (out.extended ? 24 : 18);
        // This also covers the id read below, which lies wholly before p.
        if (p > d.size())
            break;
        item.id = rd16(d.data() + idAt);
        if (!skipNameOrOrdinal(d, p, &item.classIsOrdinal, &item.classOrdinal, &item.className))
            break;
        // The predefined classes 0x80 to 0x85 map to consecutive text kinds, so 0x82 gives
        // kButtonText + 2. The order of the kinds must follow that of the classes; a class given
        // by name keeps the default kind.
        if (item.classIsOrdinal && item.classOrdinal >= 0x80 && item.classOrdinal <= 0x85)
            item.kind = kButtonText + (item.classOrdinal - 0x80);
        item.title = p;
        if (!skipNameOrOrdinal(d, p, &item.titleIsOrdinal))
            break;
        item.titleEnd = p;
        if (p + 2 > d.size())
            break;
        // The size word of the creation data counts itself only in the old format. A value of 4
        // thus takes 6 bytes in an extended item and 4 in an old one, where at least the word
        // itself is stepped over.
        const std::uint16_t extra = rd16(d.data() + p);
        if (extra == 0)
            p += 2;
        else
            p += out.extended ? 2 + std::size_t(extra) : std::max<std::size_t>(extra, 2);
        if (p > d.size())
            break;
        item.end = p;
        out.items.push_back(item);
        pos = p;
    }
    return true;
}

// A record is a control id, a message, a 32-bit length and the data. The walk ends at a zero id or
// at the first record that does not fit, and stop tells where, so that BuildSecond can copy the
// rest.
std::vector<DialogInitRecord> ParseDialogInit(std::span<const std::uint8_t> d, std::size_t* stop)
{
    std::vector<DialogInitRecord> records;
    std::size_t pos = 0;
    for (;;) {
        if (pos + 2 > d.size() || rd16(d.data() + pos) == 0 || pos + 8 > d.size())
            break;
        DialogInitRecord r;
        r.start = pos;
        r.control = rd16(d.data() + pos);
        r.message = rd16(d.data() + pos + 2);
        const std::uint32_t length = rd32(d.data() + pos + 4);
        // Compared with what is left, not added to the position, so a huge length cannot overflow.
        // The check above ensures that the 8 header bytes are there, so the subtraction cannot
        // wrap.
        if (length > d.size() - pos - 8)
            break;
        r.end = pos + 8 + length;
        r.isString = isStringMessage(r.message);
        // A string must end in its zero; one that does not ends the walk.
        if (r.isString && (length == 0 || d[r.end - 1] != 0))
            break;
        records.push_back(r);
        pos = r.end;
    }
    if (stop)
        *stop = pos;
    return records;
}

void CDialogTexts::Parse() const
{
    // Compares the address and the sizes, not the contents. New data of the same size in the same
    // buffer looks unchanged, which is why CountTexts clears parsedFor_.
    if (parsedFor_ == data_.data() && parsedSize_ == data_.size() && parsedSecond_ == second_.size())
        return;
    ParseDialogLayout(data_, layout_);
    records_ = hasSecond_ ? ParseDialogInit(second_, &initStop_) : std::vector<DialogInitRecord>{};
    if (!hasSecond_)
        initStop_ = 0;
    parsedFor_ = data_.data();
    parsedSize_ = data_.size();
    parsedSecond_ = second_.size();
}

int CDialogTexts::CountTexts(int* second) const
{
    parsedFor_ = nullptr; // new data
    Parse();
    int strings = 0;
    for (const auto& r : records_)
        strings += r.isString ? 1 : 0;
    if (second)
        *second = strings;
    // The caption counts as one text, so a dialog with two controls gives 3. An unreadable header
    // gives 0.
    return layout_.headerComplete ? 1 + int(layout_.items.size()) : 0;
}

// Index 0 is the caption and index i the title of item i - 1. The offset put into the result is
// the key that BuildTemplate looks up.
bool CDialogTexts::TemplateText(int i, TextRef& out) const
{
    Parse();
    if (!layout_.headerComplete || i < 0 || i > int(layout_.items.size()))
        return false;
    if (i == 0) {
        // A caption that starts like an ordinal has no text to show.
        const bool ordinal = layout_.caption + 2 <= data_.size() && rd16(data_.data() + layout_.caption) == 0xFFFF;
        out = {int(layout_.caption), kCaptionText, ordinal};
        return true;
    }
    const DialogItemLayout& item = layout_.items[std::size_t(i - 1)];
    out = {int(item.title), item.kind, item.titleIsOrdinal};
    return true;
}

// The index counts string records only: with a string, a binary record and a string, index 1 is
// the third record. The key is the offset of the length field, start + 4, the same as in
// BuildSecond.
bool CDialogTexts::SecondText(int i, TextRef& out) const
{
    Parse();
    int j = 0;
    for (const auto& r : records_) {
        if (!r.isString)
            continue;
        if (j++ == i) {
            out = {int(r.start + 4), kInitText, false};
            return true;
        }
    }
    return false;
}

// Finds the control in this dialog that matches text i of the other module. It remembers the last
// match, so a pass should go through the indexes in rising order; index 0 or 1 starts a new pass.
bool CDialogTexts::MatchTemplateText(const CResTexts& module, int i, TextRef& out) const
{
    Parse();
    if (i <= 1)
        lastMatched_ = -1;
    const auto* other = dynamic_cast<const CDialogTexts*>(&module);
    if (!other || i == 0)
        return i == 0 && TemplateText(0, out);
    other->Parse();
    if (i > int(other->layout_.items.size()))
        return false;
    const DialogItemLayout& wanted = other->layout_.items[std::size_t(i - 1)];
    const auto& items = layout_.items;
    int found = -1;
    // The control after the last match is tried first. Several labels with the same id and class
    // are so paired in order, where a search from the start would find the first of them each
    // time.
    const std::size_t next = std::size_t(lastMatched_ + 1);
    if (next < items.size() && sameControl(items[next], wanted))
        found = int(next);
    for (std::size_t k = 0; found < 0 && k < items.size(); ++k)
        if (sameControl(items[k], wanted))
            found = int(k);
    if (found < 0)
        return false;
    lastMatched_ = found;
    // One more than the item's index, because text 0 is the caption.
    return TemplateText(found + 1, out);
}

std::u16string CDialogTexts::Caption() const
{
    Parse();
    std::u16string caption;
    if (layout_.headerComplete)
        ReadZeroText(data_, layout_.caption, caption, nullptr);
    return caption;
}

bool CDialogTexts::BuildTemplate(std::vector<std::uint8_t>& out) const
{
    Parse();
    out.clear();
    const std::span<const std::uint8_t> d(data_);
    if (!layout_.headerComplete) {
        out = data_; // nothing to translate in it: copied as it is
        return true;
    }
    auto copy = [&](std::size_t from, std::size_t to) {
        out.insert(out.end(), d.begin() + std::ptrdiff_t(from), d.begin() + std::ptrdiff_t(to));
    };
    // An untranslated text is copied together with its zero, as the end position lies behind it;
    // PutWide is told to write one for a translation.
    auto writeText = [&](std::size_t key, std::size_t from, std::size_t to) {
        if (const CTextEntry* t = Translation(int(key), false))
            PutWide(out, t->Wide(), true);
        else
            copy(from, to);
    };
    copy(0, layout_.caption);
    writeText(layout_.caption, layout_.caption, layout_.captionEnd);
    copy(layout_.captionEnd, layout_.headerEnd);
    std::size_t src = layout_.headerEnd;
    for (const DialogItemLayout& item : layout_.items) {
        padLike(out, d, src, item.start);
        // A title given as a number refers to a resource and has no text, so no translation is
        // looked up for it.
        const CTextEntry* t = item.titleIsOrdinal ? nullptr : Translation(int(item.title), false);
        if (t) {
            copy(item.start, item.title);
            PutWide(out, t->Wide(), true);
            copy(item.titleEnd, item.end);
        } else {
            copy(item.start, item.end);
        }
        src = item.end;
    }
    // What follows the last item that was read (a damaged or cut-off item)
    // stays as it is.
    if (src < d.size()) {
        // Plain zeros after a complete set of items are just padding and are made anew if the size
        // has changed. Any other rest, such as an item that could not be read, is copied as it
        // stands.
        const bool onlyPadding =
            layout_.items.size() == layout_.count
            && std::all_of(d.begin() + std::ptrdiff_t(src), d.end(), [](auto b) { return b == 0; });
        if (onlyPadding && out.size() != src)
            res::detail::padTo4(out);
        else
            copy(src, d.size());
    }
    return true;
}

// Returns false when the dialog has no init block, as opposed to an empty one, for which a lone
// terminator is written.
bool CDialogTexts::BuildSecond(std::vector<std::uint8_t>& out) const
{
    Parse();
    out.clear();
    if (!hasSecond_)
        return false;
    const std::span<const std::uint8_t> d(second_);
    for (const DialogInitRecord& r : records_) {
        if (!r.isString) {
            out.insert(out.end(), d.begin() + std::ptrdiff_t(r.start), d.begin() + std::ptrdiff_t(r.end));
            continue;
        }
        res::detail::put16(out, r.control);
        res::detail::put16(out, r.message);
        const std::size_t key = r.start + 4;
        std::string bytes;
        // The 9 are the 8 header bytes and the closing zero, which is added again below. "abc" is
        // stored with length 4, so the record spans 12 bytes and 3 remain.
        if (const CTextEntry* t = Translation(int(key), true))
            bytes = t->Ansi();
        else
            bytes.assign(reinterpret_cast<const char*>(d.data() + r.start + 8), r.end - r.start - 9);
        // The stored length counts the bytes of the stored text and its zero.
        res::detail::put32(out, std::uint32_t(bytes.size() + 1));
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.push_back(0);
    }
    if (initStop_ < d.size())
        out.insert(out.end(), d.begin() + std::ptrdiff_t(initStop_), d.end());
    else
        res::detail::put16(out, 0); // a block cut off after its last record still ends
    return true;
}

} // namespace mox::translate
