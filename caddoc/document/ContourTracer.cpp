/*
 * Chains entities into contours by comparing their end points. All items lie in one list, where a
 * chain is a run of neighbours: its first item carries kChainStart, and the run lasts until the
 * next item that carries the flag or is closed. AddSelected stores the placement, lets Link attach
 * the new item to a chain it touches, then lets Merge bring a second chain to the item's free end;
 * both move entries and flags together so that the runs stay whole. First and Next walk the same
 * list by index, and Next yields nothing until First has succeeded.
 */
#include "caddoc/document/ContourTracer.h"

#include "cad/EntityIds.h"
#include "caddoc/ModuleSettings.h"
#include "caddoc/document/CoordSysStore.h"
#include "platform/handles/HandleTable.h"

#include <algorithm>
#include <cmath>

namespace mox::caddoc {

namespace {

// Module-wide, used on the user-interface thread only.
std::vector<std::unique_ptr<CContourTracer>>& tracers()
{
    static std::vector<std::unique_ptr<CContourTracer>> list;
    return list;
}

// The table holds plain pointers to items owned by the tracers' items_, so a handle has to leave
// it before its item is destroyed.
HandleTable<CTraceItem>& itemHandles()
{
    static HandleTable<CTraceItem> table;
    return table;
}

// A value that does not convert to a number counts as false.
bool isTrue(const com::Variant& v)
{
    std::int32_t n = 0;
    return v.toLong(n) == com::S_OK && n != 0;
}

} // namespace

CContourTracer::~CContourTracer()
{
    for (auto& e : items_)
        itemHandles().remove(e.handle);
}

CContourTracer* CContourTracer::Find(long number)
{
    for (auto& t : tracers())
        if (t->Number() == number)
            return t.get();
    return nullptr;
}

CContourTracer* CContourTracer::FindOrCreate(long number)
{
    if (CContourTracer* t = Find(number))
        return t;
    // The list owns the tracers through pointers, so a tracer keeps its address when the list
    // grows.
    tracers().push_back(std::make_unique<CContourTracer>(number));
    return tracers().back().get();
}

void CContourTracer::Destroy(long number)
{
    auto& list = tracers();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t->Number() == number; });
    if (it != list.end())
        list.erase(it);
}

CTraceItem* CContourTracer::Item(std::uint32_t handle) { return itemHandles().get(handle); }

std::vector<std::uint32_t> CContourTracer::ItemHandles() const
{
    std::vector<std::uint32_t> out;
    for (const auto& e : items_)
        out.push_back(e.handle);
    return out;
}

// The output is cleared first because GetValue can fail before touching it; otherwise a point left
// from the previous chain would be compared again.
bool CContourTracer::Start(CTraceValues& values, const CTraceItem& item, com::Variant& out) const
{
    out.clear();
    return item.GetValue(values, &out, RuleValue::kStartPoint);
}

bool CContourTracer::End(CTraceValues& values, const CTraceItem& item, com::Variant& out) const
{
    out.clear();
    return item.GetValue(values, &out, RuleValue::kEndPoint);
}

// An item whose value cannot be read counts as open.
bool CContourTracer::Closed(CTraceValues& values, const CTraceItem& item) const
{
    com::Variant v;
    return item.GetValue(values, &v, RuleValue::kClosed) && isTrue(v);
}

bool CContourTracer::ChainEnd(CTraceValues& values, std::size_t index) const
{
    if (index + 1 >= items_.size())
        return true;
    const CTraceItem& following = *items_[index + 1].item;
    return following.Has(CTraceItem::kChainStart) || Closed(values, following);
}

bool CContourTracer::Meets(const com::Variant& a, const com::Variant& b) const
{
    const auto* x = a.doubles();
    const auto* y = b.doubles();
    if (!x || !y || x->size() != y->size())
        return false;
    // The tolerance applies to each coordinate, not to the distance: with 0.01, points 0.008 apart
    // in both X and Y meet although they lie about 0.011 apart.
    double tolerance = moduleSettings().tracePrecision;
    for (std::size_t i = 0; i < x->size(); ++i)
        if (std::fabs((*x)[i] - (*y)[i]) > tolerance)
            return false;
    return true;
}

std::vector<CContourTracer::Chain> CContourTracer::Chains(CTraceValues& values, long search) const
{
    std::vector<Chain> chains;
    if (search == 0)
        return chains;
    // The limit bounds where a chain may start, not where it ends: with search 2 and a chain over
    // items 0 to 2, the result is still {0, 2}.
    std::size_t limit = search < 0 ? items_.size() : std::min<std::size_t>(items_.size(), std::size_t(search));
    std::size_t i = 0;
    while (i < limit) {
        const CTraceItem& item = *items_[i].item;
        // Stand-alone and closed items keep the kChainStart they were created with, so the flag
        // alone does not tell that an item can be linked.
        if (item.Has(CTraceItem::kStandAlone) || Closed(values, item) || !item.Has(CTraceItem::kChainStart)) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (!ChainEnd(values, last))
            ++last;
        chains.push_back({i, last});
        i = last + 1;
    }
    return chains;
}

void CContourTracer::MoveChain(Chain chain, std::size_t target, bool reversed)
{
    std::vector<Entry> moved;
    for (std::size_t i = chain.first; i <= chain.last; ++i)
        moved.push_back(std::move(items_[i]));
    items_.erase(items_.begin() + chain.first, items_.begin() + chain.last + 1);
    // The target was counted before the erase: moving items 0 and 1 to stand before item 4 inserts
    // them at index 2.
    if (target > chain.last)
        target -= moved.size();
    if (reversed) {
        // Turning a chain round takes both steps, the opposite order and a flip of each item, or
        // neighbouring ends would no longer touch.
        std::reverse(moved.begin(), moved.end());
        for (auto& e : moved)
            e.item->Reverse();
    }
    items_.insert(items_.begin() + target, std::make_move_iterator(moved.begin()),
                  std::make_move_iterator(moved.end()));
}

CContourTracer::Joined CContourTracer::Link(CTraceValues& values, Entry& entry, long search, std::size_t& at)
{
    CTraceItem& item = *entry.item;
    if (item.Has(CTraceItem::kStandAlone) || Closed(values, item))
        return Joined::None;
    // The results of these two reads are not checked: a point that stayed empty has no coordinates
    // and meets nothing.
    com::Variant itemStart, itemEnd, first, last, single;
    Start(values, item, itemStart);
    End(values, item, itemEnd);
    for (const Chain& chain : Chains(values, search)) {
        CTraceItem& head = *items_[chain.first].item;
        CTraceItem& tail = *items_[chain.last].item;
        // At the chain's start, unless its first item takes no predecessor.
        if (!head.Has(CTraceItem::kNoPredecessor) && Start(values, head, first)) {
            // The unreversed fit is tried first, so an item is turned only when its end does not
            // meet the chain.
            bool endMeets = Meets(itemEnd, first);
            if (endMeets || Meets(itemStart, first)) {
                if (!endMeets)
                    item.Reverse();
                // The new item still has kChainStart from AddSelected and becomes the head, so the
                // old head must give the flag up or the chain would split there.
                head.SetFlag(CTraceItem::kChainStart, false);
                items_.insert(items_.begin() + chain.first, std::move(entry));
                at = chain.first;
                return Joined::Prepended;
            }
        }
        // At its end; a one-item chain whose item takes no predecessor may turn round.
        bool haveEnd = End(values, tail, last);
        // Example: the only item runs from (0,0) to (5,0) and takes no predecessor, and the new
        // one runs from (0,0) to (0,3). The old item is reversed, and the contour runs (5,0),
        // (0,0), (0,3).
        bool haveSingle =
            chain.first == chain.last && head.Has(CTraceItem::kNoPredecessor) && Start(values, head, single);
        bool reverseChain = false, reverseItem = false, joined = true;
        if (haveEnd && Meets(itemStart, last)) {
        } else if (haveSingle && Meets(itemStart, single)) {
            reverseChain = true;
        } else if (haveEnd && Meets(itemEnd, last)) {
            reverseItem = true;
        } else if (haveSingle && Meets(itemEnd, single)) {
            reverseChain = reverseItem = true;
        } else {
            joined = false;
        }
        if (!joined)
            continue;
        if (reverseChain)
            head.Reverse();
        if (reverseItem)
            item.Reverse();
        // The item now continues a chain; with the flag left on, ChainEnd would stop just before
        // it.
        item.SetFlag(CTraceItem::kChainStart, false);
        items_.insert(items_.begin() + chain.last + 1, std::move(entry));
        at = chain.last + 1;
        return Joined::Appended;
    }
    return Joined::None;
}

// Looks for a second chain at the end of the item that Link left free: its end after Appended, its
// start after Prepended. At most one chain is moved.
void CContourTracer::Merge(CTraceValues& values, std::size_t at, Joined how, long search)
{
    CTraceItem& item = *items_[at].item;
    com::Variant point, first, last;
    if (how == Joined::Appended) {
        End(values, item, point);
        // The chains are determined anew because Link's insertion has shifted the indexes.
        for (const Chain& chain : Chains(values, search)) {
            // The item's own chain is passed over, or a contour could be joined to itself.
            if (chain.first <= at && at <= chain.last)
                continue;
            bool forward = Start(values, *items_[chain.first].item, first) && Meets(first, point);
            bool backward = !forward && End(values, *items_[chain.last].item, last) && Meets(last, point);
            if (!forward && !backward)
                continue;
            MoveChain(chain, at + 1, backward);
            // The moved chain continues the item's chain: none of its items
            // starts a chain any more, whichever way round it arrived.
            std::size_t count = chain.last - chain.first + 1;
            // A chain taken from before the item shifts the item down by count: with the item at 4
            // and the chain at 0 to 1, the item ends at 2 and the chain at 3 to 4.
            std::size_t from = chain.first > at ? at + 1 : at + 1 - count;
            for (std::size_t i = from; i < from + count; ++i)
                items_[i].item->SetFlag(CTraceItem::kChainStart, false);
            return;
        }
    } else if (how == Joined::Prepended && !item.Has(CTraceItem::kNoPredecessor)) {
        Start(values, item, point);
        for (const Chain& chain : Chains(values, search)) {
            if (chain.first <= at && at <= chain.last)
                continue;
            bool forward = End(values, *items_[chain.last].item, last) && Meets(last, point);
            bool backward = !forward && Start(values, *items_[chain.first].item, first) && Meets(first, point);
            if (!forward && !backward)
                continue;
            MoveChain(chain, at, backward);
            // The item was the head of its chain until now and becomes an inner item.
            item.SetFlag(CTraceItem::kChainStart, false);
            // The moved chain now leads: its new first item starts the chain, no other one does.
            std::size_t count = chain.last - chain.first + 1;
            // A chain from behind lands at the item's old index. One from in front ends just
            // before the item, which keeps its index: item at 5, chain of two, so from is 3.
            std::size_t from = chain.first > at ? at : at - count;
            for (std::size_t i = from; i < from + count; ++i)
                items_[i].item->SetFlag(CTraceItem::kChainStart, i == from);
            return;
        }
    }
}

std::uint32_t CContourTracer::AddSelected(CTraceValues& values, std::uint32_t entity, const CCoordSystem& placement,
                                          long properties, bool doubles, long search, long extraData)
{
    // Equal placements share one record and therefore one handle, which lets the duplicate test
    // below compare handles instead of systems.
    std::uint32_t system = CoordSysStore::Store(placement, moduleSettings().traceTolerance);
    if (!system)
        return 0;
    std::uint32_t callerFlags = std::uint32_t(properties) & CTraceItem::kCallerMask;
    if (doubles) {
        // Both sides masked, so caller bits outside 0x24 never hide a duplicate.
        for (const auto& e : items_)
            if (e.item->Entity() == entity && e.item->CoordSys() == system
                && (e.item->Flags() & CTraceItem::kCallerMask) == callerFlags) {
                CoordSysStore::Remove(system); // the duplicate keeps its own reference
                return e.handle;
            }
    }
    Entry entry;
    // The item takes over the reference from Store and starts as a chain of its own; Link clears
    // the flag if it appends the item.
    entry.item = std::make_unique<CTraceItem>(entity, system, callerFlags | CTraceItem::kChainStart, extraData);
    entry.handle = itemHandles().add(entry.item.get());
    std::uint32_t handle = entry.handle;
    std::size_t at = 0;
    // Link moves the entry into items_ only when it finds a chain. After None the entry is still
    // whole and goes to the end of the list.
    Joined how = Link(values, entry, search, at);
    if (how == Joined::None)
        items_.push_back(std::move(entry));
    else
        Merge(values, at, how, search);
    return handle;
}

std::uint32_t CContourTracer::First(CTraceValues& values, com::Variant* segment, long* flags)
{
    // Reading becomes valid again only after the first segment was read, so Next returns 0 after a
    // failed First.
    readingValid_ = false;
    if (flags)
        *flags = 0;
    if (items_.empty() || !segment)
        return 0;
    reading_ = 0;
    const Entry& e = items_[0];
    if (!e.item->GetValue(values, segment, RuleValue::kFirstSegment))
        return 0;
    readingValid_ = true;
    if (flags)
        *flags = long(e.item->Flags() & CTraceItem::kReadMask);
    return e.handle;
}

std::uint32_t CContourTracer::Next(CTraceValues& values, com::Variant* segment, long* flags)
{
    long dummy = 0;
    long& f = flags ? *flags : dummy;
    if (!readingValid_ || reading_ >= items_.size() || !segment) {
        f = 0;
        return 0;
    }
    const Entry& current = items_[reading_];
    if (current.item->GetValue(values, segment, RuleValue::kNextSegment)) {
        // Only this bit is cleared in the caller's variable, so the caller has to pass back the
        // flags of the previous call for kReversed to persist.
        f &= ~long(CTraceItem::kChainStart);
        return current.handle;
    }
    // The current item has no more segments, so reading goes on with the next item, across chain
    // borders too; kChainStart in the flags shows where a new chain begins.
    ++reading_;
    if (reading_ >= items_.size()) {
        readingValid_ = false;
        f = 0;
        return 0;
    }
    const Entry& following = items_[reading_];
    // An item that gives no first segment ends the whole reading; the items after it are not
    // tried.
    if (!following.item->GetValue(values, segment, RuleValue::kFirstSegment)) {
        readingValid_ = false;
        f = 0;
        return 0;
    }
    f = long(following.item->Flags() & CTraceItem::kReadMask);
    return following.handle;
}

} // namespace mox::caddoc
