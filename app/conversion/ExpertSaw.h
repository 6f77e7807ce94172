#pragma once
// The saw expert (profile section 4): a line becomes one saw cut, every
// segment of a polyline a cut of its own; a line or segment without length
// is no cut. Lines with the double-line mark wait in a list of their own
// until the end of the passes, when two parallel lines of equal length side
// by side become one cut of their distance as width, with the side of the
// second line as working side.

#include "app/conversion/Expert.h"
#include "base/ListWalkIndex.h"
#include "base/SortedListIndex.h"

class CMacroSaw;

class CExpertSaw : public CExpert {
public:
    explicit CExpertSaw(CDocConnection& connection);
    ~CExpertSaw() override;

    void Reset() override;
    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;
    // Pairs the double lines; then hands every cut to the collection.
    void Finish() override;
    void HandFinished(CMacroList& collection) override;
    void Clear() override;

    // Pairs the macros of the double-line list in list order: each with the
    // first later partner that the double-line test accepts; the pairs go
    // into target in sorted order, the rest is deleted (61239).
    void PairDoubleLines(CNodeList& target);

    CNodeList& DoubleLines() { return doubleLines_; }

    // Tests: cuts placed into the unsorted list by the list's own walk from
    // its cursor, the reference that the walk index is checked against.
    static inline bool walkByList = false;

private:
    std::unique_ptr<CMacroSaw> Make(std::int32_t macro, std::int32_t priority);
    // Whether a cut of this length is one: longer than the join tolerance.
    bool HasLength(double length) const;
    // Names the selected element as a cut without length in the log.
    void LogNoLength(double length) const;
    // False (named in the log) for a line of no length within the join tolerance.
    bool LineHasLength() const;
    void BuildLine(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks);
    void BuildPolyline(CNodeList& pending, std::int32_t macro, std::int32_t priority);

    // Owns its nodes.
    struct OwningList : CNodeList {
        ~OwningList() override { deleteAll(); }
    } doubleLines_;
    // Cuts arrive in the drawing's order: the indexes find their places in the
    // sorted lists. The cuts of a polyline are appended as they come, so the
    // expert's own list is no longer sorted once it holds any: lines are then
    // placed where the list's walk from its cursor places them, found by the
    // walk index (keyed by the sort criteria without the identity test).
    CSortedListIndex cutsIndex_{*this};
    CSortedListIndex doubleLinesIndex_{doubleLines_};
    CMacroSortContext keySort_;
    CListWalkIndex walkIndex_{*this, keySort_};
    bool unsortedCuts_ = false;
};
