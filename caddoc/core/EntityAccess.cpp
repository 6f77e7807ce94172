/*
 * Keeps one table of entity operations for the module, handed out read-only and replaced only as a
 * whole.
 */
#include "caddoc/core/EntityAccess.h"

namespace mox::caddoc {

namespace {

CEntityAccess& current()
{
    static CEntityAccess access;
    return access;
}

} // namespace

const CEntityAccess& entityAccess() { return current(); }

CEntityAccess setEntityAccess(const CEntityAccess& access)
{
    CEntityAccess previous = current();
    current() = access;
    return previous;
}

} // namespace mox::caddoc
