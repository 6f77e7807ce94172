#pragma once
// CDocumentSource: a drawing document's loaded drawings as the renderer of
// the view control sees them (its document source): fitted, drawn and reset
// in list order.

#include "caddoc/core/CadRenderer.h"
#include "caddoc/document/CadDocument.h"

#include <memory>
#include <vector>

namespace mox::caddoc {

class CDocumentSource : public CRenderDocuments {
public:
    explicit CDocumentSource(const std::vector<std::unique_ptr<CCadDocument>>& documents) : documents_(documents) {}

    bool HasLoadedDocument() const override { return !documents_.empty(); }
    // Every entity not on a frozen or off layer, inserts included, placed.
    void ExtendVisible(CBoundingBox& box) override;
    void DrawDocuments(CCadRenderer& renderer) override;
    void ResetSelection() override;

private:
    const std::vector<std::unique_ptr<CCadDocument>>& documents_;
};

} // namespace mox::caddoc
