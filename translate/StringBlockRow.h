#pragma once
// A string-table block row: one text row per non-empty string.

#include "translate/ResTypeRow.h"
#include "translate/StringTexts.h"

namespace mox::translate {

class CStringBlockRow : public CResourceRow {
public:
    using CResourceRow::CResourceRow;
    CResTexts* Texts() override { return &texts_; }
    int ItemType() const override { return kStringBlockRowType; }
    // The id of the block's first string, (block id - 1) x 16.
    std::string DisplayText() const override;
    bool FillTexts(std::vector<CTextRow>& out) override;

private:
    CStringTexts texts_;
};

} // namespace mox::translate
