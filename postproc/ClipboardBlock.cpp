/*
 * Packs integers and texts into a byte block and reads them back in the same order. The block
 * carries no field types or count, so the caller must read in the order of writing.
 */
#include "postproc/ClipboardBlock.h"

#include "platform/text/Cp1252.h"

#include <algorithm>

namespace mox::postproc {

void ClipboardBlockWriter::Dword(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ClipboardBlockWriter::Word(std::uint16_t v)
{
    m_bytes.push_back(static_cast<std::uint8_t>(v));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ClipboardBlockWriter::Text(const std::string& utf8)
{
    // Conversion and the zero check come before the first append, so a throw leaves the block
    // unchanged.
    const std::string bytes = text::utf8ToCp1252Strict(utf8);
    if (bytes.find('\0') != std::string::npos)
        throw text::EncodingError("Text mit Nullzeichen kann nicht in die Zwischenablage");
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    m_bytes.push_back(0);
}

std::optional<std::uint32_t> ClipboardBlockReader::Dword()
{
    // The position moves only after a successful check and never passes the end, so this
    // subtraction cannot wrap below zero.
    if (m_block.size() - m_pos < 4)
        return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(m_block[m_pos + i]) << (8 * i);
    m_pos += 4;
    return v;
}

std::optional<std::uint16_t> ClipboardBlockReader::Word()
{
    if (m_block.size() - m_pos < 2)
        return std::nullopt;
    const auto v = static_cast<std::uint16_t>(m_block[m_pos] | (m_block[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::optional<std::string> ClipboardBlockReader::Text()
{
    const auto rest = m_block.subspan(m_pos);
    const auto end = std::find(rest.begin(), rest.end(), 0);
    if (end == rest.end())
        return std::nullopt;
    const auto len = static_cast<std::size_t>(end - rest.begin());
    // The extra one skips the zero byte: "AB" advances by 3. An empty text is a valid result and
    // advances by 1.
    m_pos += len + 1;
    return text::cp1252ToUtf8(rest.first(len));
}

} // namespace mox::postproc
