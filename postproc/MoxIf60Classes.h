#pragma once
// The classes of the module MoxIf60 as callers create them: class
// identifiers, ProgIDs and descriptions, in the order of the module's object
// map. The type library MOXIF60Lib names them all.

#include "platform/automation/Guid.h"

namespace mox::postproc {

inline constexpr com::Guid LIBID_MOXIF60Lib{"{6B40A482-B1C8-4EFE-9F53-85AC623817BB}"};

struct MoxIf60Class {
    com::Guid clsid;
    const char* progId;
    const char* versionIndependentProgId;
    const char* description;
    bool control;
};

inline constexpr MoxIf60Class kEdProfileClass{com::Guid("{9310ABEA-1914-4AFA-8B02-7B5CC57828D4}"),
                                              "MoxIF60.EdProfile.1", "MoxIF60.EdProfile", "EdProfile Class", true};
inline constexpr MoxIf60Class kEdContextClass{com::Guid("{4674D249-76C9-47A6-970D-5142015D023D}"),
                                              "MoxIF60.EdContext.1", "MoxIF60.EdContext", "EdContext Class", true};
inline constexpr MoxIf60Class kContextClass{com::Guid("{50BD6CAE-FBD3-429F-8FCF-6029AA7A84BA}"), "MoxIF60.Context.1",
                                            "MoxIF60.Context", "Context Class", false};
inline constexpr MoxIf60Class kQueryEntitiesClass{com::Guid("{85373EC8-0D20-42C1-A86E-919BFA33047D}"),
                                                  "MoxIF60.QueryEntities.1", "MoxIF60.QueryEntities",
                                                  "QueryEntities Class", false};
inline constexpr MoxIf60Class kNlsSupportClass{com::Guid("{33F7EE08-FD2F-4FA1-953F-26AF615E6CF4}"),
                                               "MoxIF60.NlsSupport.1", "MoxIF60.NlsSupport", "NlsSupport Class", false};

} // namespace mox::postproc
