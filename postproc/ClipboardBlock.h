#pragma once
// Packed clipboard blocks of profile objects: little-endian integers and 8-bit
// Windows-1252 texts ending in a zero byte. The reader never looks past the
// block's size; a block allocated larger than asked keeps its tail unread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mox::postproc {

inline constexpr const char* kRuleFormatName = "QUORIN_MOXIF60_RULE";
inline constexpr const char* kToolPrioFormatName = "QUORIN_MOXIF60_TOOLPRIO";
inline constexpr const char* kAutoMacroFormatName = "QUORIN_MOXIF60_AUTOMACRO";

class ClipboardBlockWriter {
public:
    void Dword(std::uint32_t v);
    void Word(std::uint16_t v);
    // Throws text::EncodingError for a text without a Windows-1252 form or with a zero
    // character, which would end it early.
    void Text(const std::string& utf8);
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

class ClipboardBlockReader {
public:
    explicit ClipboardBlockReader(std::span<const std::uint8_t> block) : m_block(block) {}
    // Each gives nothing once the block is too short (or a text has no end).
    std::optional<std::uint32_t> Dword();
    std::optional<std::uint16_t> Word();
    std::optional<std::string> Text();

private:
    std::span<const std::uint8_t> m_block;
    std::size_t m_pos = 0;
};

} // namespace mox::postproc
