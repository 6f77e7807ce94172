#pragma once
// The tab stop of a list box that shows texts of the string table: the width
// of the widest text, in dialog units of the default GUI font.

#include "app/conversion/RunLog.h"

#include <cstdint>
#include <span>

// Each text is measured whole (tabs and placeholders included); the widest
// width times 4, divided by the font's horizontal dialog base unit.
int GetTabStopForTexts(std::span<const std::uint32_t> ids, const CRunLog& texts);
