/*
 * Hands the renderer's calls on to each drawing; the list is held by reference, so it must outlive
 * this object and later changes to it count.
 */
#include "caddoc/document/DocumentSource.h"

namespace mox::caddoc {

void CDocumentSource::ExtendVisible(CBoundingBox& box)
{
    for (const auto& d : documents_)
        d->ExtendByEntities(box, false, true);
}

void CDocumentSource::DrawDocuments(CCadRenderer& renderer)
{
    for (const auto& d : documents_)
        d->Draw(renderer);
}

void CDocumentSource::ResetSelection()
{
    for (const auto& d : documents_)
        d->Select(nullptr, 0, 0, nullptr);
}

} // namespace mox::caddoc
