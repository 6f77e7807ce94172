#pragma once
// A menu resource row: one text row per item, nested as the pop-up and
// end-of-level marks of the template say.

#include "translate/MenuTexts.h"
#include "translate/ResTypeRow.h"

namespace mox::translate {

class CMenuRow : public CResourceRow {
public:
    using CResourceRow::CResourceRow;
    CResTexts* Texts() override { return &texts_; }
    int ItemType() const override { return kMenuRowType; }
    std::string DisplayText() const override;
    bool FillTexts(std::vector<CTextRow>& out) override;

private:
    CMenuTexts texts_;
};

} // namespace mox::translate
