#pragma once
// 128-bit identifiers of classes and interfaces, written as
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in the registry and in code.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mox::com {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    constexpr Guid() = default;
    // For identifiers written in code: a malformed literal fails to compile.
    template <std::size_t N>
    explicit consteval Guid(const char (&text)[N]) : Guid(parseOrThrow(std::string_view(text, N - 1)))
    {}

    // The text form in braces, upper-case hex digits as the registry keeps it.
    std::string toString() const;
    // Parses "{8-4-4-4-12}" (hex digits in either case); nullopt when malformed.
    static constexpr std::optional<Guid> parse(std::string_view text);

    constexpr bool isNull() const { return *this == Guid{}; }
    // Every call between modules compares one: the last eight bytes as one
    // number, with no call into the C library for them.
    friend constexpr bool operator==(const Guid& a, const Guid& b)
    {
        return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3
               && std::bit_cast<std::uint64_t>(a.data4) == std::bit_cast<std::uint64_t>(b.data4);
    }
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

private:
    static constexpr Guid parseOrThrow(std::string_view text)
    {
        auto g = parse(text);
        if (!g)
            throw "malformed GUID literal"; // only ever evaluated at compile time
        return *g;
    }
};

constexpr std::optional<Guid> Guid::parse(std::string_view s)
{
    // Positions of the 32 hex digits inside the 38 characters.
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
        return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::array<std::uint8_t, 16> bytes{};
    int n = 0;
    for (std::size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24)
            continue;
        int v = hex(s[i]);
        if (v < 0)
            return std::nullopt;
        bytes[n / 2] = static_cast<std::uint8_t>(bytes[n / 2] * 16 + v);
        ++n;
    }
    Guid g;
    g.data1 =
        (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    return g;
}

} // namespace mox::com
