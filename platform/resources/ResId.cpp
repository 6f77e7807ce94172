/*
 * Builds ids from UTF-8 or UTF-16 text, turns them back into text and compares them. The spelling
 * is kept as given; case is folded only during comparison.
 */
#include "platform/resources/ResId.h"

#include "platform/text/Utf16.h"

namespace mox::res {

using text::utf16ToUtf8;
using text::utf8ToUtf16;

ResId ResId::fromText(std::string_view utf8) { return fromUtf16(utf8ToUtf16(utf8)); }

ResId ResId::fromUtf16(std::u16string text)
{
    ResId id;
    id.isText_ = true;
    id.text_ = std::move(text);
    return id;
}

std::string ResId::text() const { return utf16ToUtf8(text_); }

std::string ResId::toString() const { return isText_ ? text() : "#" + std::to_string(ordinal_); }

bool ResId::operator==(const ResId& other) const
{
    // An ordinal never equals a text, so 6 and the text "6" stay different ids.
    if (isText_ != other.isText_)
        return false;
    if (!isText_)
        return ordinal_ == other.ordinal_;
    if (text_.size() != other.text_.size())
        return false;
    // Folds ASCII letters only; other characters must match exactly.
    auto upper = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (upper(text_[i]) != upper(other.text_[i]))
            return false;
    return true;
}

} // namespace mox::res
