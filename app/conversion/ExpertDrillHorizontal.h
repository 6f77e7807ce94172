#pragma once
// The horizontal drilling expert (profile section 7): holes drilled into the
// edges of the workpiece. A hole is drawn in plan view as a line from its
// start in its drilling direction (length = depth), as a polyline outlining
// it, as an insert of a block whose X extent is the depth and Y extent the
// diameter, or as a circle; two lines marked as a double line are the two
// sides of one hole. After the passes the directions are mirrored by the
// zero point, double lines paired, holes drawn from inside towards an edge
// turned to start at the edge, and equal holes along an edge grouped into
// rows that run at right angles to the drilling direction.

#include "app/conversion/ExpertDrilling.h"

class CMacroDrillHorizontal : public CMacroDrilling {
public:
    // Entries of the field list "XA,YA,ZA,DU,BM,TI".
    enum : std::uint16_t { kXA = 0, kYA = 1, kZA = 2, kDU = 3, kBM = 4, kTI = 5 };
    // Direction codes of BM: "XP", "XM", "YP", "YM", anything else.
    enum : std::int32_t { kXP = 0, kXM = 1, kYP = 2, kYM = 3, kFree = 4 };

    using CMacroDrilling::CMacroDrilling;

    // A new macro without BM from the template gets code 4, not written as such.
    void DefaultDirection(CDocConnection& c);
    std::int32_t DirectionCode(CDocConnection& c) const;
    // WI in radians when the block holds one, else the angle of the step's left
    // normal; false when WI is there but not a number.
    bool DirectionAngle(CDocConnection& c, double& radians) const;
    // The hole's vector from its start: depth TI at the direction angle.
    bool DrillVector(CDocConnection& c, CPoint2D& v) const;
    // A number from an entry: integer, double or a constant formula text.
    bool ReadNumber(std::uint16_t index, CDocConnection& c, double& out) const;
    // Sets the entry's value whether or not it has one.
    void Put(std::uint16_t index, double value, std::uint16_t mark, CDocConnection& c);

    // Two lines of a double line: on success this macro becomes the hole between them.
    bool Mergeable(const CMacro& other, CDocConnection& c) const override;
    int DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection& c, bool keyed) const override;
    // A row runs at right angles to its drilling direction WI: at WI - 90 degrees.
    CPoint2D WrittenStep(const CPoint2D& s, CDocConnection& c, const CPrecision& written) const override;
    void Write(CMprFile& mpr, CDocConnection& c) override;
};

class CExpertDrillHorizontal : public CExpertDrilling {
public:
    explicit CExpertDrillHorizontal(CDocConnection& connection);
    ~CExpertDrillHorizontal() override;

    void Reset() override;
    void Clear() override;
    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;
    // Mirrors, pairs double lines, adjusts holes to the edges, groups rows once (X-sorted); then hands over.
    void Finish() override;
    void HandFinished(CMacroList& collection) override;

    // The edge rules on one macro, the workpiece being (0, 0) to (lx, ly).
    void AdjustToEdge(CMacroDrillHorizontal& m, double lx, double ly);
    // The grouping of the sorted row list (sub-items moved): the same rows as
    // GroupRows, found through an index of the holes that can share a row.
    void GroupRowsIndexed();

private:
    // The entity's values by its kind; false when a polyline rejects the macro.
    bool TakeEntityValues(CMacroDrillHorizontal& m);
    bool TakePolyline(CMacroDrillHorizontal& m);

    CNodeList doubleRows_;
    CNodeList doubleSingles_;
};
