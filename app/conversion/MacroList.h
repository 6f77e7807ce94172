#pragma once
// The macro collection of a run: every expert's macros in their final order
// (descending priority, one tool's macros together within a priority), and
// the pending list of the "NC-Neu" macros that the experts attach to their
// macros during the passes.

#include "app/conversion/Macro.h"
#include "base/NodeList.h"

class CDocConnection;
class CMprFile;

class CMacroList : public CNodeList {
public:
    explicit CMacroList(CDocConnection& connection);
    ~CMacroList() override;

    CNodeList& Pending() { return pending_; }
    // Moves every macro of the list into the collection.
    void Merge(CNodeList& list);
    // Places one macro by priority, next to a macro of its tool within its priority.
    void Place(CMacro* macro);
    // Unattached "NC-Neu" macros without attach number go into the
    // collection; those with one are reported (61254, a warning) and dropped.
    void ResolvePending();
    void Write(CMprFile& mpr);
    void Release();

private:
    CDocConnection& connection_;
    CMacroSortContext sort_;
    CNodeList pending_;
};
