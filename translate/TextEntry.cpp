/*
 * Holds one translation in the form its resource stores and converts it to and from the escaped
 * text that the user edits. At most one of the two stored forms is filled, because each assignment
 * clears both first. The text kind given to AssignEdited picks the form, and Display has to get a
 * matching kind to read it back.
 */
#include "translate/TextEntry.h"

#include "platform/text/Cp1252.h"
#include "platform/text/EncodingError.h"
#include "platform/text/Utf16.h"

#include <cstdint>

namespace mox::translate {

std::string ToDisplayText(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string FromDisplayText(const std::string& display)
{
    std::string out;
    out.reserve(display.size());
    for (std::size_t i = 0; i < display.size(); ++i) {
        // The bound on i + 1 keeps a backslash at the very end as it is.
        if (display[i] == '\\' && i + 1 < display.size() && (display[i + 1] == 'n' || display[i + 1] == 't')) {
            out += display[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            out += display[i];
        }
    }
    return out;
}

void CTextEntry::Clear()
{
    has_ = false;
    wide_.clear();
    ansi_.clear();
}

void CTextEntry::AssignWide(std::u16string text)
{
    Clear();
    wide_ = std::move(text);
    has_ = true;
}

void CTextEntry::AssignAnsi(std::string bytes)
{
    Clear();
    ansi_ = std::move(bytes);
    has_ = true;
}

bool CTextEntry::AssignEdited(const std::string& display, int kind, std::string* error)
{
    const std::string text = FromDisplayText(display);
    if (kind == kInitText) {
        std::string bytes;
        try {
            // Converted into a local first, so a failure returns before the entry has been
            // touched.
            bytes = text::utf8ToCp1252Strict(text);
        } catch (const text::EncodingError& e) {
            if (error)
                *error = e.what();
            return false;
        }
        AssignAnsi(std::move(bytes));
        return true;
    }
    // A character outside the basic plane takes two units and counts twice against the limit
    // below; exactly 65535 units still pass.
    std::u16string wide = text::utf8ToUtf16(text);
    // String-table strings carry a 16-bit length in UTF-16 units.
    if (kind == kStringText && wide.size() > 0xFFFF) {
        if (error)
            *error = "text longer than 65535 characters";
        return false;
    }
    AssignWide(std::move(wide));
    return true;
}

std::string CTextEntry::Display(int kind) const
{
    if (!has_)
        return {};
    return ToDisplayText(kind == kInitText ? text::cp1252ToUtf8(ansi_) : text::utf16ToUtf8(wide_));
}

} // namespace mox::translate
