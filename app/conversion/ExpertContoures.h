#pragma once
// The contour expert (profile section 5): every entity of a contour rule
// becomes a contour item; items whose ends meet are chained into contours.
// The contours stand in one item list, each a stretch of it; a new item is
// tried against the contours from the list's tail backwards, bounded by the
// search depth in items. The open ends are found in a hash grid and the
// items behind a contour are counted in a Fenwick tree, so a search never
// walks the list yet picks the contour the backward walk would pick. The
// geometry of all contours is written once as the MPR contour section; each
// contour macro names the element ranges it machines with EA and EE.

#include "app/conversion/CtrEndIndex.h"
#include "app/conversion/CtrPolygon.h"
#include "app/conversion/Expert.h"
#include "app/conversion/RuleMarks.h"
#include "base/Blocks.h"
#include "platform/threads/Mechanisms.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CCtrContour;

// One traced entity.
class CCtrItem {
public:
    enum : std::uint32_t {
        kRelative = RuleMark::kRelative, // the rule's marks as they come
        kSingle = RuleMark::kSingle,
        kByOrder = RuleMark::kByOrder,
        kContour = 0x0800,
        kFirst = 0x1000,
        kSwapped = 0x2000,
        kClosed = 0x4000
    };
    CParaBlock params;
    std::uint32_t flags = 0;
    std::int32_t hCoorSys = 0;
    std::int32_t hEntity = 0;
    std::int32_t id = 0; // counter of the run: keys attached references
    CPoint3D points[2]; // start (kStartPoint) and end (kEndPoint) as drawn
    bool readable[2] = {false, false};
    std::int32_t elements = 0; // written for it in the contour section
    CCtrContour* contour = nullptr;
    CCtrItem* nextDup = nullptr; // the next item made for the same entity, system and marks

    bool Swapped() const { return flags & kSwapped; }
    // The start (end = false) or end point in the item's own direction.
    bool Point(bool end, CPoint3D& out) const;
    // The parameter values of XA/YA/ZA (start) or XE/YE/ZE (end), swapped items exchanged.
    void Params(bool end, const CParaValue* out[3]) const;
};

// A chain of items in machining order: one stretch of the expert's item
// list. Its place in the list is its slot; a contour joined into another
// one is dead (no items) and keeps its slot, so the slots of the living
// contours stay in list order.
class CCtrContour {
public:
    std::vector<CCtrItem*> items;
    std::size_t slot = 0;
    bool alive = true;
    // Reverses the direction of the whole chain in place: the order, every
    // item's swapped mark, and the first mark moves to the new first item.
    void Reverse();

private:
    friend class CExpertContoures;
    CCtrCell cells_[2] = {}; // where the open ends stand in the end index
    int cellCount_ = 0;
    std::uint64_t seen_ = 0; // the search that last collected this contour
};

// An element range of a contour (items while joining, element numbers after the output).
struct CCtrSpan {
    std::int32_t contour = 0, first = 0, last = 0;
    CCtrItem* item = nullptr;
};

// Items and contours of a run, in the order made, each where it was made
// until Clear: taken in blocks of many, so that a run of many entities costs
// few allocations.
template <class T>
using CCtrStore = CBlocks<T, 256>;

// The reference of a macro attached to a contour item (an "NC-Neu" macro).
class CCtrAttachRef : public CMacroSubItem {
public:
    CCtrAttachRef(CMacro* attached, std::int32_t itemId) : CMacroSubItem(attached), itemId(itemId) {}
    std::int32_t itemId;
    std::int32_t contour = 0;
    std::int32_t element = 0;
};

class CMacroContour : public CMacro {
public:
    using CMacro::CMacro;
    std::vector<CCtrSpan> spans;
    // A span for the item unless one waits for it already.
    void Attach(CCtrItem* item);
    // Element range of the item, and of the references attached to it.
    void Resolve(const CCtrItem* item, std::int32_t contour, std::int32_t first, std::int32_t last);
    // Sorts the spans and joins those that continue each other.
    void JoinSpans();
    CMacroSubItem* CreateSubItem(CMacro* macro, std::int32_t data) override;
    void Write(CMprFile& mpr, CDocConnection& c) override;
    void Dump(CDocConnection& c, const std::string& text) const override;

private:
    // The place of each unresolved span by its item: one macro collects
    // every item of its rule, so neither Attach nor Resolve walks the spans.
    boost::unordered_flat_map<const CCtrItem*, std::size_t> attached_;
};

class CExpertContoures : public CExpert {
public:
    explicit CExpertContoures(CDocConnection& connection);
    ~CExpertContoures() override;

    void Setup();
    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;
    // Ends the chaining: no item is added after it until Clear.
    void WriteSection(CMprFile& mpr) override { WriteContours(mpr); }
    void HandOver(CMacroList& collection) override;
    // The polygon files follow a written MPR file; when it could not be
    // written the earlier polygon files stay with the earlier MPR file.
    void AfterFile(bool written) override;
    void Clear() override;

    // The item that stands for the current selected entity (new, or an equal old one).
    CCtrItem* AddItem(std::int32_t marks);
    void WriteContours(CMprFile& mpr);
    // The group of the template's NM value (a new one for a new value); none without memory.
    CCtrPolygon* FindPolygon();
    // One file per group; groups whose names give the same file are an error (61290, level 3).
    void WritePolygonFiles();

    // The contours in output order, and the items in the order they were made (tests and dumps).
    std::vector<const CCtrContour*> Contours() const;
    std::vector<const CCtrItem*> Items() const;
    void Dump(const CCtrItem* marked, const std::string& title) const;

    bool checkDuplicates = true;
    std::int32_t searchDepth = -1;
    bool polygonDoubles = false;
    std::int32_t polygonSearch = 10;
    bool dumpItems = false;
    // Threads that make the lines of the contour section (0: one per core, 1:
    // none besides this one, the default with the mechanism
    // ctr-section-workers off).
    unsigned writerThreads = mox::sys::MechanismOn(mox::sys::Mechanism::CtrSectionWorkers) ? 0 : 1;

private:
    // Items made for the same entity, system and marks may be equal.
    struct DupKey {
        std::int32_t entity, coorSys;
        std::uint32_t marks;
        bool operator==(const DupKey& o) const
        {
            return entity == o.entity && coorSys == o.coorSys && marks == o.marks;
        }
    };
    struct DupHash {
        std::size_t operator()(const DupKey& k) const;
    };
    static DupKey KeyOf(const CCtrItem& item)
    {
        return {item.hEntity, item.hCoorSys, item.flags & (CCtrItem::kRelative | CCtrItem::kSingle | CCtrItem::kByOrder)};
    }
    // Item counts per contour slot with prefix sums in O(log n).
    class SlotCounts {
    public:
        void Clear() { std::vector<std::int64_t>(1, 0).swap(tree_); } // its memory too
        void Append(std::int64_t count);
        void Add(std::size_t slot, std::int64_t delta);
        // The items of the slots 0 to slot (none for slot -1).
        std::int64_t Upto(std::ptrdiff_t slot) const;
        std::int64_t Total() const { return Upto(std::ptrdiff_t(tree_.size()) - 2); }

    private:
        std::vector<std::int64_t> tree_ = std::vector<std::int64_t>(1, 0); // 1-based Fenwick tree
    };

    bool PointMatches(const CCtrItem& p, bool pEnd, const CCtrItem& q, bool qEnd) const;
    // How the chain b (its first and last item) meets the ends of contour a:
    // 1 a's end at b's start, 2 a's end at b's end, 3 a's start at b's start,
    // 4 a's start at b's end; 0 none. A chain of more than one item whose
    // first item is ByOrder is never turned round.
    int Touch(const CCtrContour& a, const CCtrItem& bFirst, const CCtrItem& bLast, bool bSingle) const;
    // Adds the extendable contours with an end within the tolerance of the
    // first point, then of the second, to out, each once per search.
    void CollectNear(const CCtrItem& p, bool pEnd, const CCtrItem& q, bool qEnd, std::vector<CCtrContour*>& out) const;
    // The search budget in items: the depth when it is above 0, else the whole list.
    std::int64_t Budget() const;
    void Index(CCtrContour& c);
    void Unindex(CCtrContour& c);
    CCtrCell CellOf(const CCtrItem& item, bool end, const int offset[3]) const;
    bool ExtendContour(CCtrItem* item);
    void JoinContours(CCtrContour* grown);
    bool Extendable(const CCtrContour& c) const;
    void BuildPolygon(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks);

    CCtrStore<CCtrItem> items_; // items stay where they were made until Clear
    // Every contour made in this run, in slot order; dead ones stay until
    // Clear, so nothing that refers to a contour ever reaches freed memory.
    CCtrStore<CCtrContour> contours_;
    SlotCounts counts_;
    // The open ends of the living extendable contours, and only those.
    CCtrEndIndex ends_;
    // Per axis the lowest and highest grid cell that ever held an end: a
    // neighbour cell outside them is not looked up (in a flat drawing every
    // end lies in one layer of cells).
    std::int64_t cellLow_[3], cellHigh_[3];
    void ForgetCellRange();
    mutable std::uint64_t search_ = 0;
    // The first item of each key; the items of a key follow, first to last,
    // through their nextDup.
    boost::unordered_flat_map<DupKey, CCtrItem*, DupHash> dupFirst_;
    CNodeList contourMacros_;
    std::vector<std::unique_ptr<CCtrPolygon>> polygons_;
    CNodeList polygonMacros_;
    std::int32_t nextPolygonKey_ = 0;
    std::int32_t nextId_ = 0;
    double tolerance_ = 0.001;
};
