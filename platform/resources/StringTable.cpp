/*
 * Reads and writes single strings inside the blocks that a .res container stores them in.
 * stringBlockId picks the block for an id and the low four bits pick the slot, so id 37 is slot 5.
 * Writing one string therefore parses its block, changes one slot and stores the rebuilt block
 * through ResourceFile::setData.
 */
#include "platform/resources/StringTable.h"

#include "platform/resources/ByteIo.h"
#include "platform/text/Utf16.h"

namespace mox::res {

using text::utf16ToUtf8;
using text::utf8ToUtf16;

using namespace detail;

bool parseStringBlock(std::span<const std::uint8_t> data, StringBlock& out, ResourceError* error)
{
    out = StringBlock{};
    std::size_t pos = 0;
    // Data that ends early between strings is accepted and leaves the remaining slots empty; bytes
    // after the last slot are ignored.
    for (std::size_t i = 0; i < out.size() && pos < data.size(); ++i) {
        if (data.size() - pos < 2)
            return failAt(error, pos, "string table: length of string " + std::to_string(i) + " is cut off");
        const std::size_t len = rd16(&data[pos]);
        // The check above ensures 2 bytes for the length, so the subtraction cannot wrap. With 12
        // bytes left a length of 5 fits exactly and 6 fails.
        if (len * 2 > data.size() - pos - 2)
            return failAt(error, pos,
                          "string table: string " + std::to_string(i) + " of " + std::to_string(len)
                              + " characters runs past the end of the block");
        pos += 2;
        out[i].reserve(len);
        for (std::size_t k = 0; k < len; ++k, pos += 2)
            out[i].push_back(static_cast<char16_t>(rd16(&data[pos])));
    }
    return true;
}

std::vector<std::uint8_t> buildStringBlock(const StringBlock& strings)
{
    std::vector<std::uint8_t> out;
    for (const std::u16string& s : strings) {
        // An empty string still writes its zero length, which keeps later strings in their slots.
        // The cast holds only lengths up to 65535; setString checks that for new text.
        put16(out, static_cast<std::uint16_t>(s.size()));
        for (char16_t c : s)
            put16(out, static_cast<std::uint16_t>(c));
    }
    return out;
}

std::optional<std::string> readString(const ResourceFile& file, std::uint32_t id, std::uint16_t language,
                                      ResourceError* error)
{
    if (id > 0xFFFF) {
        fail(error, "string id " + std::to_string(id) + " is above 65535");
        return std::nullopt;
    }
    const auto sid = static_cast<std::uint16_t>(id);
    const ResourceEntry* e = file.find(ResType::String, stringBlockId(sid), language);
    if (!e) {
        fail(error, "string " + std::to_string(id) + " not found");
        return std::nullopt;
    }
    StringBlock block;
    if (!parseStringBlock(e->data, block, error))
        return std::nullopt;
    // An unused slot in an existing block comes back as an empty string, not as nullopt.
    return utf16ToUtf8(block[sid & 15]);
}

std::optional<std::string> readStringAnyLanguage(const ResourceFile& file, std::uint32_t id, ResourceError* error)
{
    const ResourceEntry* e =
        id > 0xFFFF ? nullptr : file.find(ResType::String, stringBlockId(static_cast<std::uint16_t>(id)));
    // When nothing was found, language 0 cannot match either; the call is made for its error
    // message.
    return readString(file, id, e ? e->language : 0, error);
}

bool setString(ResourceFile& file, std::uint32_t id, std::uint16_t language, std::string_view text,
               ResourceError* error)
{
    if (id > 0xFFFF)
        return fail(error, "string id " + std::to_string(id) + " is above 65535");
    const auto sid = static_cast<std::uint16_t>(id);
    std::u16string utf16 = utf8ToUtf16(text);
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    if (utf16.size() > 0xFFFF)
        return fail(error, "string " + std::to_string(id) + " is longer than 65535 characters");
    StringBlock block;
    // Starts from the stored block so that its other 15 strings survive. A damaged block stops the
    // change instead of being overwritten.
    if (const ResourceEntry* e = file.find(ResType::String, stringBlockId(sid), language))
        if (!parseStringBlock(e->data, block, error))
            return false;
    block[sid & 15] = std::move(utf16);
    file.setData(ResType::String, stringBlockId(sid), language, buildStringBlock(block));
    return true;
}

} // namespace mox::res
