/*
 * Answers an item's values through its stored coordinate system, which it looks up by handle on
 * each read and releases when destroyed.
 */
#include "caddoc/document/TraceItem.h"

#include "cad/EntityIds.h"
#include "caddoc/document/CoordSysStore.h"

namespace mox::caddoc {

CTraceItem::CTraceItem(std::uint32_t entity, std::uint32_t coordSys, std::uint32_t flags, long extraData)
    : entity_(entity), coordSys_(coordSys), flags_(flags), extraData_(extraData)
{}

CTraceItem::~CTraceItem() { CoordSysStore::Remove(coordSys_); }

bool CTraceItem::GetValue(CTraceValues& values, com::Variant* result, short nId) const
{
    // Reversal only exchanges the id that is asked for; the entity stays untouched. Other ids,
    // such as kClosed, pass unchanged because direction does not matter to them.
    if (Has(kReversed)) {
        switch (nId) {
        case RuleValue::kStartPoint:
            nId = RuleValue::kEndPoint;
            break;
        case RuleValue::kEndPoint:
            nId = RuleValue::kStartPoint;
            break;
        case RuleValue::kFirstSegment:
            nId = RuleValue::kFirstSegmentReversed;
            break;
        case RuleValue::kNextSegment:
            nId = RuleValue::kNextSegmentReversed;
            break;
        default:
            break;
        }
    }
    // Without its stored system the item has no placement, so the entity is not asked.
    CCoordSystem* system = CoordSysStore::Find(coordSys_);
    if (!system)
        return false;
    return values.EntityValue(entity_, result, nId, system);
}

} // namespace mox::caddoc
