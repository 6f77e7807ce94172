#pragma once
// CTraceItem: one entity added to a contour tracer, with the placement it had
// in the selection walk (a stored coordinate system), its flags and the
// caller's extra data. A reversed item answers start and end, and the segment
// ids, the other way round.

#include "platform/automation/Dispatch.h"

#include <cstdint>

class CCoordSystem;

namespace mox::caddoc {

// How the tracer reads an entity's values: the entity is named by its handle
// and may be gone (closed document), in which case it answers nothing.
class CTraceValues {
public:
    virtual ~CTraceValues() = default;
    virtual bool EntityValue(std::uint32_t entity, com::Variant* result, short nId, CCoordSystem* system) = 0;
};

class CTraceItem {
public:
    enum : std::uint32_t {
        kStandAlone = 4, // never linked
        kNoPredecessor = 32, // nothing is put before it while it starts a chain
        kCallerMask = kStandAlone | kNoPredecessor,
        kChainStart = 4096,
        kReversed = 8192,
        kReadMask = kChainStart | kReversed,
    };

    // Takes over one reference to the stored coordinate system.
    CTraceItem(std::uint32_t entity, std::uint32_t coordSys, std::uint32_t flags, long extraData);
    ~CTraceItem();
    CTraceItem(const CTraceItem&) = delete;
    CTraceItem& operator=(const CTraceItem&) = delete;

    bool GetValue(CTraceValues& values, com::Variant* result, short nId) const;
    long ExtraData() const { return extraData_; }
    std::uint32_t Entity() const { return entity_; }
    std::uint32_t CoordSys() const { return coordSys_; }
    std::uint32_t Flags() const { return flags_; }
    void SetFlag(std::uint32_t flag, bool on) { flags_ = on ? flags_ | flag : flags_ & ~flag; }
    bool Has(std::uint32_t flag) const { return (flags_ & flag) != 0; }
    void Reverse() { flags_ ^= kReversed; }

private:
    std::uint32_t entity_;
    std::uint32_t coordSys_;
    std::uint32_t flags_;
    long extraData_;
};

} // namespace mox::caddoc
