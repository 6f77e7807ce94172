#pragma once
// The strings of a string-table block (kind -1): the non-empty ones in
// order, each keyed by the offset of its length prefix; the library's block
// pairs by position among its non-empty strings. Empty strings have no text.

#include "translate/ResTexts.h"

#include <vector>

namespace mox::translate {

struct StringSlot {
    std::size_t start = 0; // the length prefix
    std::size_t end = 0;
    std::uint16_t length = 0;
};

// The strings that lie within the data (16 at most); *stop where the walk ended.
std::vector<StringSlot> ParseStringBlock(std::span<const std::uint8_t> data, std::size_t* stop);

class CStringTexts : public CResTexts {
public:
    std::unique_ptr<CResTexts> Clone() const override { return std::make_unique<CStringTexts>(); }
    bool TemplateText(int i, TextRef& out) const override;
    int CountTexts(int* second) const override;
    bool BuildTemplate(std::vector<std::uint8_t>& out) const override;
};

} // namespace mox::translate
