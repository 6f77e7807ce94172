/*
 * Collects macros that belong to no drawn entity and places them among the finished ones. AddMacro
 * files each under one of three lists by its code. HandOver needs the other macros in the
 * collection already: it merges the unplaced list, then walks runs of equal tool and puts copies
 * around them, and finally empties all three lists.
 */
#include "app/conversion/ExpertNoEntity.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/SectionIds.h"
#include "app/res/Mox5Ids.h"

#include <new>

CExpertNoEntity::CExpertNoEntity(CDocConnection& connection) : CExpert(IDS_EXPERT_NOENTITY, connection) { Reset(); }

CExpertNoEntity::~CExpertNoEntity()
{
    unplaced_.deleteAll();
    afterTool_.deleteAll();
    beforeTool_.deleteAll();
}

void CExpertNoEntity::Reset()
{
    CExpert::Reset();
    unplaced_.deleteAll();
    afterTool_.deleteAll();
    beforeTool_.deleteAll();
}

void CExpertNoEntity::AddMacro(std::int32_t code, std::int32_t value)
{
    const std::int32_t number = CurrentMacro();
    connection_.Progress().SetExpertText(nameId_, IDS_PROGRESS_EXAMINE, connection_.Log());
    WarnUnsupportedMarks(TemplateMarks(), 0);
    std::int32_t priority =
        connection_.SectionId() == ProfileSection::kWorkpiece ? 0 : TemplatePriority() + connection_.BasePriority();
    // With code 0 the value shifts the priority, otherwise it serves as the tool to match:
    // template 5, base 100 and value 3 give priority 108 for code 0, but 105 and tool 3 for code
    // 1.
    if (code == 0)
        priority += value;
    std::unique_ptr<CMacroNoEntity> m =
        CMacro::Make<CMacroNoEntity>(connection_, number, "", "", nameId_, number, priority, value);
    if (!m)
        return;
    // Any other code has no list, and the macro is freed on return.
    CNodeList* target = code == 0 ? &unplaced_ : code == 1 ? &afterTool_ : code == 2 ? &beforeTool_ : nullptr;
    if (target)
        target->add(m.release(), 1);
}

CMacroNoEntity* CExpertNoEntity::Clone(const CMacro& macro)
{
    const auto* source = dynamic_cast<const CMacroNoEntity*>(&macro);
    auto* clone = new (std::nothrow) CMacroNoEntity(macro.Number(), macro.Priority(), source ? source->tool : 0);
    if (!clone) {
        CMacro::ReportNoMemory(connection_, macro.Number());
        return nullptr;
    }
    // The clone carries the block of the macro it copies: the rule query's
    // current template at hand-over time belongs to another free macro.
    clone->CopyFrom(macro);
    return clone;
}

void CExpertNoEntity::HandOver(CMacroList& collection)
{
    // Merged before the walk, so these macros count when the runs are formed.
    collection.Merge(unplaced_);
    std::int32_t before = 0, after = 0;
    if (!afterTool_.isEmpty() || !beforeTool_.isEmpty()) {
        CListNode* groupFirst = collection.getHead();
        while (groupFirst) {
            const std::int32_t tool = static_cast<CMacro*>(groupFirst)->AbsTool();
            CListNode* groupLast = groupFirst;
            // Only neighbours form a group: tools 3, 3, 5, 3 make three groups, and a macro for
            // tool 3 is copied twice.
            while (groupLast->getNext() && static_cast<CMacro*>(groupLast->getNext())->AbsTool() == tool)
                groupLast = groupLast->getNext();
            if (tool != 0) {
                CListNode* front = groupFirst;
                // Walked backwards, each copy going before the last one, so that B1, B2 end up in
                // that order ahead of the group.
                for (CListNode* n = beforeTool_.getTail(); n; n = n->getPrev()) {
                    auto* m = static_cast<CMacroNoEntity*>(n);
                    if (m->tool != tool)
                        continue;
                    if (CMacroNoEntity* c = Clone(*m)) {
                        collection.insertAt(front, c, 0);
                        front = c;
                        ++before;
                    }
                }
                for (CListNode* n = afterTool_.getHead(); n; n = n->getNext()) {
                    auto* m = static_cast<CMacroNoEntity*>(n);
                    if (m->tool != tool)
                        continue;
                    if (CMacroNoEntity* c = Clone(*m)) {
                        collection.insertAt(groupLast, c, 1);
                        // The next copy follows this one, and the outer walk resumes behind the
                        // copies instead of taking them for a group.
                        groupLast = c;
                        ++after;
                    }
                }
            }
            groupFirst = groupLast->getNext();
        }
    }
    // Logged before the lists are emptied, as their counts are read here.
    connection_.Log().Log(0, IDS_NOENTITY_PLACED, {beforeTool_.getCount(), before, afterTool_.getCount(), after});
    afterTool_.deleteAll();
    beforeTool_.deleteAll();
    unplaced_.deleteAll();
}
