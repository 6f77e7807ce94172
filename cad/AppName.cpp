#include "cad/AppName.h"

#include "base/SimpleList.h"
#include "platform/handles/HandleTable.h"

#include <cstring>
#include <new>

namespace {

struct Registry {
    CSimpleList names;
    mox::HandleTable<CAppName> handles;
};

// Never destroyed: groups released after static destruction still find it.
Registry& TheRegistry()
{
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

CAppName::CAppName(const char* name) : name_(name) {}

CAppName::~CAppName() = default;

CAppName* CAppName::Register(const char* name)
{
    if (!name) return nullptr;
    if (CAppName* found = Find(name)) return found;
    auto* entry = new (std::nothrow) CAppName(name);
    if (!entry) return nullptr;
    Registry& r = TheRegistry();
    entry->handle_ = r.handles.add(entry);
    r.names.link(entry, false);
    return entry;
}

CAppName* CAppName::Find(const char* name, int n)
{
    if (!name) return nullptr;
    for (CSimpleNode* node = TheRegistry().names.getFirst(); node; node = node->getNext()) {
        auto* e = static_cast<CAppName*>(node);
        const char* own = e->name_.CStr();
        if (n < 1) {
            if (std::strcmp(own, name) == 0) return e;
        } else if (std::strlen(own) == size_t(n) && std::strncmp(own, name, size_t(n)) == 0) {
            return e;
        }
    }
    return nullptr;
}

CAppName* CAppName::FromHandle(std::uint32_t handle) { return TheRegistry().handles.get(handle); }

int CAppName::Count() { return int(TheRegistry().handles.size()); }

void CAppName::Release(CAppName*& entry)
{
    if (!entry) return;
    if (--entry->references_ < 1) {
        Registry& r = TheRegistry();
        CSimpleNode* prev = nullptr;
        for (CSimpleNode* node = r.names.getFirst(); node; prev = node, node = node->getNext()) {
            if (node == entry) {
                r.names.unlink(node, prev);
                break;
            }
        }
        r.handles.remove(entry->handle_);
        delete entry;
    }
    entry = nullptr;
}
