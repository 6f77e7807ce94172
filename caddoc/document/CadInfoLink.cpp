#include "caddoc/document/CadInfoLink.h"

#include <vector>

namespace mox::caddoc {

namespace {

// Module-wide, used on the user-interface thread only.
HandleTable<CCadInfoLink>& table()
{
    static HandleTable<CCadInfoLink> t;
    return t;
}

} // namespace

Handle32 registerInfoControl(CCadInfoLink* control) { return control ? table().add(control) : 0; }

void unregisterInfoControl(Handle32 handle) { table().remove(handle); }

CCadInfoLink* findInfoControl(Handle32 handle) { return table().get(handle); }

void broadcastInfoControls(long first, long second)
{
    // A control may unregister while it is notified: walk a snapshot and
    // look each one up again.
    std::vector<Handle32> handles;
    table().forEach([&](Handle32 h, CCadInfoLink*) { handles.push_back(h); });
    for (Handle32 h : handles)
        if (CCadInfoLink* c = table().get(h))
            c->Notify(first, second);
}

void infoControlsLanguageChanged() { broadcastInfoControls(0, 0); }

} // namespace mox::caddoc
