#pragma once
// DIALOG and DIALOGEX templates as they lie in resource data, read into a
// plain description (and written back, for templates that change at run
// time). Coordinates stay in dialog units.

#include "platform/ui/TemplateReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mox::ui {

struct DialogItem {
    std::uint32_t helpId = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::uint32_t id = 0; // 16 bits in DIALOG templates
    NameOrOrdinal windowClass;
    NameOrOrdinal text;
    std::vector<std::uint8_t> creationData;

    // The class by name: the predefined ordinals 0x80..0x85 give "Button",
    // "Edit", "Static", "ListBox", "ScrollBar", "ComboBox".
    std::string className() const;
    // The id as a signed 16-bit number for DIALOG templates' -1 (IDC_STATIC).
    int shortId() const { return std::int16_t(id & 0xFFFF); }
};

struct DialogTemplate {
    bool extended = false;
    std::uint32_t helpId = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::string caption;
    bool hasFont = false; // DS_SETFONT
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
    std::string fontFace;
    std::vector<DialogItem> items;

    const DialogItem* findItem(std::uint32_t id) const;
};

// Parses template bytes; on failure returns nothing and, when error is given,
// a message that says where.
std::optional<DialogTemplate> parseDialogTemplate(const std::uint8_t* data, std::size_t size,
                                                  std::string* error = nullptr);
inline std::optional<DialogTemplate> parseDialogTemplate(const std::vector<std::uint8_t>& bytes,
                                                         std::string* error = nullptr)
{
    return parseDialogTemplate(bytes.data(), bytes.size(), error);
}

// The template's bytes (DIALOGEX layout when extended is set).
std::vector<std::uint8_t> writeDialogTemplate(const DialogTemplate& t);

} // namespace mox::ui
