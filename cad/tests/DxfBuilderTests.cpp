// The DXF reader on its own: no drawing, a builder that writes down every
// record the reader hands it, in the order it comes.

#include "DxfTestSupport.h"

#include "cad/AppName.h"
#include "cad/Block.h"
#include "cad/CircleEntity.h"
#include "cad/DxfBuilder.h"
#include "cad/DxfNumber.h"
#include "cad/DxfReader.h"
#include "cad/EntityAttributes.h"
#include "cad/InsertEntity.h"
#include "cad/Layer.h"
#include "cad/LineEntity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using dxftest::Dxf;
using dxftest::TempFile;

namespace {

// Formats with %g, so 2.0 becomes "2" and digits past the sixth are lost; expected logs must be
// written the same way. Three values of at most 13 characters plus brackets and commas stay far
// below the 96 bytes.
std::string Point(const CPoint3D& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g,%g)", p.x, p.y, p.z);
    return text;
}

// "-" stands for no layer as well as for a layer that has not been given a name yet.
std::string LayerName(const CLayer* layer) { return layer && layer->HasName() ? layer->Name() : "-"; }

class CRecordedEntity : public CEntityAttributes {
public:
    using CEntityAttributes::CEntityAttributes;
    // Gives no extent and leaves both boxes untouched; these tests look at records, not geometry.
    bool ExtendBox(CBoundingBox&, CBoundingBox&) override { return false; }
};

// Knows $DIMTXT (a real number) and nothing else of the header. Every other
// prototype than LINE, CIRCLE and INSERT gives no entity.
class CRecordingBuilder final : public IDxfBuilder {
public:
    // One line per call, in call order. FindBlock is const and adds none, so a lookup through it
    // leaves no trace here.
    std::vector<std::string> log;

    HeaderResult SetHeaderVariable(const DxfHeaderVariable& v) override
    {
        // The value is taken by its length, blanks included: " 2.5" is logged with its leading
        // blank, which is why the expected line has two spaces after the code 40.
        const std::string value(v.value, std::size_t(v.length));
        log.push_back("header " + std::string(v.name) + " " + std::to_string(v.code) + " " + value + " @"
                      + std::to_string(v.line));
        // The variable is logged before this check, so an ignored one such as $INSUNITS still
        // appears in the log.
        if (std::string(v.name) != "$DIMTXT")
            return HeaderResult::kIgnored;
        double d;
        // Only the success of the conversion counts; the number itself is dropped. " 2.5" gives
        // kTaken, "2,5" gives kBadNumber, which ends the read with that code.
        return dxf::ToReal(v.value, v.value + v.length, &d) ? HeaderResult::kTaken : HeaderResult::kBadNumber;
    }
    // A null name asks for a new layer whose name follows through SetLayerName, as for an entry of
    // the layer table. Such a layer is passed over by the search until it is named, and among
    // layers of equal name the oldest is found.
    CLayer* FindOrAddLayer(const char* name) override
    {
        log.push_back(std::string("layer ") + (name ? name : "(new)"));
        for (const auto& l : layers_)
            if (name && l->HasName() && std::string(l->Name()) == name)
                return l.get();
        // Each layer is its own heap object, so pointers handed out earlier stay valid when the
        // vector grows.
        layers_.push_back(std::make_unique<CLayer>());
        if (name)
            layers_.back()->SetName(name);
        return layers_.back().get();
    }
    // Makes no check for another layer of the same name.
    void SetLayerName(CLayer& layer, const char* name) override
    {
        log.push_back(std::string("name layer ") + name);
        layer.SetName(name);
    }
    CBlock* FindBlock(const char* name) const override
    {
        for (const auto& b : blocks_)
            if (std::string(b->Name()) == name)
                return b.get();
        return nullptr;
    }
    // Logs the request whether the block exists or not. An insert of an undefined block therefore
    // leaves an empty one behind: "B at (0,0,0) on - with 0".
    CBlock* FindOrAddBlock(const char* name) override
    {
        log.push_back(std::string("block ") + name);
        if (CBlock* b = FindBlock(name))
            return b;
        blocks_.push_back(std::make_unique<CBlock>());
        blocks_.back()->SetName(name);
        return blocks_.back().get();
    }
    // Notes the name only and keeps no pointer to the entry.
    void HoldAppName(CAppName* app) override { log.push_back(std::string("app ") + app->Name()); }

    CEntityAttributes* CreateLine(CLineEntity& p) override
    {
        return Created("line " + Point(p.BasePoint()) + "-" + Point(p.EndPoint()), p);
    }
    CEntityAttributes* CreateCircle(CCircleEntity& p) override
    {
        char radius[32];
        std::snprintf(radius, sizeof radius, " r %g", p.Radius());
        return Created("circle " + Point(p.BasePoint()) + radius, p);
    }
    CEntityAttributes* CreateInsert(CInsertEntity& p) override
    {
        return Created("insert " + std::string(p.Block() ? p.Block()->Name() : "-") + " at " + Point(p.BasePoint()), p);
    }
    CEntityAttributes* CreateText(CTextEntity&) override { return Refused("text"); }
    CEntityAttributes* CreateSolid(CSolidEntity&) override { return Refused("solid"); }
    CEntityAttributes* CreateDimension(CDimensionEntity&) override { return Refused("dimension"); }
    CEntityAttributes* CreateSpline(CSplineEntity&) override { return Refused("spline"); }
    CEntityAttributes* CreatePolyline(CPolylineEntity&) override { return Refused("polyline"); }
    CEntityAttributes* CreateEllipse(CEllipseEntity&) override { return Refused("ellipse"); }
    CEntityAttributes* CreateArc(CArcEntity&) override { return Refused("arc"); }

    // Takes ownership of the entity, which has had no owner since its Create call. A block given
    // here need not be one of blocks_: in the block case "add to block B" is logged before "block
    // B", the call that first creates the builder's own B.
    void AddEntity(CEntityAttributes* entity, CBlock* block) override
    {
        if (block) {
            log.push_back("add to block " + std::string(block->HasName() ? block->Name() : "-"));
            block->Entities().add(entity, 1);
        } else {
            log.push_back("add");
            entities_.emplace_back(entity);
        }
    }

    // What the builder's blocks hold once the read is over.
    std::vector<std::string> Blocks() const
    {
        std::vector<std::string> out;
        for (const auto& b : blocks_)
            out.push_back(std::string(b->Name()) + " at " + Point(b->BasePoint()) + " on " + LayerName(b->Layer())
                          + " with " + std::to_string(b->Entities().getCount()));
        return out;
    }

private:
    // Reads the layer from the prototype at once, so the reader must have set it before the call;
    // that is why "layer 0" comes ahead of an entity without a group 8. The prototype is the
    // reader's; the result is a new object for AddEntity.
    CEntityAttributes* Created(const std::string& what, CDxfEntity& prototype)
    {
        log.push_back(what + " on " + LayerName(prototype.Layer()));
        return new CRecordedEntity(prototype);
    }
    // After a null result the reader must not call AddEntity: the log for the ARC ends with "arc
    // refused" and no "add".
    CEntityAttributes* Refused(const char* type)
    {
        log.push_back(std::string(type) + " refused");
        return nullptr;
    }

    // Layers outlive the blocks and entities that name them.
    std::vector<std::unique_ptr<CLayer>> layers_;
    std::vector<std::unique_ptr<CBlock>> blocks_;
    // Members are destroyed in reverse order of declaration: entities first, then blocks, then
    // layers. Keep new members in line with that.
    std::vector<std::unique_ptr<CEntityAttributes>> entities_;
};

std::string Section(const char* name, std::initializer_list<const char*> groups)
{
    return Dxf({"0", "SECTION", "2", name}) + Dxf(groups) + Dxf({"0", "ENDSEC"});
}

// Appended where a case is about another section, so that the file still has an ENTITIES section
// and can end in kOk.
const std::string kNoEntities = Section("ENTITIES", {});

} // namespace

TEST(DxfReaderAlone, HandsPlainRecordsToItsBuilderInFileOrder)
{
    struct Case {
        const char* name;
        std::string text;
        int code;
        int line; // of the error
        std::vector<std::string> log;
        // In the order the builder created the blocks, written as Blocks() formats them.
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"header variables: the encoding stays the reader's, the others go to the builder",
         Section("HEADER", {"9", "$ACADVER", "1", "AC1015", "9", "$DIMTXT", "40", " 2.5", "9", "$INSUNITS", "70", "4"})
             + kNoEntities,
         CDxfReader::kOk,
         0,
         {"header $DIMTXT 40  2.5 @12", "header $INSUNITS 70 4 @16"},
         {}},
        {"a header value the builder cannot take fails at its line",
         Section("HEADER", {"9", "$INSUNITS", "70", "4", "9", "$DIMTXT", "40", "2,5"}) + kNoEntities,
         CDxfReader::kBadNumber,
         12,
         {"header $INSUNITS 70 4 @8", "header $DIMTXT 40 2,5 @12"},
         {}},
        {"layer table: a new layer, then its name",
         Section("TABLES", {"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "KONTUR", "62", "3", "0", "ENDTAB"})
             + kNoEntities,
         CDxfReader::kOk,
         0,
         {"layer (new)", "name layer KONTUR"},
         {}},
        {"a block: header, its entity, then the builder's block by name",
         Section("BLOCKS", {"0", "BLOCK", "8",  "L1", "2",  "B", "10", "1", "20", "2", "30", "0",
                            "0", "LINE",  "10", "0",  "20", "0", "11", "3", "21", "4", "0",  "ENDBLK"})
             + kNoEntities,
         CDxfReader::kOk,
         0,
         {"layer L1", "layer 0", "line (0,0,0)-(3,4,0) on 0", "add to block B", "block B"},
         {"B at (1,2,0) on L1 with 1"}},
        {"entities: layers as named, extended data's application, an insert's block",
         Section("ENTITIES",
                 {"0",      "LINE",   "8",       "KONTUR", "10", "1",  "20", "2",   "11",  "5",    "21",  "2",     "0",
                  "CIRCLE", "8",      "BOHRUNG", "10",     "7",  "20", "8",  "40",  "2.5", "1001", "APP", "1000",  "x",
                  "0",      "INSERT", "2",       "B",      "10", "9",  "0",  "ARC", "40",  "1",    "0",   "ENDSEC"}),
         CDxfReader::kOk,
         0,
         {"layer KONTUR", "line (1,2,0)-(5,2,0) on KONTUR", "add", "layer BOHRUNG", "app APP",
          "circle (7,8,0) r 2.5 on BOHRUNG", "add", "block B", "layer 0", "insert B at (9,0,0) on 0", "add", "layer 0",
          "arc refused"},
         {"B at (0,0,0) on - with 0"}},
        {"a value that is no number ends the read at its line; nothing of that entity is built",
         Section("ENTITIES", {"0", "LINE", "10", "1", "0", "CIRCLE", "8", "C", "40", "abc", "0", "LINE"}),
         CDxfReader::kBadNumber,
         14,
         {"layer 0", "line (1,0,0)-(0,0,0) on 0", "add", "layer C"},
         {}},
        {"a file cut off inside the entities",
         Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10"}),
         CDxfReader::kTruncated,
         9,
         {"layer 0"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.text);
        // A new builder and reader for each case, so no layer, block or error passes from one to
        // the next.
        CRecordingBuilder builder;
        CDxfReader reader;
        reader.SetPath(file.Path().c_str());
        EXPECT_EQ(reader.Read(builder), c.code);
        EXPECT_EQ(reader.ErrorCode(), c.code);
        EXPECT_EQ(reader.ErrorLine(), c.line);
        // Compared after failed reads too: what was handed over before the error stays in the log,
        // such as "layer C" of the circle whose radius is "abc".
        EXPECT_EQ(builder.log, c.log);
        EXPECT_EQ(builder.Blocks(), c.blocks);
    }
}

// A second read with the same reader starts clean: the first one's error,
// whether the reader's own or a group's value, is not carried over.
TEST(DxfReaderAlone, AReadAfterAFailedOneStartsClean)
{
    TempFile bad(Section("ENTITIES", {"0", "CIRCLE", "40", "abc"}));
    TempFile good(Section("ENTITIES", {"0", "LINE", "8", "L"}));
    CDxfReader reader;
    CRecordingBuilder first;
    reader.SetPath(bad.Path().c_str());
    // Without this failure the second read would prove nothing, so the test stops here.
    ASSERT_EQ(reader.Read(first), CDxfReader::kBadNumber);
    CRecordingBuilder second;
    reader.SetPath(good.Path().c_str());
    EXPECT_EQ(reader.Read(second), CDxfReader::kOk);
    EXPECT_EQ(reader.ErrorLine(), 0);
    // The LINE has no coordinate groups, so both of its points are at the origin.
    EXPECT_EQ(second.log, (std::vector<std::string>{"layer L", "line (0,0,0)-(0,0,0) on L", "add"}));
}
