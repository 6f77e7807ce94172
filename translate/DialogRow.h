#pragma once
// A dialog resource row: the caption, the control texts and, below each
// control's row, that control's dialog-init strings.

#include "translate/DialogTexts.h"
#include "translate/ResTypeRow.h"

namespace mox::translate {

class CDialogRow : public CResourceRow {
public:
    using CResourceRow::CResourceRow;
    CResTexts* Texts() override { return &texts_; }
    std::uint16_t SecondType() const override { return 240; }
    int ItemType() const override { return kDialogRowType; }
    // '%u "caption"', or '%u ""' when the template cannot be loaded.
    std::string DisplayText() const override;
    bool FillTexts(std::vector<CTextRow>& out) override;
    CDialogTexts& DialogTexts() { return texts_; }

private:
    mutable CDialogTexts texts_;
};

} // namespace mox::translate
