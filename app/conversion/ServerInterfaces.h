#pragma once
// The servers' interfaces that the conversion calls by their DISPIDs: the
// rule query, the context and the profile editor of the post-processor
// interface module, the drawing document and the message log.

#include "caddoc/ICadDoc60.h"
#include "controls/msglog/IMsgLog.h"
#include "platform/automation/DispatchDriver.h"
#include "postproc/IContext.h"
#include "postproc/IEdProfile.h"
#include "postproc/IQueryEntities.h"

namespace mox::conversion {

using caddoc::ICadDoc60;
using msglog::IMsgLog;

using postproc::IContext;
using postproc::IEdProfile;
using postproc::IQueryEntities;

// ProgIDs of the servers and the names that message 61209 gives them.
inline constexpr const char* kContextProgId = "MoxIF60.Context";
inline constexpr const char* kQueryEntitiesProgId = "MoxIF60.QueryEntities";
inline constexpr const char* kCadDocProgId = "Figura60.CadDoc60";

} // namespace mox::conversion
