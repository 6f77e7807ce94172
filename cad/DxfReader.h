#pragma once
// Reads an ASCII DXF file into a builder (IDxfBuilder, which the drawing
// implements): header variables, the layer table,
// block definitions and the entities of ten types (ARC, CIRCLE, ELLIPSE,
// LINE, POLYLINE/LWPOLYLINE, SPLINE, INSERT, DIMENSION, SOLID); everything
// else is skipped. The sections are found through an index, so their order
// in the file does not matter; a file with several ENTITIES sections gives
// the entities of all of them, in file order. For each delivered entity the file offset of
// its first group is kept, so its groups can be listed again (ReadGroupAt).
//
// Read results: 0 success, 1 the file cannot be opened, 2 no ENTITIES
// section, 3 a value that should be a number is none (a decimal comma, a
// code line without its value), 4 the file ends inside a section or inside a
// group, 5 a binary DXF file (not supported), 6 a count the file cannot
// hold, 7 an INSERT that nests blocks deeper than CBlockNesting::kMaxDepth
// levels, 8 an INSERT (or the drawing's inserts together) placing more than
// CBlockNesting::kMaxCopies entity copies, 9 a SPLINE while the NURBS kernel
// library cannot be loaded (it is loaded on the first spline), 10 a file that
// is no DXF text (NotText tells why: a zero byte in its first block, no code
// line among its first lines, or a line longer than CDxfLineReader::kMaxLine).
// ErrorLine names the line, ErrorName the inserted block; OpenError tells why
// result 1 came.
//
// Warnings do not stop a read: they are collected (Warnings) for the caller
// to report.
//
// A value beyond kValueBound drawing units (a coordinate, radius, scale, the
// radius a bulge of more than a half turn implies) is more than a machine
// program can hold: that entity is skipped, not read into the drawing, and
// listed in Skipped() for the caller's warning; the read goes on. A polyline
// segment of at most a half turn whose radius is beyond the bound is read
// straight: it lies within a few thousandths of its chord.

#include "cad/ArcEntity.h"
#include "cad/BlockNesting.h"
#include "cad/CircleEntity.h"
#include "cad/DimensionEntity.h"
#include "cad/DxfEntity.h"
#include "cad/DxfGroupReader.h"
#include "cad/DxfLineReader.h"
#include "cad/EllipseEntity.h"
#include "cad/HeapString.h"
#include "cad/InsertEntity.h"
#include "cad/LineEntity.h"
#include "cad/PolylineEntity.h"
#include "cad/SolidEntity.h"
#include "cad/SplineEntity.h"
#include "cad/TextEntity.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class CEntityAttributes;
class IDxfBuilder;

class CDxfReader {
public:
    enum Result {
        kOk = 0,
        kCannotOpen = 1,
        kNoEntities = 2,
        kBadNumber = CDxfGroupReader::kBadNumber,
        kTruncated = CDxfGroupReader::kTruncated,
        kBinary = 5,
        kBadCount = CDxfGroupReader::kBadCount,
        kTooDeep = 7,
        kTooManyCopies = 8,
        kNoKernel = 9,
        kNotText = 10
    };
    // Why a file is no DXF text (result 10).
    enum NotText { kNulByte, kNoCodeLine, kLongLine };
    // The first code line must stand among this many first lines, and begin
    // within this many first bytes.
    static constexpr int kStartLines = 100;
    static constexpr long kStartBytes = 64 * 1024;
    // What a read noted without failing: a block that inserts itself or a
    // block that inserts it (name), an LWPOLYLINE whose vertex count (group
    // 90) differs from the vertices it holds (line, declared, held), a
    // rational SPLINE with a weight that is not positive, left out (line,
    // handle as name), an INSERT of a block the file does not define or of an
    // external reference (the block's name, the line of its first insert).
    struct Warning {
        enum Kind { kBlockCycle, kVertexCount, kSplineWeight, kUndefinedBlock, kExternalBlock } kind;
        int line;
        std::string name;
        long long declared = 0;
        long long held = 0;
    };
    enum Section { kHeader = 0, kTables = 1, kBlocks = 2, kEntities = 3 };
    static constexpr double kValueBound = 1e9;
    // An entity skipped for a value beyond kValueBound: its type and the line
    // of its group 0; for a polyline skipped for the arc radius that a bulge
    // implies (no value of the file is beyond the bound), that bulge and radius.
    struct SkippedEntity {
        std::string type;
        int line;
        double bulge = 0.0;
        double radius = 0.0;
    };

    CDxfReader();
    virtual ~CDxfReader();
    CDxfReader(const CDxfReader&) = delete;
    CDxfReader& operator=(const CDxfReader&) = delete;

    // Reset, then the file name without its extension (null clears it).
    void SetBaseName(const char* name);
    // Reset, then the directory (with a base name set) or the whole file name;
    // std::bad_alloc when it cannot be kept.
    void SetPath(const char* path);
    bool Open();
    // The whole load into the builder (a drawing is filled in place).
    int Read(IDxfBuilder& builder);
    // Lists one entity's groups again from its stored position: the first call
    // gives the type name with code 0, the following ones the entity's groups
    // (sub-entities included), then null.
    const char* ReadGroupAt(long position, int* code);
    virtual void Reset();

    // Why the file could not be opened (result 1): errno of the attempt.
    int OpenError() const { return lines_.OpenError(); }
    // The first error of the read, the reader's own or one of a group's value.
    // A line too long to be read stops the read: it is the error, whatever
    // the end it made of a group or section looks like.
    int ErrorCode() const { return error_ != kOk ? error_ : lines_.LongLine() ? kNotText : int(group_.ErrorCode()); }
    int ErrorLine() const
    {
        return error_ != kOk ? errorLine_ : lines_.LongLine() ? lines_.LongLine() : group_.ErrorLine();
    }
    NotText NotTextReason() const { return error_ != kOk ? notText_ : kLongLine; }
    // The block the refused INSERT names (results 7 and 8).
    const std::string& ErrorName() const { return errorName_; }
    const std::vector<Warning>& Warnings() const { return warnings_; }
    // The first error of a read wins.
    void SetError(int code, int line);
    int SectionLine(int section) const { return sectionLine_[section & 3]; }
    const std::vector<SkippedEntity>& Skipped() const { return skipped_; }
    // How many ENTITIES sections the last read took its entities from.
    int EntitySectionCount() const { return entitySections_; }
    bool IsOpen() const { return lines_.IsOpen(); }
    // The file's lines (the group reader reads through them).
    CDxfLineReader& Lines() { return lines_; }

private:
    bool IndexSections(int wanted);
    bool SeekSection(int section);
    // Scans on from the current position to the next ENTITIES section.
    bool SeekNextEntitiesSection();
    // Both look at the file's first block (start) and leave the file at its
    // start.
    static bool IsBinaryFile(std::string_view start);
    // False (and result 10) for a file that does not start as a DXF text.
    bool StartsAsText(std::string_view start);
    int ReadSections(IDxfBuilder& builder);
    void ReadHeader(IDxfBuilder& builder);
    void ReadTables(IDxfBuilder& builder);
    void ReadBlocks(IDxfBuilder& builder);
    void ReadEntities(IDxfBuilder& builder);
    void ReadEncoding();
    void BeginEntity(IDxfBuilder& builder, const char* name);
    // An entity's type is decided once, from its name (KindOf): its kind
    // (EntityKind, kOther for every type the reader does not read) picks its
    // row of kKindRows, the prototype that reads its groups and the builder's
    // call that makes the entity of it.
    struct KindRow {
        CDxfEntity& (*prototype)(CDxfReader& reader);
        CEntityAttributes* (*create)(CDxfReader& reader, IDxfBuilder& builder);
    };
    template <class E, E CDxfReader::*Prototype, CEntityAttributes* (IDxfBuilder::*Create)(E&)>
    static constexpr KindRow RowOf();
    static const KindRow kKindRows[EntityKind::kCount];
    static int KindOf(const char* name);
    // The entity read from here on is of this kind (null: none).
    void Become(int kind);
    void Become(const char* name) { Become(KindOf(name)); }
    void DeliverEntity(IDxfBuilder& builder);
    // What one placement of the entity in hand counts towards the copies its
    // block's inserts place, and the cells an INSERT's array places.
    struct Copies {
        std::uint64_t cost = 1;
        std::uint64_t cells = 1;
    };
    Copies CopiesOfEntity();
    CEntityAttributes* CreateSpline(IDxfBuilder& builder);
    // Counts the entity made into the inserts' copies; false (the entity
    // deleted) when a drawing's insert is refused.
    bool CountCopies(CEntityAttributes* entity, const Copies& copies);
    bool Failed() const
    {
        return error_ != kOk || group_.ErrorCode() != CDxfGroupReader::kNoError || lines_.LongLine() != 0;
    }
    void Refuse(const CBlockNesting::Refusal& refusal);
    // Warns of the inserted blocks that place nothing (see Warning).
    void WarnEmptyInserts();

    CDxfLineReader lines_;
    CDxfGroupReader group_;
    CPolylineEntity polyline_;
    CSplineEntity spline_;
    CLineEntity line_;
    CArcEntity arc_;
    CEllipseEntity ellipse_;
    CCircleEntity circle_;
    CInsertEntity insert_;
    CDimensionEntity dimension_;
    CSolidEntity solid_;
    CTextEntity text_;
    CDxfEntity generic_;
    int entityLine_ = 0;
    std::string entityType_;
    std::vector<SkippedEntity> skipped_;
    long entityPosition_ = 0;
    int sectionLine_[4] = {-1, -1, -1, -1};
    long sectionPosition_[4] = {0, 0, 0, 0};
    CBlock* block_ = nullptr; // the block whose entities are read
    CDxfEntity* current_ = nullptr;
    int kind_ = EntityKind::kOther; // of current_
    CHeapString baseName_;
    CHeapString directory_;

    // How far the section index has walked, so that a later search goes on
    // from there instead of reading the file from its start again.
    long indexPosition_ = 0;
    int indexLine_ = 0;
    bool indexComplete_ = false;
    int error_ = kOk;
    int errorLine_ = 0;
    NotText notText_ = kNulByte;
    int entitySections_ = 0;
    std::string errorName_;
    CBlockNesting nesting_;
    std::vector<Warning> warnings_;
    // Every inserted block once, in the order of its first insert, with that insert's line.
    std::vector<std::pair<CBlock*, int>> insertedBlocks_;
    std::unordered_set<const CBlock*> insertedSet_;
};
