#include "app/conversion/MacroList.h"

#include "app/conversion/DocConnection.h"
#include "app/res/Mox5Ids.h"

CMacroList::CMacroList(CDocConnection& connection)
    : connection_(connection), sort_(&connection, CMacroSortContext::kPriority)
{
    sort_.unique = false;
}

CMacroList::~CMacroList()
{
    deleteAll();
    pending_.deleteAll();
}

void CMacroList::Place(CMacro* macro)
{
    int direction = 1;
    CListNode* equal = nullptr;
    CListNode* neighbour = findPosition(macro, sort_, direction, equal);
    if (!neighbour) {
        // Empty collection, or a cursor lost: the macro goes to the end.
        if (isEmpty())
            insert(macro, 1);
        else {
            last();
            insertSorted(macro, sort_);
        }
        return;
    }
    // Within the new macro's priority, a macro of the same tool further to
    // the front becomes the neighbour, so that one tool's macros stay together.
    for (CListNode* p = neighbour; p; p = p->getPrev()) {
        CMacro* m = static_cast<CMacro*>(p);
        if (m->Priority() != macro->Priority())
            break;
        if (m->AbsTool() == macro->AbsTool()) {
            neighbour = p;
            break;
        }
    }
    insertAt(neighbour, macro, direction);
    setCurrent(macro);
}

void CMacroList::Merge(CNodeList& list)
{
    while (CListNode* n = list.getHead()) {
        list.remove(n);
        Place(static_cast<CMacro*>(n));
    }
}

void CMacroList::ResolvePending()
{
    CListNode* n = pending_.getHead();
    while (n) {
        CListNode* next = n->getNext();
        auto* nc = dynamic_cast<CMacroNcNew*>(n);
        if (nc && !nc->attached) {
            if (!nc->attachGiven) {
                pending_.remove(n);
                insertSorted(nc, sort_);
            } else {
                // An "NC-Neu" macro for a priority that no macro had: said,
                // not silently dropped, but as a warning, so that the run
                // still succeeds as it would without the macro.
                connection_.Log().AddR(2, IDS_NCNEW_UNATTACHED);
                pending_.deleteNode(n);
            }
        }
        n = next;
    }
}

void CMacroList::Write(CMprFile& mpr)
{
    CProgressHandle& progress = connection_.Progress();
    progress.SetExpertText(IDS_PROGRESS_MPR_MACROS, IDS_PROGRESS_WRITE, connection_.Log());
    progress.SetRange(std::int32_t(getCount()));
    progress.Position() = 0;
    for (CListNode* n = getHead(); n; n = n->getNext()) {
        static_cast<CMacro*>(n)->Write(mpr, connection_);
        ++progress.Position();
        progress.Step(connection_.Log());
    }
}

void CMacroList::Release()
{
    for (CListNode* n = getHead(); n; n = n->getNext())
        static_cast<CMacro*>(n)->Release(connection_);
    pending_.deleteAll();
    deleteAll();
}
