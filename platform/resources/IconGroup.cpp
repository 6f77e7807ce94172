/*
 * Rebuilds a standalone .ico or .cur file from a group resource and the image resources it names.
 * A first pass checks the group and collects each image with its directory values; then the header
 * and directory are written, and the image bytes follow in the same order. Output starts only
 * after every image has been found, so one bad image means no file at all.
 */
#include "platform/resources/IconGroup.h"

namespace mox::res {

namespace {

// No bounds check here: the caller must have made sure that d[at + 1] exists, and d[at + 3] for
// u32.
std::uint16_t u16(const std::vector<std::uint8_t>& d, std::size_t at) { return std::uint16_t(d[at] | d[at + 1] << 8); }
std::uint32_t u32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return std::uint32_t(u16(d, at)) | std::uint32_t(u16(d, at + 2)) << 16;
}
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

std::optional<std::vector<std::uint8_t>> iconFile(const ResourceFile& file, const ResId& name, bool cursor)
{
    const ResourceEntry* group = file.find(cursor ? ResType::GroupCursor : ResType::GroupIcon, name);
    if (!group || group->data.size() < 6)
        return std::nullopt;
    const std::vector<std::uint8_t>& g = group->data;
    const std::uint16_t count = u16(g, 4);
    // The size test covers all later reads of g: one image needs 6 + 14 = 20 bytes, and extra
    // bytes are accepted.
    if (u16(g, 2) != (cursor ? 2 : 1) || count == 0 || g.size() < 6 + std::size_t(count) * 14)
        return std::nullopt;

    struct Image {
        std::uint8_t width, height, colours;
        std::uint16_t planesOrX, bitsOrY;
        std::vector<std::uint8_t> data;
    };
    std::vector<Image> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + i * 14;
        const ResourceEntry* e = file.find(cursor ? ResType::Cursor : ResType::Icon, ResId(u16(g, at + 12)));
        if (!e)
            return std::nullopt;
        Image image{};
        if (cursor) {
            // The hot spot leads the cursor image and goes into the file's directory.
            if (e->data.size() < 4)
                return std::nullopt;
            image.width = std::uint8_t(u16(g, at));
            // A stored height of 64 becomes 32; 512 becomes 256, which the byte cast turns into 0,
            // the directory's way to write 256.
            image.height = std::uint8_t(u16(g, at + 2) / 2);
            image.planesOrX = u16(e->data, 0);
            image.bitsOrY = u16(e->data, 2);
            image.data.assign(e->data.begin() + 4, e->data.end());
        } else {
            image.width = g[at];
            image.height = g[at + 1];
            image.colours = g[at + 2];
            image.planesOrX = u16(g, at + 4);
            image.bitsOrY = u16(g, at + 6);
            image.data = e->data;
        }
        if (image.data.empty() || (!cursor && u32(g, at + 8) != image.data.size()))
            return std::nullopt;
        images.push_back(std::move(image));
    }

    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, cursor ? 2 : 1);
    put16(out, count);
    // A directory entry takes 16 bytes against the group's 14, as a 4-byte offset replaces the
    // 2-byte id. With two images the first starts at 6 + 32 = 38 and the second right behind it.
    std::uint32_t offset = 6 + 16 * std::uint32_t(count);
    for (const Image& image : images) {
        out.push_back(image.width);
        out.push_back(image.height);
        out.push_back(image.colours);
        out.push_back(0);
        put16(out, image.planesOrX);
        put16(out, image.bitsOrY);
        put32(out, std::uint32_t(image.data.size()));
        put32(out, offset);
        offset += std::uint32_t(image.data.size());
    }
    for (const Image& image : images)
        out.insert(out.end(), image.data.begin(), image.data.end());
    return out;
}

} // namespace mox::res
