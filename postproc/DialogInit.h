#pragma once
// Dialog-init data (resource type 240, same id as its dialog): the entries
// that fill a dialog's list and combo boxes when it is created. Records of a
// 16-bit control id, a 16-bit message, a 32-bit data length and the data; a
// control id 0 ends them. Strings are 8-bit Windows-1252 texts with their
// zero byte.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mox::ui {
class TemplateDialog;
}

namespace mox::postproc {

struct DialogInitString {
    int control;
    std::string text;   // UTF-8
};

// The string records (combo-box and list-box add-string messages) in order;
// none when the data is damaged (a record past the end, a string without its
// zero byte). Records of other messages carry no text and are passed over.
std::optional<std::vector<DialogInitString>> ParseDialogInit(std::span<const std::uint8_t> data);

// Adds every string to its combo or list box of the dialog; false when a
// record names no such control.
bool ApplyDialogInit(ui::TemplateDialog& dialog, const std::vector<DialogInitString>& strings);

} // namespace mox::postproc
