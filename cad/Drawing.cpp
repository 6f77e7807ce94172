/*
 * Stores what the reader delivers and runs selections over it. Entities sit in the drawing's own
 * list or in a block's list, while layers and blocks are found by name through indexes over their
 * lists. SetSelectionState records the one state every entity then holds, AddEntity and Select
 * note the entities that depart from it, and the next reset, the selected count and
 * TopLevelSelection work from those notes. Code that sets entity states by other means must call
 * ForgetSelectionChanges, or these shortcuts give wrong results.
 */
#include "cad/Drawing.h"

#include "cad/AppName.h"
#include "cad/Block.h"
#include "cad/DxfNumber.h"
#include "cad/EntityAttributes.h"
#include "cad/Layer.h"
#include "cad/Selector.h"
#include "platform/threads/Mechanisms.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// deleteAll starts at the cursor; a list whose cursor was moved off would keep nodes.
void DeleteAllNodes(CNodeList& list)
{
    list.first();
    list.deleteAll();
}

void ReleaseAll(std::unordered_set<CAppName*>& names)
{
    for (CAppName* app : names)
        CAppName::Release(app);
    // Swapping with an empty set also gives up the bucket memory, which clear() may keep.
    std::unordered_set<CAppName*>().swap(names);
}

} // namespace

CDrawing::~CDrawing()
{
    // Members, arena_ among them, are destroyed before the CNodeList base. The top-level entities
    // must therefore go here, while the memory they are placed in still exists.
    DeleteAllNodes(*this);
    DeleteAllNodes(blocks_);
    DeleteAllNodes(layers_);
    ReleaseAll(appNames_);
}

void CDrawing::Reset()
{
    dimTxt_ = 0.0;
    dimClrt_ = 7;
    dimDec_ = 3;
    insUnits_ = -1;
    measurement_ = -1;
    selected_ = 0;
    box_.Reset();
    boxStale_ = false;
    lastLayer_ = nullptr;
    DeleteAllNodes(*this);
    DeleteAllNodes(blocks_);
    DeleteAllNodes(layers_);
    layerIndex_.Clear();
    blockIndex_.Clear();
    ReleaseAll(appNames_);
    // Only after the lists are emptied: deleting an entity runs its destructor in this memory.
    arena_.Release();
    std::vector<CEntityAttributes*>().swap(changedStates_);
    changesInOrder_ = true;
    // With no entities left the known state holds trivially, and AddEntity checks each new entity
    // against it.
    statesKnown_ = true;
    knownState_ = CSelectState::kCandidate;
}

IDxfBuilder::HeaderResult CDrawing::SetHeaderVariable(const DxfHeaderVariable& variable)
{
    const char* name = variable.name;
    if (!name)
        return HeaderResult::kIgnored;
    const int code = variable.code;
    const char* value = variable.value;
    const char* end = value ? value + variable.length : value;
    if (strcasecmp(name, "$DIMTXT") == 0 && code == 40) {
        double v = 0.0;
        if (!value || !dxf::ToReal(value, end, &v))
            return HeaderResult::kBadNumber;
        dimTxt_ = v;
        return HeaderResult::kTaken;
    }
    if (strcasecmp(name, "$DIMTXSTY") == 0 && code == 7)
        return HeaderResult::kTaken;
    if ((strcasecmp(name, "$INSUNITS") == 0 || strcasecmp(name, "$MEASUREMENT") == 0) && code == 70) {
        // Read by files that never failed on them before: a value that is no number is left aside.
        int v = 0;
        // Negative values are left aside as well, because -1 in these fields means that the header
        // gave none.
        if (!value || !dxf::ToInt(value, end, &v) || v < 0)
            return HeaderResult::kIgnored;
        (strcasecmp(name, "$INSUNITS") == 0 ? insUnits_ : measurement_) = v;
        return HeaderResult::kTaken;
    }
    // The two integer variables share one parse below. A known name with another group code leaves
    // target null and is ignored.
    int* target = nullptr;
    if (strcasecmp(name, "$DIMCLRT") == 0 && code == 70)
        target = &dimClrt_;
    else if (strcasecmp(name, "$DIMDEC") == 0 && code == 70)
        target = &dimDec_;
    if (!target)
        return HeaderResult::kIgnored;
    int v = 0;
    if (!value || !dxf::ToInt(value, end, &v))
        return HeaderResult::kBadNumber;
    *target = v;
    return HeaderResult::kTaken;
}

CBlock* CDrawing::FindBlock(const char* name) const { return static_cast<CBlock*>(blockIndex_.Find(blocks_, name)); }

CBlock* CDrawing::FindOrAddBlock(const char* name)
{
    if (CBlock* b = FindBlock(name))
        return b;
    auto* b = new CBlock;
    b->SetName(name);
    // The index needs no notice of the new block, as the next look-up brings it up to date.
    blocks_.add(b, 1);
    return b;
}

CLayer* CDrawing::FindLayer(const char* name) const { return static_cast<CLayer*>(layerIndex_.Find(layers_, name)); }

CLayer* CDrawing::FindOrAddLayer(const char* name)
{
    // A miss here costs nothing but the comparison: the index look-up below decides.
    if (name && lastLayer_ && lastLayer_->HasName() && std::strcmp(lastLayer_->Name(), name) == 0)
        return lastLayer_;
    if (CLayer* l = FindLayer(name))
        return lastLayer_ = l;
    auto* l = new CLayer;
    if (name)
        l->SetName(name);
    layers_.add(l, 1);
    return l;
}

void CDrawing::SetLayerName(CLayer& layer, const char* name)
{
    layer.SetName(name);
    // The index may still hold the old name, so it has to be rebuilt before the next look-up
    // relies on it.
    layerIndex_.Invalidate();
    lastLayer_ = nullptr;
}

void CDrawing::HoldAppName(CAppName* app)
{
    // insert tells whether the name was new, so repeated registrations take one reference,
    // matching the single Release in ReleaseAll.
    if (app && appNames_.insert(app).second)
        app->AddRef();
}

void CDrawing::AddEntity(CEntityAttributes* entity, CBlock* block)
{
    if (!entity)
        return;
    // An entity that arrives with another state would be missed by the shortened reset, so it is
    // noted. The note does not come from Select, so TopLevelSelection is given up until the next
    // reset.
    if (statesKnown_ && entity->State().Get() != knownState_) {
        NoteChangedState(entity);
        changesInOrder_ = false;
    }
    if (block) {
        block->Entities().add(entity, 1);
        return;
    }
    boxStale_ = true;
    add(entity, 1);
}

void CDrawing::TakeBox()
{
    box_.Reset();
    for (CListNode* n = getHead(); n; n = n->getNext()) {
        scratch_.Reset();
        static_cast<CEntityAttributes*>(n)->ExtendBox(box_, scratch_);
    }
    boxStale_ = false;
}

CEntityAttributes* CDrawing::EntityAt(std::uint32_t index) const
{
    if (index == 0)
        return static_cast<CEntityAttributes*>(getHead());
    if (index < getCount())
        return static_cast<CEntityAttributes*>(getAt(index));
    return static_cast<CEntityAttributes*>(getTail());
}

// Start with a null entity and pass both references back unchanged for each further step; block
// tells whose list the entity is in. With a block A of two entities, an empty B and a C of one,
// the walk after the top level is A1, A2, C1. When it returns false, entity keeps its last value.
bool CDrawing::NextEntity(CEntityAttributes*& entity, CBlock*& block, bool withBlocks) const
{
    CListNode* next;
    if (!entity) {
        block = nullptr;
        next = getHead();
    } else {
        next = entity->getNext();
    }
    CListNode* b = block;
    if (!next && withBlocks) {
        // Past the end of the drawing or of a block: the next non-empty block.
        b = block ? block->getNext() : blocks_.getHead();
        while (b && !static_cast<CBlock*>(b)->Entities().getHead())
            b = b->getNext();
        if (b)
            next = static_cast<CBlock*>(b)->Entities().getHead();
    }
    if (!next)
        return false;
    entity = static_cast<CEntityAttributes*>(next);
    block = static_cast<CBlock*>(b);
    return true;
}

void CDrawing::SetSelectionState(std::uint32_t value)
{
    selected_ = 0;
    for (CListNode* n = layers_.getHead(); n; n = n->getNext())
        static_cast<CLayer*>(n)->SetState(value);
    for (CListNode* n = blocks_.getHead(); n; n = n->getNext())
        static_cast<CBlock*>(n)->SetState(value);
    // After a reset to kCandidate and a selection of 3 among 10,000 entities, another reset to
    // kCandidate sets just those 3. A different value has to reach every entity, as the ones not
    // noted hold the old one.
    if (statesKnown_ && knownState_ == value) {
        for (CEntityAttributes* e : changedStates_)
            e->State().Set(value);
    } else {
        for (CListNode* n = blocks_.getHead(); n; n = n->getNext())
            for (CListNode* e = static_cast<CBlock*>(n)->Entities().getHead(); e; e = e->getNext())
                static_cast<CEntityAttributes*>(e)->State().Set(value);
        for (CListNode* e = getHead(); e; e = e->getNext())
            static_cast<CEntityAttributes*>(e)->State().Set(value);
    }
    changedStates_.clear();
    changesInOrder_ = true;
    statesKnown_ = true;
    knownState_ = value;
}

void CDrawing::NoteChangedState(CEntityAttributes* entity)
{
    try {
        changedStates_.push_back(entity);
    } catch (const std::bad_alloc&) {
        // Without room for the note the next reset sets every entity's state.
        statesKnown_ = false;
    }
}

void CDrawing::ForgetSelectionChanges()
{
    // Until the next SetSelectionState or Reset, this also makes KnownSelectedCount and
    // TopLevelSelection give no answer.
    statesKnown_ = false;
    std::vector<CEntityAttributes*>().swap(changedStates_);
}

std::optional<std::uint32_t> CDrawing::KnownSelectedCount() const
{
    // If the known state itself includes the selected bit, entities that were not noted are
    // selected too, and the notes cannot count them.
    if (!statesKnown_ || (knownState_ & CSelectState::kSelected))
        return std::nullopt;
    // Every selected entity left the known state and was noted.
    std::uint32_t n = 0;
    for (const CEntityAttributes* e : changedStates_)
        n += e->State().IsSelected() ? 1 : 0;
    return n;
}

// Works in two passes: the criterion's block and layer terms first mark the matching names, then
// each candidate entity is tested against the whole criterion.
bool CDrawing::Select(CSelector& selector)
{
    auto resetNames = [this] {
        for (CListNode* n = layers_.getHead(); n; n = n->getNext())
            static_cast<CLayer*>(n)->SetState(0);
        for (CListNode* n = blocks_.getHead(); n; n = n->getNext())
            static_cast<CBlock*>(n)->SetState(0);
    };
    resetNames();
    selector.Restart();
    while (selector.Next()) {
        const int k = selector.KeywordIndex();
        if (k != CSelector::kBlock && k != CSelector::kLayer)
            continue;
        const std::string filter = selector.FieldValue();
        CNodeList& list = k == CSelector::kBlock ? blocks_ : layers_;
        for (CListNode* n = list.getHead(); n; n = n->getNext()) {
            static_cast<CNamedEntry*>(n)->MatchFilter(filter.c_str(), CSelectState::kSelected);
        }
    }
    // Checked after the terms are read through and before the entity pass, so a syntax error
    // leaves selected_ and the notes as they were and clears only the name marks.
    if (selector.HasError()) {
        resetNames();
        return false;
    }
    // The first selection after a reset notes its changes in list order.
    const bool fresh = changedStates_.empty();
    bool inBlock = false;
    auto test = [&](CListNode* first, const CBlock* block) {
        for (CListNode* n = first; n; n = n->getNext()) {
            auto* e = static_cast<CEntityAttributes*>(n);
            if (!e->State().IsCandidate())
                continue;
            const std::uint32_t before = e->State().Get();
            if (selector.Matches(*e, block)) {
                e->State().SetSelected();
                // The count adds up over successive calls; SetSelectionState and Reset set it back
                // to 0.
                ++selected_;
                inBlock = inBlock || block;
            }
            // An entity that held the known state is noted when it leaves it
            // (also through a mark of the matching); one that did not is noted already.
            if (statesKnown_ && before == knownState_ && e->State().Get() != before)
                NoteChangedState(e);
        }
    };
    // Top-level entities go first and in list order, which is the order TopLevelSelection promises
    // for the notes.
    test(getHead(), nullptr);
    for (CListNode* n = blocks_.getHead(); n; n = n->getNext()) {
        auto* b = static_cast<CBlock*>(n);
        test(b->Entities().getHead(), b);
    }
    // Once lost, the order stays lost until the next reset: a second selection appends its notes
    // behind the first one's, where they need not follow the list.
    changesInOrder_ = changesInOrder_ && fresh && !inBlock;
    return true;
}

const std::vector<CEntityAttributes*>* CDrawing::TopLevelSelection() const
{
    if (!mox::sys::MechanismOn(mox::sys::Mechanism::TopLevelSelection))
        return nullptr;
    // The vector stays the drawing's own and changes with the next selection or reset, so it must
    // not be kept across either.
    return statesKnown_ && changesInOrder_ && !(knownState_ & CSelectState::kSelected) ? &changedStates_ : nullptr;
}
