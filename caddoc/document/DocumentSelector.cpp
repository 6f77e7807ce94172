/*
 * Adds kPostMark to the entity's state word and keeps the bits already set; an unknown application
 * handle or a missing name changes nothing.
 */
#include "caddoc/document/DocumentSelector.h"

#include "cad/AppName.h"
#include "cad/EntityAttributes.h"

#include <strings.h>

namespace mox::caddoc {

void CDocumentSelector::OnEedMatch(std::uint32_t appHandle, CEntityAttributes& entity)
{
    const CAppName* app = CAppName::FromHandle(appHandle);
    if (!app || !app->Name())
        return;
    if (strcasecmp(app->Name(), "DORVAN_POST") == 0 || strcasecmp(app->Name(), "DORVAN_CONT") == 0)
        entity.State().Set(entity.State().Get() | kPostMark);
}

} // namespace mox::caddoc
