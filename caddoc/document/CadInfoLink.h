#pragma once
// What the drawing document needs of a drawing information control, and the
// module-wide table in which every information control registers itself. The
// document keeps only the control's instance handle and looks the control up
// on every use, so a control that is gone is simply not found.

#include "platform/handles/HandleTable.h"

#include <cstdint>

namespace mox::caddoc {

class CCadDoc60;

class CCadInfoLink {
public:
    virtual ~CCadInfoLink() = default;
    // Links the document's list (null: detached); the control rebuilds its rows.
    virtual void Attach(CCadDoc60* document) = 0;
    // Document rows after loading and closing.
    virtual void RebuildTree() = 0;
    // Selected-entity rows after a selection.
    virtual void SyncSelection() = 0;
    // Layer rows after a change of layer flags.
    virtual void Repaint() = 0;
    // The table's broadcast; (0, 0) after a language switch.
    virtual void Notify(long first, long second) = 0;
};

// The module's table of information controls (their instance handles).
Handle32 registerInfoControl(CCadInfoLink* control);
void unregisterInfoControl(Handle32 handle);
CCadInfoLink* findInfoControl(Handle32 handle);
// Calls Notify (first, second) on every registered control.
void broadcastInfoControls(long first, long second);
// After a language switch: every control refreshes its texts (broadcast 0, 0).
void infoControlsLanguageChanged();

} // namespace mox::caddoc
