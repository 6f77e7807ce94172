#include "caddoc/controls/CadInfoTree.h"

#include "cad/Block.h"
#include "cad/Drawing.h"
#include "cad/EntityAttributes.h"
#include "cad/Layer.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "controls/tree/Arbor60Proxy.h"

#include <algorithm>
#include <unordered_map>

namespace mox::caddoc {

using tree::Arbor60Proxy;

namespace {

bool isSelected(const CEntityAttributes& e) { return e.State().IsSelected(); }

} // namespace

unsigned CCadInfoTree::First(unsigned parent) const
{
    unsigned h = 0;
    if (!tree_)
        return 0;
    if (parent)
        Arbor60Proxy(tree_).GetFirstChild(parent, &h);
    else
        Arbor60Proxy(tree_).GetRoot(&h);
    return h;
}

unsigned CCadInfoTree::Next(unsigned item) const
{
    unsigned h = 0;
    if (tree_ && item)
        Arbor60Proxy(tree_).GetNextSameParent(item, &h);
    return h;
}

long CCadInfoTree::Type(unsigned item) const
{
    std::int32_t t = -1;
    if (tree_ && item)
        Arbor60Proxy(tree_).GetType(item, &t);
    return t;
}

long CCadInfoTree::Data(unsigned item) const
{
    std::int32_t d = 0;
    if (tree_ && item)
        Arbor60Proxy(tree_).GetData(item, &d);
    return d;
}

unsigned CCadInfoTree::ChildOfType(unsigned parent, long type) const
{
    for (unsigned h = First(parent); h; h = Next(h))
        if (Type(h) == type)
            return h;
    return 0;
}

// Every row is inserted visible: its ancestors open.
unsigned CCadInfoTree::Insert(long type, long data, unsigned behind, unsigned parent, long flags)
{
    unsigned h = 0;
    Arbor60Proxy(tree_).InsertData(type, data, behind, parent, flags | kExpand, &h);
    return h;
}

unsigned CCadInfoTree::InsertText(long type, const std::string& text, unsigned behind, unsigned parent)
{
    unsigned h = 0;
    Arbor60Proxy(tree_).InsertText(type, text, behind, parent, 0L, &h);
    return h;
}

bool CCadInfoTree::Remove(unsigned item)
{
    bool ok = false;
    Arbor60Proxy(tree_).RemoveItem(item, &ok);
    return ok;
}

void CCadInfoTree::Clear()
{
    // Waiting rows would go with all the others.
    waiting_.clear();
    if (tree_)
        Arbor60Proxy(tree_).RemoveContent();
    refs_.clear();
    owned_.clear();
}

void CCadInfoTree::Forget(std::uint32_t document)
{
    std::vector<Handle32> gone;
    refs_.forEach([&](Handle32 h, Ref* r) {
        if (r->document == document)
            gone.push_back(h);
    });
    for (Handle32 h : gone) {
        Ref* r = refs_.get(h);
        refs_.remove(h);
        owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [r](const auto& p) { return p.get() == r; }),
                     owned_.end());
    }
}

CCadDocument* CCadInfoTree::DrawingOf(long data) { return CCadDocument::FromNumber(std::uint32_t(data)); }

CLayer* CCadInfoTree::LayerOf(long data, CCadDocument** document) const
{
    const Ref* r = refs_.get(Handle32(data));
    CCadDocument* doc = r ? CCadDocument::FromNumber(r->document) : nullptr;
    if (document)
        *document = doc;
    return doc ? r->layer : nullptr;
}

CBlock* CCadInfoTree::BlockOf(long data) const
{
    const Ref* r = refs_.get(Handle32(data));
    return r && CCadDocument::FromNumber(r->document) ? r->block : nullptr;
}

void CCadInfoTree::Rebuild(const CCadDoc60& doc, const Texts& texts)
{
    if (!tree_)
        return;
    Flush();
    const auto& documents = doc.Documents();
    auto loaded = [&](long number) {
        return std::any_of(documents.begin(), documents.end(),
                           [&](const auto& d) { return long(d->Number()) == number; });
    };
    // Rows of drawings that are gone.
    for (unsigned h = First(0); h;) {
        const unsigned next = Next(h);
        if (Type(h) == kDrawingRow && !loaded(Data(h))) {
            Forget(std::uint32_t(Data(h)));
            Remove(h);
        }
        h = next;
    }
    unsigned previous = 0;
    for (const auto& d : documents) {
        unsigned row = 0;
        for (unsigned h = First(0); h && !row; h = Next(h))
            if (Type(h) == kDrawingRow && Data(h) == long(d->Number()))
                row = h;
        if (row) {
            previous = row;
            continue;
        }
        row = Insert(kDrawingRow, long(d->Number()), previous, 0);
        if (!row)
            continue;
        previous = row;
        const unsigned layers = InsertText(kLayersRow, texts.layers, 0, row);
        unsigned behind = 0;
        if (CDrawing* drawing = d->Drawing()) {
            for (CListNode* n = drawing->Layers().getHead(); n && layers; n = n->getNext()) {
                auto ref = std::make_unique<Ref>(Ref{d->Number(), static_cast<CLayer*>(n), nullptr});
                behind = Insert(kLayerRow, long(refs_.add(ref.get())), behind, layers) ?: behind;
                owned_.push_back(std::move(ref));
            }
        }
        const unsigned blocks = InsertText(kBlocksRow, texts.blocks, layers, row);
        behind = 0;
        if (CDrawing* drawing = d->Drawing()) {
            for (CListNode* n = drawing->Blocks().getHead(); n && blocks; n = n->getNext()) {
                auto ref = std::make_unique<Ref>(Ref{d->Number(), nullptr, static_cast<CBlock*>(n)});
                behind = Insert(kBlockRow, long(refs_.add(ref.get())), behind, blocks) ?: behind;
                owned_.push_back(std::move(ref));
            }
        }
        InsertText(kSelectedRow, texts.selected, blocks ? blocks : layers, row);
    }
}

bool CCadInfoTree::InsertRows(unsigned group, const std::vector<std::pair<long, long>>& rows, std::size_t count)
{
    unsigned last = 0;
    for (std::size_t i = 0; i < count && i < rows.size(); ++i) {
        const auto& [kind, handle] = rows[i];
        const unsigned h = last ? Insert(kind, handle, last, 0) : Insert(kind, handle, 0, group);
        if (!h)
            return false;
        last = h;
        bool ok = false;
        Arbor60Proxy(tree_).SelectItem(h, false, &ok);
    }
    return true;
}

bool CCadInfoTree::Flush()
{
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (const Waiting& w : waiting)
        if (!InsertRows(w.group, w.rows, w.rows.size()))
            return false;
    return true;
}

bool CCadInfoTree::SyncSelection(const CCadDoc60& /*doc*/)
{
    if (!tree_)
        return true;
    for (unsigned drawingRow = First(0); drawingRow; drawingRow = Next(drawingRow)) {
        if (Type(drawingRow) != kDrawingRow)
            continue;
        CCadDocument* d = DrawingOf(Data(drawingRow));
        const unsigned group = ChildOfType(drawingRow, kSelectedRow);
        if (!d || !group)
            continue;
        // The walk over the drawing: every entity once (only an entity of a
        // block could come again, through another insert), with its handle.
        // The document walks it once and keeps the order.
        auto walk = [&](auto&& f) { d->ForEachEntityOnce([&](CEntityAttributes* e) { f(*e, long(d->HandleOf(e))); }); };
        // After a reset the drawing knows that nothing is selected: no walk
        // then. Entities without a handle yet get theirs in the same order
        // from the walk after the next selection.
        // (What KnowsNothingSelected answers, with the count, so that the rows
        // of a large selection are not grown step by step.)
        std::vector<std::pair<long, long>> selected;
        const std::optional<std::uint32_t> known =
            d->Drawing() ? d->Drawing()->KnownSelectedCount() : std::optional<std::uint32_t>(0);
        if (known)
            selected.reserve(*known);
        if (known != std::optional<std::uint32_t>(0))
            d->ForEachSelectedOnce(
                [&](CEntityAttributes* e) { selected.emplace_back(long(e->Kind()), long(d->HandleOf(e))); });
        // Rows that waited for this group: all of them when the selection
        // goes on, the first alone when this merge takes them all out again.
        if (auto w = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& x) { return x.group == group; });
            w != waiting_.end()) {
            const Waiting waiting = std::move(*w);
            waiting_.erase(w);
            if (!InsertRows(group, waiting.rows, selected.empty() ? 1 : waiting.rows.size()))
                return false;
        }
        // The rows there now, in order; for each entity handle its first row,
        // whether the walk met the entity and whether that row was taken out.
        struct Entry {
            std::size_t first;
            bool met = false;
            bool removed = false;
        };
        std::vector<std::pair<unsigned, long>> rows;
        std::unordered_map<long, Entry> rowOf;
        for (unsigned h = First(group); h; h = Next(h)) {
            rowOf.emplace(Data(h), Entry{rows.size()});
            rows.emplace_back(h, Data(h));
        }
        // Into an empty group the selection inserts its rows in walk order,
        // each selected in the tree: that waits when deferring.
        if (rows.empty() && !selected.empty()) {
            if (deferring_) {
                waiting_.push_back(Waiting{group, std::move(selected)});
                continue;
            }
            if (!InsertRows(group, selected, selected.size()))
                return false;
            continue;
        }
        // Nothing selected and at most one row: the merge takes out what is
        // there in one call, without a second walk.
        if (selected.empty() && rows.size() <= 1) {
            bool ok = false;
            Arbor60Proxy(tree_).RemoveAllChilds(group, &ok);
            continue;
        }
        // Rows to remove wait until a row is inserted or the walk ends, so
        // that a reset of the selection removes them all in one call: the
        // tree then updates its view once, not once per row. The order of
        // removals and inserts stays the walk's.
        std::vector<unsigned> removals;
        bool inserted = false;
        auto removeWaiting = [&] {
            for (unsigned h : removals)
                Remove(h);
            removals.clear();
        };
        unsigned last = 0;
        bool failed = false;
        walk([&](CEntityAttributes& e, long handle) {
            if (failed)
                return;
            auto row = rowOf.find(handle);
            Entry* entry = row != rowOf.end() ? &row->second : nullptr;
            if (entry)
                entry->met = true;
            if (isSelected(e)) {
                if (entry && !entry->removed) {
                    last = rows[entry->first].first;
                    return;
                }
                removeWaiting();
                inserted = true;
                const unsigned h = last ? Insert(e.Kind(), handle, last, 0) : Insert(e.Kind(), handle, 0, group);
                if (!h) {
                    failed = true;
                    return;
                }
                last = h;
                bool ok = false;
                Arbor60Proxy(tree_).SelectItem(h, false, &ok);
            } else if (entry && !entry->removed) {
                // Taken out; a further row of the same entity stays, as it always did.
                removals.push_back(rows[entry->first].first);
                entry->removed = true;
            }
        });
        if (failed)
            return false;
        // Rows of entities the walk no longer meets.
        for (const auto& [h, data] : rows)
            if (!rowOf.at(data).met)
                removals.push_back(h);
        bool all = !inserted && removals.size() == rows.size();
        for (std::size_t i = 0; all && i < rows.size(); ++i)
            all = removals[i] == rows[i].first;
        if (all) {
            bool ok = false;
            Arbor60Proxy(tree_).RemoveAllChilds(group, &ok);
        } else {
            removeWaiting();
        }
    }
    return true;
}

} // namespace mox::caddoc
