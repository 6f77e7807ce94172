#pragma once
// CCadInfoTree: the rows of the drawing information control in its tree
// control, kept in step with the drawing document: a row per loaded drawing
// (type 13, data its number) with a "Layer" row (14) over its layers (11), a
// "Blöcke" row (15) over its blocks (10) and a "Selektierte Entities ..." row
// (16) over its selected entities (type = the entity's kind, data = its
// entity handle). Layer and block rows carry numbers of this object's own
// table, each naming its drawing and layer or block, so that a row of a
// drawing that is gone names nothing. Plain logic over the tree's dispatch
// interface.

#include "platform/automation/Dispatch.h"
#include "platform/handles/HandleTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBlock;
class CLayer;

namespace mox::caddoc {

class CCadDoc60;
class CCadDocument;

class CCadInfoTree {
public:
    enum RowType : long {
        kBlockRow = 10,
        kLayerRow = 11,
        kDrawingRow = 13,
        kLayersRow = 14,
        kBlocksRow = 15,
        kSelectedRow = 16,
    };
    // What a layer or block row names.
    struct Ref {
        std::uint32_t document = 0;
        CLayer* layer = nullptr;
        CBlock* block = nullptr;
    };
    // The texts of the three group rows.
    struct Texts {
        std::string layers = "Layer", blocks = "Blöcke", selected = "Selektierte Entities ...";
    };

    explicit CCadInfoTree(com::IDispatch* tree = nullptr) : tree_(tree) {}
    void SetTree(com::IDispatch* tree) { tree_ = tree; }
    com::IDispatch* Tree() const { return tree_; }

    // Removes every row (and forgets the numbers of layer and block rows).
    void Clear();
    // Rows of drawings that are no longer loaded go; drawings without a row get one.
    void Rebuild(const CCadDoc60& doc, const Texts& texts);
    // The selected-entity rows of every drawing merged with its selection in
    // iteration order; false when a row could not be inserted.
    //
    // With deferring on, the rows that a selection would insert into an empty
    // group wait until the next merge or Flush. A conversion selects each
    // rule's entities and resets the selection before the next rule: rows
    // inserted into an empty group and all taken out again by the reset leave
    // the tree as its first row alone would (the group opened, the tree's
    // selection on the row that takes the removed rows' place, the view
    // recomputed), so only the first waiting row is inserted then. Whoever
    // looks at the rows flushes first; the walk over the drawing (and the
    // entity handles it hands out) stays at the time of the selection.
    bool SyncSelection(const CCadDoc60& doc);
    void SetDeferring(bool on) { deferring_ = on; }
    bool HasWaiting() const { return !waiting_.empty(); }
    // Inserts the waiting rows as the selection would have inserted them.
    bool Flush();

    // The layer (and its drawing) or block a row's data names, or null.
    CLayer* LayerOf(long data, CCadDocument** document = nullptr) const;
    CBlock* BlockOf(long data) const;
    // The loaded drawing a drawing row's data names, or null.
    static CCadDocument* DrawingOf(long data);

    // Tree access.
    unsigned First(unsigned parent) const;
    unsigned Next(unsigned item) const;
    long Type(unsigned item) const;
    long Data(unsigned item) const;
    unsigned ChildOfType(unsigned parent, long type) const;

private:
    void Forget(std::uint32_t document);
    static constexpr long kExpand = 1; // the tree's insert flag: open the row's ancestors
    unsigned Insert(long type, long data, unsigned behind, unsigned parent, long flags = 0);
    unsigned InsertText(long type, const std::string& text, unsigned behind, unsigned parent);
    bool Remove(unsigned item);

    // The rows a selection would have inserted into an empty group: (kind, entity handle).
    struct Waiting {
        unsigned group = 0;
        std::vector<std::pair<long, long>> rows;
    };
    // Inserts rows into the empty group in order, each selected in the tree.
    bool InsertRows(unsigned group, const std::vector<std::pair<long, long>>& rows, std::size_t count);

    com::IDispatch* tree_;
    bool deferring_ = false;
    std::vector<Waiting> waiting_;
    HandleTable<Ref> refs_;
    std::vector<std::unique_ptr<Ref>> owned_;
};

} // namespace mox::caddoc
