#include "caddoc/document/TraceItem.h"

#include "caddoc/document/CoordSysStore.h"

namespace mox::caddoc {

CTraceItem::CTraceItem(std::uint32_t entity, std::uint32_t coordSys, std::uint32_t flags, long extraData)
    : entity_(entity), coordSys_(coordSys), flags_(flags), extraData_(extraData)
{}

CTraceItem::~CTraceItem() { CoordSysStore::Remove(coordSys_); }

bool CTraceItem::GetValue(CTraceValues& values, com::Variant* result, short nId) const
{
    if (Has(kReversed)) {
        switch (nId) {
        case 10001:
            nId = 10003;
            break;
        case 10003:
            nId = 10001;
            break;
        case 10015:
            nId = 10018;
            break;
        case 10016:
            nId = 10019;
            break;
        default:
            break;
        }
    }
    CCoordSystem* system = CoordSysStore::Find(coordSys_);
    if (!system)
        return false;
    return values.EntityValue(entity_, result, nId, system);
}

} // namespace mox::caddoc
