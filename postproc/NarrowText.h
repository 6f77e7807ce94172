#pragma once
// Rule and formula texts are scanned one character per byte, so that every
// position a message reports counts characters, as the profile editor's
// cursor does. CNarrowText is that single-byte copy of a UTF-8 text: ASCII
// stays, every other character becomes one byte above 127 (the scanners treat
// it as "other"), and the copy ends at the first NUL. The byte offsets of the
// characters lead back to the UTF-8 text, so texts cut out of the copy keep
// their characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mox::postproc {

class CNarrowText {
public:
    CNarrowText() = default;
    explicit CNarrowText(std::string_view utf8);

    // The single-byte copy, NUL-terminated by std::string.
    const std::string& Text() const { return m_narrow; }
    const char* CStr() const { return m_narrow.c_str(); }
    int Length() const { return static_cast<int>(m_narrow.size()); }
    // Characters [start, start + length) of the original UTF-8 text.
    std::string Utf8(int start, int length) const;
    std::string Utf8From(int start) const { return Utf8(start, Length() - start); }
    // The whole original text (up to the first NUL).
    const std::string& Utf8Text() const { return m_utf8; }

private:
    std::string m_utf8;
    std::string m_narrow;
    std::vector<std::size_t> m_offsets; // byte offset of each character, and the end
};

} // namespace mox::postproc
