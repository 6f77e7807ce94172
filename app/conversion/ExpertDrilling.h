#pragma once
// What the drilling experts share: the row list (row candidates, after the
// grouping the row heads and the holes left alone), the single list (holes
// for single machining, never grouped) and the expert's own list, which
// takes the holes absorbed into a row. Rows are found on the list sorted by
// X then Y (or Y then X): a head collects every following hole that
// continues its row.

#include "app/conversion/Expert.h"
#include "app/conversion/MacroDrilling.h"
#include "base/SortedListIndex.h"

#include <vector>

class CExpertDrilling : public CExpert {
public:
    enum class Keys { X, Y };

    using CExpert::CExpert;
    ~CExpertDrilling() override;

    void ResetLists();
    void SetSortKeys(Keys keys);
    // What PrepareGrouping does to each hole besides sorting it.
    enum class Prepare {
        Counts, // its count back to 1 (before a grouping that reads them first)
        Keys, // its position keys noted again (the records may have changed)
        Nothing, // GroupRows sets the count of every hole it reaches itself
    };
    // Every hole back into the row list as a single candidate, sorted by the keys.
    void PrepareGrouping(Keys keys, Prepare prepare = Prepare::Counts);
    // Joins the candidate into the head's row: 1 (candidate absorbed), -1 (head absorbed) or 0.
    int JoinRow(CMacroDrilling& head, CMacroDrilling& candidate, bool moveSubItems);
    // Groups the sorted row list; adds the number of groups (rows and lone holes) to the counter.
    void GroupRows(std::int32_t& counter, bool moveSubItems);
    // The zero point's mirroring applied to the step of every macro of the chain.
    void MirrorDirections(CListNode* first);

    CNodeList& Rows() { return rows_; }
    CNodeList& Singles() { return singles_; }

protected:
    // Inserts in key order into the single list (single machining) or the row list; drops an identical one.
    void InsertHole(std::unique_ptr<CMacroDrilling> macro, bool single);
    // The profile's widening factor (option 9), 1 when none is set.
    double Widening() const;
    // A circle or arc whose insert stretches it (different X and Y scales)
    // is an oval, no round hole: it is warned of, named, and not drilled.
    // True when the selected entity is such a one.
    bool LeftOutAsOval() const;
    // False (named in the log) for a circle or arc whose radius is not above
    // 0: a hole of no diameter is drilled nowhere.
    bool HasDiameter() const;
    void TraceLists(const char* title, bool withSingles) const;

    CNodeList rows_;
    CNodeList singles_;

private:
    // Holes arrive in the drawing's order: the indexes find their places.
    CSortedListIndex rowsIndex_{rows_};
    CSortedListIndex singlesIndex_{singles_};
};
