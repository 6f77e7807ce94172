/*
 * Values are assembled and split with shifts, so results depend neither on the host's byte order
 * nor on pointer alignment; wider helpers build on narrower ones, the put functions append to the
 * vector, and the poke functions overwrite bytes that must already be there.
 */
#pragma once
// Little-endian reads and writes for the resource formats. Readers take a
// pointer the caller has already checked against the end of its data.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mox::res::detail {

inline std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t rd32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t rd64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(rd32(p)) | (static_cast<std::uint64_t>(rd32(p + 4)) << 32);
}

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// The vector must already hold at + 2 bytes, since operator[] neither grows it nor checks the
// index.
inline void poke16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void poke32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    poke16(out, at, static_cast<std::uint16_t>(v));
    poke16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// Alignment counts from base, not from the vector's start: with base 2 and size 7, three zeros
// bring the size to 10.
inline void padTo4(std::vector<std::uint8_t>& out, std::size_t base = 0)
{
    while ((out.size() - base) % 4 != 0)
        out.push_back(0);
}

// Rounds up: 5 gives 8, while 8 stays 8.
inline constexpr std::uint64_t align4(std::uint64_t v) { return (v + 3) & ~std::uint64_t(3); }

} // namespace mox::res::detail
