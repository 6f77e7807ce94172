#pragma once
// What the in-place field editor shows for a value and what it hands back:
// the text of a value by its type, the characters a field accepts while
// typing, and the value read back from the edited text.

#include "platform/automation/Dispatch.h"

#include <optional>
#include <string>

namespace mox::tree {

// A plain decimal number (optional sign, digits, one point) loses the zeros
// after its point, then the point itself: "2.500000" gives "2.5", "3.000000"
// gives "3". Other texts stay as they are.
std::string trimNumberText(std::string text);

// The edit text of a value: 32- and 16-bit integers as "%d", doubles as "%f"
// trimmed, texts as they are; anything else gives "".
std::string editTextOf(const com::Variant& value);

// Whether a typed character goes into a field of this value type: any for
// texts; otherwise backspace, minus, digits and, except for the integer
// types, the decimal comma and the decimal point.
bool acceptsChar(std::uint16_t type, char32_t ch);
// What is said of a character the field did not take: the format (one "%s"
// for the character) with the character put in.
std::string refusedCharText(std::string format, char32_t ch);

// The value after editing: a 32-bit integer field reads the text as atol
// does (leading blanks, sign, leading digits; 0 without digits); every other
// type gives the text itself (trimmed for doubles). An integer that does not
// fit 32 bits gives nothing: the edit is refused rather than cut.
std::optional<com::Variant> valueFromEditText(std::uint16_t type, const std::string& text);

} // namespace mox::tree
