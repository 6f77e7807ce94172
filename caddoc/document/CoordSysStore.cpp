#include "caddoc/document/CoordSysStore.h"

#include "platform/handles/HandleTable.h"

#include <memory>
#include <vector>

namespace mox::caddoc::CoordSysStore {

namespace {

struct Record {
    int references = 0;
    CCoordSystem system;
};

// Records in store order (the first equal one is shared) and their handles.
struct Store_ {
    std::vector<std::pair<Handle32, std::unique_ptr<Record>>> records;
    HandleTable<Record> handles;
};

Store_& store()
{
    static Store_ s;
    return s;
}

} // namespace

std::uint32_t Store(const CCoordSystem& system, double tolerance)
{
    Store_& s = store();
    for (auto& [h, r] : s.records)
        if (r->system.IsEqual(system, tolerance)) {
            ++r->references;
            return h;
        }
    auto record = std::make_unique<Record>();
    record->references = 1;
    record->system = system;
    Handle32 h = s.handles.add(record.get());
    s.records.emplace_back(h, std::move(record));
    return h;
}

void Remove(std::uint32_t handle)
{
    Store_& s = store();
    Record* r = s.handles.get(handle);
    if (!r)
        return;
    if (r->references >= 2) {
        --r->references;
        return;
    }
    s.handles.remove(handle);
    std::erase_if(s.records, [&](const auto& e) { return e.first == handle; });
}

CCoordSystem* Find(std::uint32_t handle)
{
    Record* r = store().handles.get(handle);
    return r ? &r->system : nullptr;
}

int References(std::uint32_t handle)
{
    Record* r = store().handles.get(handle);
    return r ? r->references : 0;
}

std::size_t Count() { return store().records.size(); }

} // namespace mox::caddoc::CoordSysStore
