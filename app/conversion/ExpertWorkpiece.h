#pragma once
// The workpiece expert (profile section 2): gathers the extents of the
// entities its rules select into the workpiece box and writes the opening of
// every MPR file: the header with the machine options, the variable section,
// the workpiece macro 100 (LA, BR, DI) and the comment macro 101. Inserts of
// a block "VARINC" on a layer "VARINC" only feed their variables to the
// formula evaluator.

#include "app/conversion/Expert.h"
#include "cad/BoundingBox.h"

class CExpertWorkpiece : public CExpert {
public:
    explicit CExpertWorkpiece(CDocConnection& connection);

    void Reset() override;
    void Collect(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks,
                 std::int32_t data) override;
    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;

    // After pass 3: the connection's box takes the workpiece box's extents
    // when it has X and Y extents, else the other way round.
    void SettleWorkpieceBox();
    // The header options' items that the machine reads as numbers (FW) must
    // hold a number: an item that does not (stored by an editor that took
    // any text) is an error of the run, logged with the item; false then.
    bool CheckHeaderNumbers() const;
    // The header section; inch tells whether the options switch inch mode on.
    // Numbers typed with a decimal comma are written with a point.
    void WriteMprHeader(CMprFile& mpr, bool& inch);
    void WriteVariableSection(CMprFile& mpr);
    void WriteWorkpieceAndComment(CMprFile& mpr);

    bool IsVarInc() const;
    const CBoundingBox& WorkpieceBox() const { return box_; }
    // Whether the settled workpiece has a length or a width.
    bool HasSize() const
    {
        return (box_.IsValidX() && box_.Max().x > box_.Min().x) || (box_.IsValidY() && box_.Max().y > box_.Min().y);
    }

    // The (key, value) pairs of an option string "|MAT=DORVAN|DW=1".
    static std::vector<std::pair<std::string, std::string>> SplitPairs(const std::string& text);
    // MAT=DORVAN turns the first "|O2=" into "|HS=".
    static std::string RewriteMachineType(const std::string& text);

private:
    CMacro workpiece_{100, 0};
    CBoundingBox box_;
};
