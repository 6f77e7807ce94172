#pragma once
// A minimal walk over a compiled .res file for the template tests: finds the
// data of a resource by numeric type and id.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mox::ui::test {

inline std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data of resource (type, id), or empty. Entries: data size, header size,
// type, name (0xFFFF + number or text), then fixed fields; data 4-aligned.
inline std::vector<std::uint8_t> findResource(const std::vector<std::uint8_t>& res, int type, int id)
{
    auto u32 = [&](std::size_t o) {
        return std::uint32_t(res[o]) | std::uint32_t(res[o + 1]) << 8 | std::uint32_t(res[o + 2]) << 16
               | std::uint32_t(res[o + 3]) << 24;
    };
    auto u16 = [&](std::size_t o) { return std::uint16_t(res[o] | res[o + 1] << 8); };
    std::size_t pos = 0;
    while (pos + 16 <= res.size()) {
        std::uint32_t dataSize = u32(pos), headerSize = u32(pos + 4);
        std::size_t p = pos + 8;
        int t = -1, n = -1;
        if (u16(p) == 0xFFFF) { t = u16(p + 2); p += 4; }
        else { while (u16(p)) p += 2; p += 2; }
        if (u16(p) == 0xFFFF) { n = u16(p + 2); }
        std::size_t data = pos + headerSize;
        if (t == type && n == id && data + dataSize <= res.size())
            return {res.begin() + std::ptrdiff_t(data), res.begin() + std::ptrdiff_t(data + dataSize)};
        pos = (data + dataSize + 3) & ~std::size_t(3);
    }
    return {};
}

constexpr int kDialog = 5, kMenu = 4, kAccelerator = 9;

} // namespace mox::ui::test
