#pragma once
// The tree control module's resources: its language library
// Arbor60<language>.res beside the module when there is one, else the
// resources built into the module; and the dialogs made from them.

#include "platform/resources/ResId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace mox::tree {

// Resource ids of the module.
enum : std::uint16_t {
    IDS_ARBOR60 = 1,
    IDS_ARBOR60_PPG = 2,
    IDS_ARBOR60_PPG_CAPTION = 200,
    IDS_CHAR_REFUSED_DECIMAL = 300,
    IDS_CHAR_REFUSED_INTEGER = 301,
    IDD_ABOUTBOX_ARBOR60 = 100,
    IDD_PROPPAGE_ARBOR60 = 200,
    IDB_BUTTONS = 201,
    IDB_SAMPLE_ICON = 208,
    IDC_FRAME_CTRL = 203,
    IDC_FRAME_TYPEICONS = 204,
    IDC_COLOR_TYPEICONS = 207,
    IDC_COLOR_CTRL = 208,
};

// Data of a resource: the language library's, else the module's own; none when neither has it.
std::optional<std::vector<std::uint8_t>> loadArbor60Resource(res::ResType type, std::uint16_t id);
std::optional<std::string> loadArbor60String(std::uint16_t id);

// The module's about box (dialog 100), modal.
void showAboutBox(QWidget* parent);

} // namespace mox::tree
