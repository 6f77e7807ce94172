#pragma once
// A drilling macro that can stand for a row of equally spaced holes: the
// step from one hole to the next and the number of holes. The drilling
// experts join compatible holes into rows.

#include "app/conversion/Macro.h"
#include "cad/Point2D.h"

class CPrecision;

class CMacroDrilling : public CMacro {
public:
    using CMacro::CMacro;

    // Whether the other macro may share a row with this one: 1 when it lies
    // after this one, -1 when before (d is other minus this in both), 0 never.
    // The base asks for equal macro number and priority and readable XA, YA.
    // With keyed, the kept keys stand for the positions where they hold them.
    virtual int DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection& c, bool keyed) const;

    // Keeps the kind and value of the first two entries (the positions that
    // the drilling lists sort by) beside the macro, so that a sort of many
    // holes compares them without reading the entries and their records.
    // Called again whenever the records may have changed.
    void NoteKeys();
    // In a list whose context is keyed: the kept keys where they answer as
    // the records would, the records otherwise.
    std::int32_t compare(CListCompareContext* context) override;
    // The value of entry 0 or 1 as a double, as CParaValue::AsDouble gives
    // it; from the kept key when keyed and the key holds it.
    bool KeyDouble(std::uint16_t index, bool keyed, double& out) const;

    // The step a machine takes from the AB and WI that a row with step s
    // writes, each rounded as the writer rounds it (written precision).
    virtual CPoint2D WrittenStep(const CPoint2D& s, CDocConnection& c, const CPrecision& written) const;
    // What the writer's rounding of XA and YA adds to the position (0 for a
    // coordinate that is no number: it is written as it stands).
    CPoint2D WrittenOffset(bool keyed, const CPrecision& written) const;

    CPoint2D step;
    std::int32_t count = 1;
    // A row's holes against where a machine puts them from the written
    // numbers: the box of their deviations (drawn minus rebuilt).
    CPoint2D deviationLow, deviationHigh;

private:
    int CompareKeyed(const CMacroDrilling& n, const CMacroSortContext& ctx) const;
    // The kept key of entry 0 or 1 holds a finite double.
    bool PlainKey(std::uint16_t index) const { return keyKind_[index] != 0 && keyKind_[index] != kNullKey; }

    // 0: no key (the record is read); kNullKey: no value; else the record's
    // kind, which is then a finite double of value key_[i].
    static constexpr std::uint16_t kNullKey = 0xFFFF;
    std::uint16_t keyKind_[2] = {};
    double key_[2] = {};
};
