#pragma once
// The contour expert (profile section 5): every entity of a contour rule
// becomes a contour item; items whose ends meet are chained into contours
// (end points looked up in a hash grid, never all pairs). The geometry of
// all contours is written once as the MPR contour section; each contour
// macro names the element ranges it machines with EA and EE.

#include "app/conversion/CtrPolygon.h"
#include "app/conversion/Expert.h"

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class CCtrContour;

// One traced entity.
class CCtrItem {
public:
    enum : std::uint32_t {
        kRelative = 0x0002,
        kSingle = 0x0004,
        kByOrder = 0x0020,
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
    CPoint3D points[2]; // start (10001) and end (10003) as drawn
    bool readable[2] = {false, false};
    CCtrContour* contour = nullptr;

    bool Swapped() const { return flags & kSwapped; }
    // The start (end = false) or end point in the item's own direction.
    bool Point(bool end, CPoint3D& out) const;
    // The parameter values of XA/YA/ZA (start) or XE/YE/ZE (end), swapped items exchanged.
    void Params(bool end, const CParaValue* out[3]) const;
};

// A chain of items in machining order.
class CCtrContour {
public:
    std::deque<CCtrItem*> items;
    std::uint64_t sequence = 0; // creation order: later contours are tried first
    bool alive = true;
    // Reverses the direction of the whole chain.
    void Reverse();
};

// An element range of a contour (items while joining, element numbers after the output).
struct CCtrSpan {
    std::int32_t contour = 0, first = 0, last = 0;
    CCtrItem* item = nullptr;
};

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
    void Attach(CCtrItem* item);
    // Element range of the item, and of the references attached to it.
    void Resolve(const CCtrItem* item, std::int32_t contour, std::int32_t first, std::int32_t last);
    // Sorts the spans and joins those that continue each other.
    void JoinSpans();
    CMacroSubItem* CreateSubItem(CMacro* macro, std::int32_t data) override;
    void Write(CMprFile& mpr, CDocConnection& c) override;
    void Dump(CDocConnection& c, const std::string& text) const override;
};

class CExpertContoures : public CExpert {
public:
    explicit CExpertContoures(CDocConnection& connection);
    ~CExpertContoures() override;

    void Setup();
    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;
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

    // The contours in output order (tests and dumps).
    std::vector<const CCtrContour*> Contours() const;
    void Dump(const CCtrItem* marked, const std::string& title) const;

    bool checkDuplicates = true;
    std::int32_t searchDepth = -1;
    bool polygonDoubles = false;
    std::int32_t polygonSearch = 10;
    bool dumpItems = false;

private:
    struct Key {
        std::int64_t v[3];
        bool operator==(const Key& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return std::size_t(k.v[0] * 73856093LL ^ k.v[1] * 19349663LL ^ k.v[2] * 83492791LL);
        }
    };
    struct DupKey {
        std::int32_t entity, coorSys;
        std::uint32_t marks;
        bool operator==(const DupKey& o) const
        {
            return entity == o.entity && coorSys == o.coorSys && marks == o.marks;
        }
    };
    struct DupHash {
        std::size_t operator()(const DupKey& k) const
        {
            return std::size_t(k.entity) * 31 + std::size_t(k.coorSys) * 17 + k.marks;
        }
    };

    bool PointMatches(const CCtrItem& p, bool pEnd, const CCtrItem& q, bool qEnd) const;
    // Contour ends meeting the point: later contours first, bounded by the search depth.
    std::vector<CCtrContour*> Candidates(const CCtrItem& p, bool pEnd, const CCtrContour* exclude) const;
    void IndexEnds(CCtrContour* c);
    Key CellOf(const CCtrItem& item, bool end, const int offset[3]) const;
    bool ExtendContour(CCtrItem* item);
    void JoinContours(CCtrContour* grown);
    bool Extendable(const CCtrContour& c) const;
    void BuildPolygon(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks);

    std::vector<std::unique_ptr<CCtrItem>> items_;
    std::list<CCtrContour> contours_;
    std::unordered_map<Key, std::vector<CCtrContour*>, KeyHash> ends_;
    std::unordered_map<DupKey, std::vector<CCtrItem*>, DupHash> dups_;
    std::unordered_map<std::int32_t, CCtrItem*> byId_;
    CNodeList contourMacros_;
    std::vector<std::unique_ptr<CCtrPolygon>> polygons_;
    CNodeList polygonMacros_;
    std::int32_t nextPolygonKey_ = 0;
    std::uint64_t sequence_ = 0;
    std::int32_t nextId_ = 0;
    double tolerance_ = 0.001;
};
