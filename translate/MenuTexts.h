#pragma once
// The item texts (kind -3) of a menu template, MENU or MENUEX, in template
// order; the library's texts pair by position. Layouts as published: a
// MENUEX item is type, state, id (32 bits each), 16-bit flags and its text,
// padded to 4; only a pop-up (flags & 0x01) has a 32-bit help id after that.

#include "translate/ResTexts.h"

#include <vector>

namespace mox::translate {

struct MenuItemLayout {
    std::size_t start = 0;
    std::size_t text = 0;
    std::size_t textEnd = 0; // after the terminator
    std::size_t end = 0; // where the next item begins
    bool popup = false;
    bool endsLevel = false;
    bool ordinalText = false; // the text field starts with 0xFFFF
};

struct MenuLayout {
    bool extended = false;
    std::size_t itemsStart = 0;
    std::vector<MenuItemLayout> items; // the items that lie within the data
};

bool ParseMenuLayout(std::span<const std::uint8_t> data, MenuLayout& out);

class CMenuTexts : public CResTexts {
public:
    std::unique_ptr<CResTexts> Clone() const override { return std::make_unique<CMenuTexts>(); }
    bool TemplateText(int i, TextRef& out) const override;
    int CountTexts(int* second) const override;
    bool BuildTemplate(std::vector<std::uint8_t>& out) const override;

    const MenuLayout& Layout() const;

private:
    mutable MenuLayout layout_;
    mutable const void* parsedFor_ = nullptr;
    mutable std::size_t parsedSize_ = 0;
};

} // namespace mox::translate
