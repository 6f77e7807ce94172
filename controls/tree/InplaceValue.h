#pragma once
// What the in-place field editor shows for a value and what it hands back:
// the text of a value by its type, the characters a field accepts while
// typing, and the value read back from the edited text.

#include "platform/automation/Dispatch.h"

#include <string>
#include <utility>
#include <vector>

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

// The decimal signs an integer field swallowed while the user typed, each
// with its place in the text, so that the host is handed the number as it
// was typed ("1,2,3" where the field shows "123") and refuses it instead of
// taking another number. Places count characters; a number field holds
// ASCII only.
class SwallowedSigns {
public:
    void clear() { signs_.clear(); }
    bool empty() const { return signs_.empty(); }
    // A sign swallowed with the caret (or the start of the selection) at `at`.
    void add(std::size_t at, char sign);
    // The field's text went from `before` to `after`. Typing moves the signs
    // behind the new characters; anything taken away (a deletion, a typed
    // selection, a new text) is the user correcting what the field shows,
    // and the signs go.
    void follow(const std::string& before, const std::string& after);
    // The text with the signs put back where they were typed.
    std::string typed(const std::string& text) const;

private:
    std::vector<std::pair<std::size_t, char>> signs_;
};

// The value after editing. A 32-bit integer field whose text is a whole
// number (blanks, a sign, digits) in the 32-bit range gives that integer;
// one whose text is none (empty, a sign alone, beyond 32 bits) or that
// swallowed a decimal sign gives the text as typed, for the host to refuse
// with its reason rather than take 0 or a cut number. A 16-bit integer field
// gives its text as typed, a double field its text trimmed, every other type
// the text itself.
com::Variant valueFromEditText(std::uint16_t type, const std::string& text, const SwallowedSigns& signs = {});

} // namespace mox::tree
