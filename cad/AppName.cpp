#include "cad/AppName.h"

#include "platform/handles/HandleTable.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Hashed by name, so that registering, finding and releasing a name costs the
// same however many names a drawing brings. Names are unique in it.
struct Registry {
    std::unordered_map<std::string_view, CAppName*> names; // views into the entries' own names
    mox::HandleTable<CAppName> handles;
};

// Never destroyed: groups released after static destruction still find it.
Registry& TheRegistry()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace

CAppName::CAppName(const char* name) : name_(name) {}

CAppName::~CAppName() = default;

CAppName* CAppName::Register(const char* name)
{
    if (!name)
        return nullptr;
    if (CAppName* found = Find(name))
        return found;
    auto* entry = new (std::nothrow) CAppName(name);
    if (!entry)
        return nullptr;
    Registry& r = TheRegistry();
    try {
        r.names.emplace(std::string_view(entry->name_.CStr()), entry);
    } catch (const std::bad_alloc&) {
        delete entry;
        return nullptr;
    }
    entry->handle_ = r.handles.add(entry);
    return entry;
}

CAppName* CAppName::Find(const char* name, int n)
{
    if (!name)
        return nullptr;
    // With n the name is exactly the first n bytes, which must all be there.
    const std::string_view key = n < 1 ? std::string_view(name) : std::string_view(name, strnlen(name, size_t(n)));
    if (n >= 1 && key.size() != size_t(n))
        return nullptr;
    const auto& names = TheRegistry().names;
    const auto it = names.find(key);
    return it == names.end() ? nullptr : it->second;
}

CAppName* CAppName::FromHandle(std::uint32_t handle) { return TheRegistry().handles.get(handle); }

int CAppName::Count() { return int(TheRegistry().handles.size()); }

void CAppName::Release(CAppName*& entry)
{
    if (!entry)
        return;
    if (--entry->references_ < 1) {
        Registry& r = TheRegistry();
        r.names.erase(std::string_view(entry->name_.CStr()));
        r.handles.remove(entry->handle_);
        delete entry;
    }
    entry = nullptr;
}
