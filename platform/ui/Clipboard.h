#pragma once
// Clipboard formats registered by name, carried as MIME types
// ("application/x-mox-<name>"), with byte data; plain text besides.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mox::ui {

// The number of a format name (the same name gives the same number in one
// process; numbers start at 0xC000 as registered formats do). 0 for an empty name.
std::uint32_t registerClipboardFormat(const std::string& name);
// The name of a registered format, empty for an unknown number.
std::string clipboardFormatName(std::uint32_t format);

struct ClipboardItem {
    std::uint32_t format = 0;
    std::vector<std::uint8_t> data;
};

// Replaces the clipboard content with the items (and text when not empty).
bool setClipboard(const std::vector<ClipboardItem>& items, const std::string& text = {});
bool clipboardHas(std::uint32_t format);
std::optional<std::vector<std::uint8_t>> clipboardData(std::uint32_t format);
std::optional<std::string> clipboardText();

} // namespace mox::ui
