#pragma once
// One translation of the resource-text model: an owned copy of the text in
// the form the resource stores it (UTF-16 for every kind but dialog-init
// strings, which are Windows-1252 bytes) and the key of the module text it
// translates. An entry without text means "no translation".
//
// Display texts (what the trees show and the user edits) are UTF-8 with each
// line feed written as the two characters "\n" and each tab as "\t".

#include <optional>
#include <string>

namespace mox::translate {

// Text kinds; also the tree item types of the text rows.
enum TextKind : int {
    kCaptionText = 5,
    kButtonText = 6,
    kEditText = 7,
    kStaticText = 8,
    kListBoxText = 9,
    kScrollBarText = 10,
    kComboBoxText = 11,
    kOtherClassText = 12,
    kStringText = -1,
    kInitText = -2,
    kMenuText = -3,
};

// Line feeds and tabs as "\n" and "\t".
std::string ToDisplayText(const std::string& utf8);
// "\n" and "\t" back to a line feed and a tab; any other backslash stays.
std::string FromDisplayText(const std::string& display);

class CTextEntry {
public:
    int key = -1;

    bool HasText() const { return has_; }
    void Clear();
    // A copy of a library text as it stands (UTF-16 kinds).
    void AssignWide(std::u16string text);
    // A copy of a library's dialog-init string (Windows-1252 bytes, no terminator).
    void AssignAnsi(std::string bytes);
    // The edited display text: escapes turned back, for kind -2 converted to
    // Windows-1252. False (and the entry unchanged) when a dialog-init string
    // holds a character that Windows-1252 cannot, or the text is too long for
    // its length field; *error says which.
    bool AssignEdited(const std::string& display, int kind, std::string* error = nullptr);

    const std::u16string& Wide() const { return wide_; }
    const std::string& Ansi() const { return ansi_; }
    // The translation as display text ("" when there is none).
    std::string Display(int kind) const;

private:
    bool has_ = false;
    std::u16string wide_;
    std::string ansi_;
};

} // namespace mox::translate
