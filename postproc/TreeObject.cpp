/*
 * Provides the base part of archiving for tree objects and the lookup from a stored class name to
 * its descriptor, which carries the function that creates an empty object.
 */
#include "postproc/TreeObject.h"

#include "postproc/AutoMacro.h"
#include "postproc/Option.h"
#include "postproc/ProfileArchive.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"
#include "postproc/ToolPrio.h"

namespace mox::postproc {

const ProfileClass CTreeObject::kClass{"CTreeObject", 1, [] { return std::unique_ptr<CTreeObject>(new CTreeObject); },
                                       false};

const ProfileClass* FindProfileClass(std::string_view name)
{
    // Names compare exactly, as the archive's class lookup does.
    for (const ProfileClass* c : {&CTreeObject::kClass, &CSection::kClass, &CRule::kClass, &COption::kClass,
                                  &CToolPrio::kClass, &CAutoMacro::kClass})
        if (name == c->name)
            return c;
    return nullptr;
}

// The derived Serialize members call this first, so the type precedes their own fields; moving
// that call would change the archive layout.
void CTreeObject::Serialize(ProfileArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteDword(static_cast<std::uint32_t>(m_type));
    else
        m_type = static_cast<std::int32_t>(ar.ReadDword());
}

} // namespace mox::postproc
