#pragma once
// One input through the translation tool's resource walkers: the bytes as a
// dialog template with themselves as dialog-init data, as a menu and as a
// string-table block. Aborts when a resource without translations is not
// written back as it was read, or a text is read that the walk did not find.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mox::fuzz {

void RunResourceTextsInput(const std::uint8_t* data, std::size_t size);

// The dialogs, menus, string blocks and dialog-init data of a .res file.
std::vector<std::vector<std::uint8_t>> ResourceTextsStartInputs(const std::string& resPath);

} // namespace mox::fuzz
