#pragma once
// The servers' interfaces that the conversion calls through their typed
// proxies: the rule query, the context and the profile editor of the
// post-processor interface module, the drawing document and the message log.

#include "caddoc/CadDoc60Proxy.h"
#include "modkit/MsgLogProxy.h"
#include "postproc/ContextProxy.h"
#include "postproc/EdProfileProxy.h"
#include "postproc/QueryEntitiesProxy.h"

namespace mox::conversion {

using caddoc::CadDoc60Proxy;
using caddoc::ICadDoc60;
using msglog::IMsgLog;
using msglog::MsgLogProxy;

using postproc::ContextProxy;
using postproc::EdProfileProxy;
using postproc::IContext;
using postproc::IEdProfile;
using postproc::IQueryEntities;
using postproc::QueryEntitiesProxy;

// ProgIDs of the servers and the names that message 61209 gives them.
inline constexpr const char* kContextProgId = "MoxIF60.Context";
inline constexpr const char* kQueryEntitiesProgId = "MoxIF60.QueryEntities";
inline constexpr const char* kCadDocProgId = "Figura60.CadDoc60";

} // namespace mox::conversion
