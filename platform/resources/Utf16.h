#pragma once
// Conversions between the program's UTF-8 text and the UTF-16LE text that the
// resource formats store. Malformed input becomes U+FFFD instead of failing,
// so a damaged text never stops a reader.

#include <string>
#include <string_view>

namespace mox::res {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace mox::res
