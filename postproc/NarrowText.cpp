/*
 * Walks a UTF-8 text once, up to its first NUL, noting one byte and one byte offset per character,
 * so that ranges counted in characters can be cut from the original bytes.
 */
#include "postproc/NarrowText.h"

#include "platform/text/Utf8.h"

#include <algorithm>

namespace mox::postproc {

CNarrowText::CNarrowText(std::string_view utf8)
{
    utf8 = utf8.substr(0, std::min(utf8.size(), utf8.find('\0')));
    m_utf8.assign(utf8);
    m_narrow.reserve(utf8.size());
    m_offsets.reserve(utf8.size() + 1);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        m_offsets.push_back(pos);
        const unsigned char c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            m_narrow.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        // Bytes that are no well-formed UTF-8 count one character each.
        const auto decoded = text::decodeUtf8(utf8, pos);
        m_narrow.push_back('\x80');
        pos += decoded ? decoded->length : 1;
    }
    // The end offset closes the last character: "aé" gives 0, 1 and 3, so Utf8(1, 1) takes 3 - 1 =
    // 2 bytes.
    m_offsets.push_back(utf8.size());
}

std::string CNarrowText::Utf8(int start, int length) const
{
    const int n = Length();
    start = std::clamp(start, 0, n);
    const int end = std::clamp(start + std::max(length, 0), start, n);
    // A default-constructed object lacks even the end offset.
    if (m_offsets.empty())
        return {};
    return m_utf8.substr(m_offsets[start], m_offsets[end] - m_offsets[start]);
}

} // namespace mox::postproc
