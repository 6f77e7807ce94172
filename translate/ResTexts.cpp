/*
 * Pulls the texts of one resource out of its raw bytes, pairs them with those of the same resource
 * in a translation library, and writes a translated copy back. Load copies the bytes and counts
 * the texts; AttachLibrary walks module and library side by side to fill table_, which outlives
 * the bytes because Release leaves it and both counts alone. GetTexts and SetTranslation then find
 * entries by module offset, while Write takes finished blocks from BuildBlocks, which leaves the
 * format-specific work to the virtual builders. Reading module text needs a loaded resource;
 * looking up a translation does not.
 */
#include "translate/ResTexts.h"

#include "platform/resources/ByteIo.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Utf16.h"

namespace mox::translate {

using res::detail::rd16;
using res::detail::rd32;

bool ReadZeroText(std::span<const std::uint8_t> data, std::size_t offset, std::u16string& out, std::size_t* end)
{
    out.clear();
    // Asking for two whole bytes keeps an odd last byte from being read as half a unit. On false,
    // out still holds the units collected so far. The bytes 41 00 00 00 at offset 0 give "A" and
    // *end = 4.
    for (std::size_t p = offset; p + 2 <= data.size(); p += 2) {
        const std::uint16_t c = rd16(data.data() + p);
        if (c == 0) {
            if (end)
                *end = p + 2;
            return true;
        }
        out.push_back(char16_t(c));
    }
    return false;
}

void PutWide(std::vector<std::uint8_t>& out, const std::u16string& text, bool terminate)
{
    for (char16_t c : text)
        res::detail::put16(out, std::uint16_t(c));
    if (terminate)
        res::detail::put16(out, 0);
}

bool CResTexts::MatchTemplateText(const CResTexts&, int i, TextRef& out) const { return TemplateText(i, out); }

bool CResTexts::MatchSecondText(const CResTexts&, int i, TextRef& out) const { return SecondText(i, out); }

bool CResTexts::Load(const res::ResourceFile& file, const ResKey& key)
{
    // Earlier data is dropped first, so a failed Load leaves the object unloaded instead of still
    // holding the previous resource.
    Release();
    const res::ResourceEntry* entry = file.find(res::ResId(key.type), key.name, key.language);
    if (!entry)
        return false;
    key_ = key;
    data_ = entry->data;
    // A missing second resource is no failure: hasSecond_ stays false and only the template is
    // handled.
    if (SecondType() != 0) {
        if (const res::ResourceEntry* second = file.find(res::ResId(SecondType()), key.name, key.language)) {
            second_ = second->data;
            hasSecond_ = true;
        }
    }
    loaded_ = true;
    int secondCount = 0;
    // Counted once both blocks are in place. m_ is also the index in table_ where the dialog-init
    // texts begin: with 3 template and 2 dialog-init texts, m_ is 3, n_ is 5, and dialog-init text
    // 1 has entry 4.
    m_ = CountTexts(&secondCount);
    n_ = m_ + secondCount;
    return true;
}

void CResTexts::Release()
{
    data_.clear();
    second_.clear();
    hasSecond_ = false;
    loaded_ = false;
}

void CResTexts::AttachLibrary(const res::ResourceFile& module, const res::ResourceFile& library, const ResKey& key)
{
    if (!Load(module, key) || n_ == 0) {
        Release();
        return;
    }
    table_.assign(std::size_t(n_), CTextEntry{});
    std::unique_ptr<CResTexts> clone = Clone();
    // The result is not needed: if the library lacks the resource, IsLoaded stays false and the
    // entries below get their module keys but no text.
    clone->Load(library, key);
    TextRef mine, theirs;
    for (int i = 0; i < m_ && TemplateText(i, mine); ++i) {
        CTextEntry& entry = table_[std::size_t(i)];
        entry.Clear();
        // The key is the module's offset although the text is read at the library's own offset;
        // translated texts differ in length, so the two offsets drift apart. GetTexts uses one key
        // for both the module's bytes and the entry.
        entry.key = mine.key;
        std::u16string text;
        if (clone->IsLoaded() && clone->MatchTemplateText(*this, i, theirs) && !theirs.ordinal
            && clone->ReadWide(theirs.key, theirs.kind, text))
            entry.AssignWide(std::move(text));
    }
    for (int j = 0; m_ + j < n_ && SecondText(j, mine); ++j) {
        CTextEntry& entry = table_[std::size_t(m_ + j)];
        entry.Clear();
        entry.key = mine.key;
        std::string bytes;
        if (clone->IsLoaded() && clone->MatchSecondText(*this, j, theirs) && clone->ReadAnsi(theirs.key, bytes))
            entry.AssignAnsi(std::move(bytes));
    }
    clone->Release();
    Release();
}

bool CResTexts::ReadWide(int key, int kind, std::u16string& out) const
{
    if (key < 0)
        return false;
    const std::size_t at = std::size_t(key);
    // A string-table text is a 16-bit unit count followed by that many units, without a
    // terminator. A count of 3 at key 10 needs 8 bytes, so the data must reach offset 18; a count
    // of 0 is a valid empty text.
    if (kind == kStringText) {
        if (at + 2 > data_.size())
            return false;
        const std::size_t length = rd16(data_.data() + at);
        if (at + 2 + length * 2 > data_.size())
            return false;
        out = text::utf16FromLittleEndian(std::span(data_).subspan(at + 2, length * 2));
        return true;
    }
    if (at + 2 <= data_.size() && rd16(data_.data() + at) == 0xFFFF)
        return false; // an ordinal, no text
    return ReadZeroText(data_, at, out, nullptr);
}

bool CResTexts::ReadAnsi(int key, std::string& out) const
{
    if (key < 0 || std::size_t(key) + 4 > second_.size())
        return false;
    const std::size_t at = std::size_t(key);
    const std::uint32_t length = rd32(second_.data() + at);
    // The length includes the terminating byte, hence length - 1 below: 1 means an empty text,
    // while 0 is rejected before it could wrap. Comparing with the bytes left avoids a sum that a
    // huge length could overflow, and the check above keeps that difference from going below zero.
    if (length == 0 || length > second_.size() - at - 4)
        return false;
    out.assign(reinterpret_cast<const char*>(second_.data() + at + 4), length - 1);
    return true;
}

bool CResTexts::GetTexts(int key, int kind, std::string& moduleText, std::string& translation) const
{
    if (kind == kInitText) {
        std::string bytes;
        if (!ReadAnsi(key, bytes))
            return false;
        moduleText = ToDisplayText(text::cp1252ToUtf8(bytes));
    } else {
        std::u16string wide;
        if (!ReadWide(key, kind, wide))
            return false;
        moduleText = ToDisplayText(text::utf16ToUtf8(wide));
    }
    const CTextEntry* entry = Entry(key, kind);
    translation = entry ? entry->Display(kind) : std::string();
    return true;
}

const CTextEntry* CResTexts::Entry(int key, int kind) const
{
    // Template and dialog-init keys are offsets into different blocks, so the same number can
    // occur in both; the kind decides which part of table_ is searched. The size check in the loop
    // matters after a Load without AttachLibrary, when the counts are set but table_ is empty.
    const int from = kind == kInitText ? m_ : 0;
    const int to = kind == kInitText ? n_ : m_;
    for (int i = from; i < to && std::size_t(i) < table_.size(); ++i)
        if (table_[std::size_t(i)].key == key)
            return &table_[std::size_t(i)];
    return nullptr;
}

bool CResTexts::SetTranslation(const std::string& edited, int key, int kind, std::string* error)
{
    if (edited.empty())
        return true;
    auto* entry = const_cast<CTextEntry*>(Entry(key, kind));
    if (!entry) {
        if (error)
            *error = "no text at this place";
        return false;
    }
    return entry->AssignEdited(edited, kind, error);
}

const CTextEntry* CResTexts::Translation(int key, bool second) const
{
    // Entry only tells kInitText from the other kinds, so kCaptionText stands for any template
    // text here.
    const CTextEntry* entry = Entry(key, second ? kInitText : kCaptionText);
    return entry && entry->HasText() ? entry : nullptr;
}

bool CResTexts::BuildBlocks(const res::ResourceFile& module, const ResKey& key, std::vector<std::uint8_t>& tmpl,
                            std::vector<std::uint8_t>& second, bool& hasSecond)
{
    tmpl.clear();
    second.clear();
    hasSecond = false;
    // Data already loaded (the texts the right tree shows) stays loaded.
    const bool held = IsLoaded() && key_.type == key.type && key_.name == key.name && key_.language == key.language;
    // Loading a different key replaces whatever was held, and the Release below then leaves
    // nothing loaded.
    if (!held && !Load(module, key))
        return false;
    bool ok = BuildTemplate(tmpl) && !tmpl.empty();
    if (ok && hasSecond_) {
        // One failed block fails the whole build. tmpl may already be filled by then, so the
        // outputs count only when the result is true.
        ok = BuildSecond(second) && !second.empty();
        hasSecond = ok;
    }
    if (!held)
        Release();
    return ok;
}

int CResTexts::Write(const res::ResourceFile& module, const ResKey& key, res::ResourceFile& target)
{
    std::vector<std::uint8_t> tmpl, second;
    bool hasSecond = false;
    // Both blocks are built before the first put, so a failed build leaves target untouched.
    if (!BuildBlocks(module, key, tmpl, second, hasSecond))
        return kWriteMemory;
    // A resource the library lacks gets the module's header fields with the new data.
    auto put = [&](std::uint16_t type, std::vector<std::uint8_t> bytes) {
        const res::ResourceEntry* own = module.find(res::ResId(type), key.name, key.language);
        if (own && !target.find(res::ResId(type), key.name, key.language)) {
            res::ResourceEntry entry = *own;
            entry.data = std::move(bytes);
            target.set(std::move(entry));
        } else {
            target.setData(res::ResId(type), key.name, key.language, std::move(bytes));
        }
    };
    put(key.type, std::move(tmpl));
    if (hasSecond)
        put(SecondType(), std::move(second));
    return kWriteOk;
}

} // namespace mox::translate
