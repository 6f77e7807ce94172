#pragma once
// The type or name of a resource: a 16-bit ordinal or a text. Text ids
// compare without regard to ASCII letter case, as the resource compiler
// stores them upper-cased and lookups by name ignore case.

#include <cstdint>
#include <string>
#include <string_view>

namespace mox::res {

// The standard type ordinals.
enum class ResType : std::uint16_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    FontDir = 7,
    Font = 8,
    Accelerator = 9,
    RcData = 10,
    MessageTable = 11,
    GroupCursor = 12,
    GroupIcon = 14,
    Version = 16,
    DlgInclude = 17,
    PlugPlay = 19,
    Vxd = 20,
    AniCursor = 21,
    AniIcon = 22,
    Html = 23,
    Manifest = 24,
    DlgInit = 240,
};

class ResId {
public:
    ResId() = default; // ordinal 0
    ResId(std::uint16_t ordinal) : ordinal_(ordinal) {}
    ResId(ResType type) : ordinal_(static_cast<std::uint16_t>(type)) {}

    static ResId fromText(std::string_view utf8);
    static ResId fromUtf16(std::u16string text);

    bool isOrdinal() const { return !isText_; }
    std::uint16_t ordinal() const { return ordinal_; } // 0 for a text id
    const std::u16string& utf16() const { return text_; } // empty for an ordinal
    std::string text() const; // UTF-8, empty for an ordinal
    // "#6" for an ordinal, the text otherwise (for messages and listings).
    std::string toString() const;

    bool operator==(const ResId& other) const;

private:
    std::uint16_t ordinal_ = 0;
    bool isText_ = false;
    std::u16string text_;
};

} // namespace mox::res
