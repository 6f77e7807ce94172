/*
 * Loads a DXF text into a builder: header variables first, then layers, blocks and entities,
 * whatever order the file gives them, by seeking through a section index that grows as sections
 * are asked for. The groups of an entity collect in one reused prototype, current_, which is
 * turned into a builder entity and emptied when the next entity begins or the section or block
 * ends. While a block is read its entities go to block_ instead of the drawing. The first error
 * stays, and the reading loops stop on it. ReadGroupAt lists one entity again through the same
 * readers.
 */
#include "cad/DxfReader.h"

#include "cad/NurbsKernelLoader.h"

#include "cad/Block.h"
#include "cad/DxfBuilder.h"
#include "cad/EntityAttributes.h"
#include "cad/Layer.h"
#include "platform/threads/HeapPolicy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {

// In the order of CDxfReader::Section: an index here is also the index into sectionLine_ and
// sectionPosition_.
const char* const kSectionNames[4] = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};

// "AC1021" and later store their texts in UTF-8.
bool IsLegacyVersion(const char* version)
{
    if (!version || std::strncmp(version, "AC", 2) != 0)
        return true;
    // "AC1015" gives 1015 and is legacy, "AC1021" gives 1021 and is not. "AC" without digits gives
    // 0, so it is legacy like a missing version.
    return std::atoi(version + 2) < 1021;
}

// One group of a BLOCK header: 2 name, 8 layer, 10/20/30 base point.
void ReadBlockHeaderGroup(CBlock& block, IDxfBuilder& builder, CDxfGroupReader& group)
{
    // The whole point is fetched, one coordinate changed and the point stored again, so 10, 20 and
    // 30 may come in any order and a missing one keeps its value.
    CPoint3D base = block.BasePoint();
    switch (group.Code()) {
    case 2:
        block.SetName(group.Text());
        return;
    case 8:
        block.SetLayer(builder.FindOrAddLayer(group.Text()));
        return;
    case 70:
        block.SetTypeFlags(group.Int());
        return;
    case 10:
        base.x = group.Real();
        break;
    case 20:
        base.y = group.Real();
        break;
    case 30:
        base.z = group.Real();
        break;
    default:
        return;
    }
    block.SetBasePoint(base);
}

} // namespace

// lines_ has to stay declared before group_, because group_ is constructed on it.
CDxfReader::CDxfReader() : group_(lines_) {}

CDxfReader::~CDxfReader() { current_ = nullptr; }

// Closes the file and forgets all that was found out about its layout. Skipped() is emptied too,
// so its list must be taken before Open, SetPath, SetBaseName or ReadGroupAt opens or closes the
// file; error_ and warnings_ stay until the next read.
void CDxfReader::Reset()
{
    lines_.Close();
    for (int i = 0; i < 4; ++i) {
        // -1 means the section has not been found yet; IndexSections and SeekSection test for a
        // negative line.
        sectionLine_[i] = -1;
        sectionPosition_[i] = 0;
    }
    indexPosition_ = 0;
    indexLine_ = 0;
    indexComplete_ = false;
    skipped_.clear();
    group_.Init();
}

void CDxfReader::SetError(int code, int line)
{
    // Failed() also covers errors held by the group and line readers. ErrorCode() puts error_
    // first, so storing a follow-up error here would hide theirs.
    if (Failed())
        return;
    error_ = code;
    errorLine_ = line;
}

void CDxfReader::Refuse(const CBlockNesting::Refusal& refusal)
{
    // Tested before SetError, after which Failed() is true in any case: the name is stored only
    // together with the refusal's own code.
    if (Failed())
        return;
    SetError(refusal.kind == CBlockNesting::Refusal::kTooDeep ? kTooDeep : kTooManyCopies, refusal.line);
    errorName_ = refusal.block;
}

void CDxfReader::SetBaseName(const char* name)
{
    Reset();
    if (!name) {
        baseName_.Free();
        return;
    }
    // The name is cut at its first point, not its last: "part.v2.dxf" gives length 4 and so
    // "part". A leading point gives length 0, the same as no point at all, and is therefore
    // handled on its own below.
    const char* point = std::strchr(name, '.');
    baseName_.Assign(name, point ? int(point - name) : 0);
    if (point == name)
        baseName_.Assign("");
}

void CDxfReader::SetPath(const char* path)
{
    Reset();
    // A path that could not be kept would read as a file that cannot be
    // opened ("Systemfehler 0"): the shortage is said as one.
    if (!directory_.Assign(path))
        throw std::bad_alloc();
}

bool CDxfReader::Open()
{
    Reset();
    if (!directory_.IsSet())
        return false;
    // Without a base name directory_ is the whole file name. With one, "parts" and "plate" give
    // "parts/plate.dxf".
    if (!baseName_.IsSet())
        return lines_.Open(directory_.CStr());
    const std::string path = std::string(directory_.CStr()) + "/" + baseName_.CStr() + ".dxf";
    return lines_.Open(path.c_str());
}

bool CDxfReader::IsBinaryFile(std::string_view start)
{
    // "AutoCAD Binary DXF" CR LF SUB NUL opens every binary DXF file.
    return start.starts_with("AutoCAD Binary DXF");
}

bool CDxfReader::StartsAsText(std::string_view start)
{
    // A file of zero bytes (or any binary data) would otherwise be walked
    // whole, line by line, before its missing sections are told.
    if (const std::size_t nul = start.find('\0'); nul != std::string_view::npos) {
        // Its line: one more than the line ends before it, a CR LF or LF CR
        // counting once.
        int line = 1;
        for (std::size_t i = 0; i < nul; ++i)
            if (start[i] == '\n' || start[i] == '\r') {
                ++line;
                // Only two different characters pair up: LF LF is two line ends, an empty line
                // between them.
                if (i + 1 < nul && (start[i + 1] == '\n' || start[i + 1] == '\r') && start[i + 1] != start[i])
                    ++i;
            }
        notText_ = kNulByte;
        SetError(kNotText, line);
        return false;
    }
    int read = 0;
    bool code = false;
    // The position is tested before a line is read, so a line that begins within the first 65536
    // bytes is still read to its end. The first code line ends the search.
    while (read < kStartLines && !code && lines_.NextLinePosition() < kStartBytes && lines_.ReadLine()) {
        code = CDxfGroupReader::IsCodeLine(lines_.Text(), lines_.LineStart() == 0);
        ++read;
    }
    lines_.Rewind();
    if (lines_.LongLine())
        return false; // told as that line's error
    // An empty file keeps its result: no ENTITIES section.
    if (code || read == 0)
        return true;
    notText_ = kNoCodeLine;
    SetError(kNotText, read);
    return false;
}

// Walks the file only as far as the wanted section and notes the others it passes. With TABLES
// before HEADER, asking for HEADER records TABLES as well, and the later request for TABLES reads
// nothing. False means that the section was not found or the file could not be positioned.
bool CDxfReader::IndexSections(int wanted)
{
    if (sectionLine_[wanted] >= 0)
        return true;
    if (indexComplete_ || !IsOpen())
        return false;
    // Zero stands for an index not begun: a stored position lies behind a section's name, so it is
    // greater than zero.
    if (indexPosition_ == 0) {
        if (!lines_.Rewind())
            return false;
    } else {
        if (!lines_.Seek(indexPosition_))
            return false;
        lines_.SetLineNumber(indexLine_);
    }
    // A section is "0 SECTION" directly followed by "2 <name>".
    bool afterSection = false;
    while (group_.Next(CDxfGroupReader::kScan)) {
        if (afterSection && group_.Code() == 2) {
            for (int i = 0; i < 4; ++i) {
                // The first section of a name is the one kept. Further ENTITIES sections are found
                // by SeekNextEntitiesSection, not through the index.
                if (sectionLine_[i] < 0 && group_.Is(kSectionNames[i])) {
                    sectionLine_[i] = lines_.LineNumber();
                    sectionPosition_[i] = lines_.NextLinePosition();
                }
            }
            if (sectionLine_[wanted] >= 0) {
                indexPosition_ = lines_.NextLinePosition();
                indexLine_ = lines_.LineNumber();
                return true;
            }
        }
        // Holds for one group only, so a 2 that does not directly follow "0 SECTION" is not taken
        // for a section name.
        afterSection = group_.Code() == 0 && group_.Is("SECTION");
    }
    // The walk has ended, so a section still at -1 is answered from now on without reading the
    // file again.
    indexComplete_ = true;
    return false;
}

bool CDxfReader::SeekSection(int section)
{
    if (sectionLine_[section] < 0 && !IndexSections(section))
        return false;
    if (sectionLine_[section] < 0 || !lines_.Seek(sectionPosition_[section]))
        return false;
    // The line count is set by hand after the jump. The stored line is that of the section's name
    // and the position is the line after it, so the lines read next get their right numbers.
    lines_.SetLineNumber(sectionLine_[section]);
    group_.Init();
    return true;
}

int CDxfReader::Read(IDxfBuilder& builder)
{
    // The builder is attached for the length of the read and detached when ReadSections returns;
    // ReadGroupAt works without one.
    group_.SetBuilder(&builder);
    const int result = ReadSections(builder);
    group_.SetBuilder(nullptr);
    return result;
}

int CDxfReader::ReadSections(IDxfBuilder& builder)
{
    error_ = kOk;
    errorLine_ = 0;
    group_.ClearError();
    errorName_.clear();
    warnings_.clear();
    insertedBlocks_.clear();
    insertedSet_.clear();
    group_.Init();
    // Legacy text is assumed until $ACADVER says otherwise, so a file without that variable is
    // read as legacy throughout.
    group_.SetLegacyEncoding(true);
    group_.SetCodePage(nullptr);
    block_ = nullptr;
    current_ = nullptr;
    entitySections_ = 0;
    // This result is returned but not stored in error_: the caller has to go by the returned
    // value.
    if (!lines_.IsOpen() && !Open())
        return kCannotOpen;
    // A negative size is raised to 0 first, since -1 converted to unsigned would become the
    // largest number there is.
    nesting_ = CBlockNesting(std::uint64_t(std::max(lines_.FileSize(), 0L)));
    const std::string_view start = lines_.FirstBlock();
    // Asked before StartsAsText, because the zero byte in a binary file's opening would otherwise
    // give kNotText instead of kBinary.
    if (IsBinaryFile(start)) {
        SetError(kBinary, 1);
        return ErrorCode();
    }
    if (!StartsAsText(start))
        return ErrorCode();
    // HEADER, TABLES and BLOCKS may be missing without an error. Their order here matters: the
    // header sets the encoding of the names that follow, and the blocks must be counted before the
    // drawing's inserts are judged.
    if (SeekSection(kHeader))
        ReadHeader(builder);
    if (!Failed() && SeekSection(kTables))
        ReadTables(builder);
    if (!Failed() && SeekSection(kBlocks))
        ReadBlocks(builder);
    if (!Failed()) {
        // Every block is known now: cycles, depths and copies are counted
        // before any entity of the drawing is measured through its inserts.
        if (std::optional<CBlockNesting::Refusal> refusal = nesting_.Analyse())
            Refuse(*refusal);
        for (const std::string& name : nesting_.CycleBlocks())
            warnings_.push_back(Warning{Warning::kBlockCycle, 0, name});
    }
    if (Failed())
        return ErrorCode();
    if (!SeekSection(kEntities)) {
        // A code line cut off at the end of the file while looking for it.
        if (!Failed())
            SetError(kNoEntities, lines_.LineNumber() > 0 ? lines_.LineNumber() : 0);
        return ErrorCode();
    }
    ReadEntities(builder);
    entitySections_ = 1;
    // A drawing whose entities stand in several ENTITIES sections (written so
    // by some programs, or files joined together) is read whole, section by
    // section in file order: dropping the later ones would lose entities
    // without a word.
    while (!Failed() && SeekNextEntitiesSection()) {
        ++entitySections_;
        ReadEntities(builder);
    }
    WarnEmptyInserts();
    return ErrorCode();
}

void CDxfReader::WarnEmptyInserts()
{
    // An insert of a block the file does not define, or of an external
    // reference (whose entities live in another file), places nothing: each
    // such block is named once, with the line of its first insert.
    for (const auto& [block, line] : insertedBlocks_) {
        // Asked only now, not when the insert was read: a block may insert another that the file
        // defines further down.
        if (!block->IsDefined())
            warnings_.push_back(Warning{Warning::kUndefinedBlock, line, block->HasName() ? block->Name() : ""});
        else if (block->IsExternal())
            warnings_.push_back(Warning{Warning::kExternalBlock, line, block->HasName() ? block->Name() : ""});
    }
    insertedBlocks_.clear();
    insertedSet_.clear();
}

// Must go on from where ReadEntities stopped, right behind an ENDSEC. It does not seek, so each
// call finds the next section in file order.
bool CDxfReader::SeekNextEntitiesSection()
{
    bool afterSection = false;
    while (group_.Next(CDxfGroupReader::kScan)) {
        if (afterSection && group_.Code() == 2 && group_.Is(kSectionNames[kEntities]))
            return true;
        afterSection = group_.Code() == 0 && group_.Is("SECTION");
    }
    return false;
}

void CDxfReader::ReadHeader(IDxfBuilder& builder)
{
    std::string name;
    while (group_.Next()) {
        if (group_.Code() == 0 && group_.Is("ENDSEC"))
            return;
        // Only the group directly after a name counts as its value: of $EXTMIN with 10, 20 and 30
        // the builder gets the 10, and the other two are passed over here.
        if (group_.Code() != 9)
            continue;
        // Copied, because the name has to outlast the Next() that fetches its value; at most 255
        // characters are kept.
        name.assign(group_.Text(), 0, 255);
        if (!group_.Next())
            break;
        // A group 0 in the value's place means the variable has none. It is dropped, and an ENDSEC
        // found there still ends the section.
        if (group_.Code() == 0) {
            if (group_.Is("ENDSEC"))
                return;
            continue;
        }
        // The text encoding of the whole file is decided here, before any name is read.
        if (name == "$ACADVER" && group_.Code() == 1)
            group_.SetLegacyEncoding(IsLegacyVersion(group_.RawText()));
        else if (name == "$DWGCODEPAGE" && group_.Code() == 3)
            group_.SetCodePage(group_.RawText());
        else if (builder.SetHeaderVariable(
                     {name.c_str(), group_.Code(), group_.RawText(), lines_.LineLength(), group_.ValueLine()})
                 == IDxfBuilder::HeaderResult::kBadNumber)
            SetError(kBadNumber, group_.ValueLine());
        if (Failed())
            return;
    }
    // Next() also ends the loop on an error of its own. Only a section that stops without ENDSEC
    // and without an error is truncated.
    if (!Failed())
        SetError(kTruncated, lines_.LineNumber());
}

void CDxfReader::ReadEncoding()
{
    // Listing groups again needs the file's text encoding, which the header holds.
    group_.SetLegacyEncoding(true);
    group_.SetCodePage(nullptr);
    // Without a HEADER section the legacy encoding set above stays.
    if (!SeekSection(kHeader))
        return;
    std::string name;
    while (group_.Next(CDxfGroupReader::kScan)) {
        if (group_.Code() == 0) {
            if (group_.Is("ENDSEC"))
                return;
        } else if (group_.Code() == 9) {
            // The name stays until the next group 9, so the name and the group code together pick
            // the value.
            name = group_.RawText();
        } else if (name == "$ACADVER" && group_.Code() == 1) {
            group_.SetLegacyEncoding(IsLegacyVersion(group_.RawText()));
        } else if (name == "$DWGCODEPAGE" && group_.Code() == 3) {
            group_.SetCodePage(group_.RawText());
        }
    }
}

void CDxfReader::ReadTables(IDxfBuilder& builder)
{
    CLayer* layer = nullptr;
    while (group_.Next()) {
        const int code = group_.Code();
        if (code == 0) {
            if (group_.Is("ENDSEC"))
                return;
            // The layer's name comes later, with group 2, so a layer is asked for with a null name
            // and filled through this pointer up to the next group 0. SetLayerName must therefore
            // leave it at its address. "0 TABLE" followed by "2 LAYER" makes no layer, as the
            // value of the 0 is what counts.
            layer = group_.Is("LAYER") ? builder.FindOrAddLayer(nullptr) : nullptr;
            continue;
        }
        if (!layer)
            continue;
        switch (code) {
        case 2:
            builder.SetLayerName(*layer, group_.Text());
            break;
        case 62:
            layer->SetColour(group_.Int());
            break;
        case 70:
            layer->SetFlags(std::uint32_t(group_.Int()));
            break;
        default:
            break;
        }
        if (Failed())
            return;
    }
    if (!Failed())
        SetError(kTruncated, lines_.LineNumber());
}

// Makes a table row from a prototype member and a builder call; the lambdas capture nothing, so
// they convert to plain function pointers. SPLINE has a row written out, because CreateSpline
// checks it before the builder is called.
template <class E, E CDxfReader::*Prototype, CEntityAttributes* (IDxfBuilder::*Create)(E&)>
constexpr CDxfReader::KindRow CDxfReader::RowOf()
{
    return {[](CDxfReader& r) -> CDxfEntity& { return r.*Prototype; },
            [](CDxfReader& r, IDxfBuilder& b) { return (b.*Create)(r.*Prototype); }};
}

// In the order of EntityKind.
const CDxfReader::KindRow CDxfReader::kKindRows[EntityKind::kCount] = {
    RowOf<CCircleEntity, &CDxfReader::circle_, &IDxfBuilder::CreateCircle>(),
    RowOf<CArcEntity, &CDxfReader::arc_, &IDxfBuilder::CreateArc>(),
    RowOf<CEllipseEntity, &CDxfReader::ellipse_, &IDxfBuilder::CreateEllipse>(),
    RowOf<CLineEntity, &CDxfReader::line_, &IDxfBuilder::CreateLine>(),
    RowOf<CPolylineEntity, &CDxfReader::polyline_, &IDxfBuilder::CreatePolyline>(),
    {[](CDxfReader& r) -> CDxfEntity& { return r.spline_; },
     [](CDxfReader& r, IDxfBuilder& b) { return r.CreateSpline(b); }},
    RowOf<CInsertEntity, &CDxfReader::insert_, &IDxfBuilder::CreateInsert>(),
    RowOf<CTextEntity, &CDxfReader::text_, &IDxfBuilder::CreateText>(),
    RowOf<CDimensionEntity, &CDxfReader::dimension_, &IDxfBuilder::CreateDimension>(),
    RowOf<CSolidEntity, &CDxfReader::solid_, &IDxfBuilder::CreateSolid>(),
};

int CDxfReader::KindOf(const char* name)
{
    // LWPOLYLINE and POLYLINE share one kind and one prototype; IsLightWeight() tells them apart
    // where it matters, as in CopiesOfEntity.
    static constexpr struct {
        const char* name;
        int kind;
    } kTypeNames[] = {
        {"ARC", EntityKind::kArc},
        {"CIRCLE", EntityKind::kCircle},
        {"DIMENSION", EntityKind::kDimension},
        {"ELLIPSE", EntityKind::kEllipse},
        {"INSERT", EntityKind::kInsert},
        {"LINE", EntityKind::kLine},
        {"LWPOLYLINE", EntityKind::kPolyline},
        {"POLYLINE", EntityKind::kPolyline},
        {"SPLINE", EntityKind::kSpline},
        {"SOLID", EntityKind::kSolid},
    };
    // The names compare exactly; the first letter only picks the candidates.
    for (const auto& t : kTypeNames)
        if (t.name[0] == name[0] && std::strcmp(t.name, name) == 0)
            return t.kind;
    // TEXT never qualifies: text entities are skipped like unknown ones.
    if (CTextEntity::IsTypeName(name))
        return EntityKind::kText;
    return EntityKind::kOther;
}

// Sets kind_ and current_ together. Code that sets current_ to null leaves kind_ as it was, so
// kind_ has a meaning only while current_ is set. kOther has no row in kKindRows and must not be
// used as an index there.
void CDxfReader::Become(int kind)
{
    kind_ = kind;
    current_ = kind == EntityKind::kOther ? &generic_ : &kKindRows[kind].prototype(*this);
}

void CDxfReader::BeginEntity(IDxfBuilder& builder, const char* name)
{
    // A sub-entity belongs to the entity in hand: nothing is delivered, and the caller passes its
    // group 0 on to current_.
    if (current_ && current_->AcceptsSubEntity(name))
        return;
    // The previous entity goes out first, while kind_, current_, entityLine_ and the reach are
    // still its own. name is the text of the group just read, so nothing before Become may read
    // on.
    DeliverEntity(builder);
    entityLine_ = lines_.LineNumber() - 1;
    entityPosition_ = group_.Position();
    Become(name);
    if (kind_ != EntityKind::kOther)
        entityType_.assign(name);
    // Sub-entities return above without coming here, so the values of a polyline's vertices all
    // count towards the reach of that one polyline.
    group_.ResetReach();
}

CDxfReader::Copies CDxfReader::CopiesOfEntity()
{
    Copies copies;
    switch (kind_) {
    case EntityKind::kPolyline: {
        const std::size_t held = polyline_.Vertices().size();
        copies.cost = std::max<std::uint64_t>(held, 1);
        // A negative declared count is not compared. A declared 5 with 4 vertices held gives a
        // warning, and the polyline is still processed with its 4.
        if (polyline_.IsLightWeight() && polyline_.DeclaredCount() >= 0
            && static_cast<unsigned long long>(polyline_.DeclaredCount()) != held)
            warnings_.push_back(
                Warning{Warning::kVertexCount, entityLine_, "LWPOLYLINE", polyline_.DeclaredCount(), (long long)held});
        break;
    }
    case EntityKind::kSpline:
        copies.cost = std::uint64_t(std::max({spline_.ControlPointCount(), spline_.FitPointCount(), 1}));
        break;
    case EntityKind::kInsert:
        // An array of 3 columns and 2 rows gives 6 cells. Counts of 0 or less are raised to 1
        // before the conversion, which would turn a negative one into a huge number.
        copies.cells = CBlockNesting::Multiply(std::uint64_t(std::max(insert_.ColumnCount(), 1)),
                                               std::uint64_t(std::max(insert_.RowCount(), 1)));
        break;
    default:
        break;
    }
    return copies;
}

CEntityAttributes* CDxfReader::CreateSpline(IDxfBuilder& builder)
{
    // Tested before the kernel is asked for, so a spline that is left out does not cause the
    // library to be loaded. The null makes DeliverEntity add nothing.
    if (spline_.HasUnfitWeight()) {
        // No curve has such a weight: the spline is left out, the rest is read.
        warnings_.push_back(Warning{Warning::kSplineWeight, entityLine_, spline_.Handle()});
        return nullptr;
    }
    // A spline needs the NURBS kernel library; without it (or when the
    // loader refuses it) the drawing cannot be read whole.
    if (!NurbsKernel())
        SetError(kNoKernel, entityLine_);
    return builder.CreateSpline(spline_);
}

bool CDxfReader::CountCopies(CEntityAttributes* entity, const Copies& copies)
{
    // Plain entities count only inside a block, where each insert of the block repeats them; those
    // of the drawing itself are placed once.
    if (kind_ != EntityKind::kInsert) {
        if (block_)
            nesting_.AddEntity(copies.cost);
        return true;
    }
    // An insert inside a block is just noted, since the blocks it leads to may not be read yet;
    // Analyse judges it later. One in the drawing can be judged at once.
    if (block_) {
        nesting_.AddInsert(insert_.Block(), copies.cells, entityLine_);
    } else if (std::optional<CBlockNesting::Refusal> refusal =
                   nesting_.AddDrawingInsert(insert_.Block(), copies.cells, entityLine_)) {
        // Refused before the drawing measures it through its block.
        Refuse(*refusal);
        // The entity is not yet in the builder, so it is still owned here.
        delete entity;
        return false;
    }
    return true;
}

void CDxfReader::DeliverEntity(IDxfBuilder& builder)
{
    CDxfEntity* p = current_;
    if (!p)
        return;
    p->Complete();
    // Must come before the reach is taken. A bulge of 1e-9 over a chord of 100 has a radius of 100
    // / 4e-9 = 2.5e10, beyond the bound of 1e9, and would cost the whole polyline.
    if (kind_ == EntityKind::kPolyline)
        polyline_.StraightenFlatArcs(kValueBound);
    // Counted before the entity takes the prototype's vertices.
    const Copies copies = CopiesOfEntity();
    CEntityAttributes* entity = nullptr;
    // Not "reach > bound": a NaN that a derived radius gives is skipped too.
    if (kind_ != EntityKind::kOther && !(std::max(group_.Reach(), p->Reach()) <= kValueBound)) {
        SkippedEntity skipped{entityType_, entityLine_};
        if (kind_ == EntityKind::kPolyline && group_.Reach() <= kValueBound)
            skipped.radius = polyline_.Reach(&skipped.bulge);
        skipped_.push_back(std::move(skipped));
    } else if (kind_ != EntityKind::kOther) {
        // No read entity is without a layer.
        p->EnsureLayer(builder);
        entity = kKindRows[kind_].create(*this, builder);
    }
    // The set tells whether the block is new and the vector keeps the order, so a later insert of
    // the same block does not replace the first one's line.
    if (entity && kind_ == EntityKind::kInsert && insert_.Block() && insertedSet_.insert(insert_.Block()).second)
        insertedBlocks_.emplace_back(insert_.Block(), entityLine_);
    // CountCopies deletes a refused entity, so the pointer must not be used after it returns
    // false.
    if (entity && CountCopies(entity, copies)) {
        entity->SetFilePosition(entityPosition_, entityLine_);
        builder.AddEntity(entity, block_);
    }
    // The prototype serves the next entity of its kind too. Without this, values that entity does
    // not give would be left over from this one, also when this one was skipped.
    p->Reset();
}

void CDxfReader::ReadEntities(IDxfBuilder& builder)
{
    current_ = nullptr;
    bool ended = false;
    // The entities' vertices, names and extended data fill the heap: in huge
    // pages that takes a page fault where small pages take 512.
    mox::sys::CHeapLargePages heap;
    while (group_.Next()) {
        if (group_.Code() != 0) {
            // The groups of types that are not read are dropped here, up to the next group 0.
            if (current_ && kind_ != EntityKind::kOther)
                current_->ReadGroup(builder, group_);
        } else if (group_.Is("ENDSEC")) {
            ended = true;
            break;
        } else {
            heap.Follow();
            BeginEntity(builder, group_.RawText());
            current_->ReadGroup(builder, group_);
        }
        if (Failed())
            break;
    }
    // No further group 0 delivers the last entity, so it is done here, even if ENDSEC is missing.
    // After an error the entity in hand is half read and is thrown away.
    if (!Failed())
        DeliverEntity(builder);
    else if (current_)
        current_->Reset();
    current_ = nullptr;
    if (!ended && !Failed())
        SetError(kTruncated, lines_.LineNumber());
}

void CDxfReader::ReadBlocks(IDxfBuilder& builder)
{
    // Entities gather here first; the builder's block is looked up by name only when the block
    // ends.
    CBlock scratch;
    bool header = false;
    current_ = nullptr;
    auto endBlock = [&] {
        // Needs block_ still set, so that the block's last entity lands in scratch before its
        // contents are handed over.
        DeliverEntity(builder);
        // Groups that follow ENDBLK, such as its layer, must not reach the prototype just
        // delivered.
        Become(EntityKind::kOther);
        if (scratch.HasName()) {
            // An earlier insert may already refer to this name, so the contents go into the block
            // the builder finds or adds.
            CBlock* target = builder.FindOrAddBlock(scratch.Name());
            scratch.TakeOver(*target);
            nesting_.EndBlock(target);
        } else {
            // A block without a name cannot be inserted: its counts are dropped, and its entities
            // go with scratch.Clear().
            nesting_.DropBlock();
        }
        scratch.Clear();
        block_ = nullptr;
        header = false;
    };
    bool ended = false;
    while (group_.Next()) {
        const int code = group_.Code();
        if (code == 0) {
            if (group_.Is("ENDSEC")) {
                ended = true;
                break;
            }
            if (group_.Is("BLOCK")) {
                // A block without ENDBLK ends where the next one begins.
                if (block_)
                    endBlock();
                block_ = &scratch;
                // Groups up to the next group 0 describe the block itself and go to
                // ReadBlockHeaderGroup.
                header = true;
                Become(EntityKind::kOther);
            } else if (group_.Is("ENDBLK")) {
                if (block_)
                    endBlock();
                header = false;
            } else {
                header = false;
                if (block_) {
                    BeginEntity(builder, group_.RawText());
                    current_->ReadGroup(builder, group_);
                } else {
                    Become(EntityKind::kOther);
                }
            }
        } else if (header) {
            ReadBlockHeaderGroup(scratch, builder, group_);
        } else if (current_ && kind_ != EntityKind::kOther) {
            current_->ReadGroup(builder, group_);
        }
        if (Failed())
            break;
    }
    if (Failed()) {
        if (current_)
            current_->Reset();
        current_ = nullptr;
        // scratch ends with this function, so block_ must not go on pointing to it.
        block_ = nullptr;
        return;
    }
    // A last block without ENDBLK is kept as well, whether ENDSEC or the end of the file closed
    // it.
    if (block_)
        endBlock();
    current_ = nullptr;
    if (!ended)
        SetError(kTruncated, lines_.LineNumber());
}

const char* CDxfReader::ReadGroupAt(long position, int* code)
{
    // A closed file marks the first call of a listing, so the file has to be closed before one
    // begins. position is used on that call only; the later ones read on from where the last
    // stopped.
    if (!IsOpen()) {
        if (!Open()) {
            Reset();
            return nullptr;
        }
        ReadEncoding();
        // ReadEncoding has moved the file, so the position is sought after it. A position that
        // does not lead to a group 0 ends the listing at once.
        if (!lines_.Seek(position) || !group_.Next(CDxfGroupReader::kScan) || group_.Code() != 0) {
            Reset();
            return nullptr;
        }
        // The prototype gets no groups here; it is needed to tell a sub-entity from the next
        // entity.
        Become(group_.RawText());
        if (code)
            *code = 0;
        return group_.Text();
    }
    if (group_.Next(CDxfGroupReader::kScan)) {
        if (group_.Code() != 0) {
            if (code)
                *code = group_.Code();
            return group_.Text();
        }
        if (current_ && current_->AcceptsSubEntity(group_.RawText())) {
            if (code)
                *code = 0;
            return group_.Text();
        }
    }
    // Reached at the next entity, at the section's end or when no group can be read. Closing the
    // file lets the next call begin a new listing.
    if (current_)
        current_->Reset();
    current_ = nullptr;
    Reset();
    return nullptr;
}
