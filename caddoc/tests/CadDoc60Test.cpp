// The drawing document component in process, driven through its dispatch
// table, over plain stored entities (PlainEntityAccess), with a real message
// log whose messages a recording list receives.

#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/ContourTracer.h"
#include "caddoc/document/CoordSysStore.h"
#include "caddoc/tests/PlainEntityAccess.h"
#include "caddoc/tests/TestControls.h"
#include "controls/msglog/MsgLog.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/testing/Unprivileged.h"
#include "platform/ui/CommonDialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace mox;
using namespace mox::caddoc;
using namespace mox::caddoc::testing;
using com::Variant;

namespace {

// MOX_TEST_DATA_DIR has to be defined by the build. kPart and kSecond are made from kData at
// program start, which works because the constants of one source file are initialized in the order
// they are written.
const std::string kData = MOX_TEST_DATA_DIR;
const std::string kPart = kData + "/part.dxf";
const std::string kSecond = kData + "/second.dxf";

// Each test gets a fresh document, log and recording list, joined in the constructor, so document
// numbers start at 1 again. The helpers go through d, the way an automation client would, and take
// results through pointers or as property values.
class CadDoc : public ::testing::Test {
protected:
    // Stands first so that it goes last: members are destroyed in reverse order, and the document
    // then still finds its entity access while it is torn down.
    ScopedPlainEntityAccess access;
    com::ComPtr<msglog::CMsgLog> log = msglog::CMsgLog::create();
    com::ComPtr<RecordingList> list = RecordingList::create();
    com::ComPtr<CCadDoc60> doc = CCadDoc60::create();
    // A plain pointer into doc that holds no reference. It is valid only as long as doc keeps the
    // object alive.
    com::IDispatch* d = static_cast<com::Dispatch<CCadDoc60, ICadDoc60>*>(doc.get());

    CadDoc()
    {
        // The list is attached before a drawing can be loaded, so it also receives the first
        // message of the first load.
        log->AttachList(list->identity());
        com::invoke(d, ICadDoc60::SetLedra60, static_cast<com::IDispatch*>(log.get()));
    }
    ~CadDoc() override { com::invoke(d, ICadDoc60::Reset); }

    // h goes both ways: it carries the wanted number in and the number given out. 0 asks for a new
    // document, -1 leaves the choice to the document mode, and 0 coming back means that the load
    // failed.
    long load(const std::string& path, long h = 0)
    {
        com::invoke(d, ICadDoc60::DocumentLoad, &h, path);
        return h;
    }
    long select(const std::string& criterion)
    {
        // Starts at a value that is neither success (1) nor failure (0), so a call that leaves it
        // alone fails the comparison.
        long ok = -1;
        com::invoke(d, ICadDoc60::Select, criterion, &ok);
        return ok;
    }
    long get(com::DispId id)
    {
        long v = -99;
        com::getProperty(d, id, v);
        return v;
    }
    // The value of the current entity, "" when none was delivered.
    Variant value(short id, com::DispId member = ICadDoc60::SelectedValue)
    {
        Variant v;
        long ok = 0;
        com::getProperty(d, member, ok, &v, id);
        // Checked on each read through this helper: the delivered flag and the variant have to
        // agree. A nonzero flag with an empty variant fails the calling test, and so does the
        // reverse.
        EXPECT_EQ(ok != 0, !v.isEmpty());
        return v;
    }
    // Reads the value twice, once to see whether it holds doubles and once to copy them out before
    // the temporary variant is gone. The result is empty for any other type, so callers that index
    // it rely on a point being there.
    std::vector<double> point(short id) { return value(id).doubles() ? *value(id).doubles() : std::vector<double>{}; }
    // Every current entity of the walk: "kind:x,y" of its value id.
    std::vector<std::string> walk(short id)
    {
        std::vector<std::string> out;
        // The walk is driven by the two gets: SelectedFirst steps onto the first entity,
        // SelectedNext onto the following one, and 0 ends it. The type and the point read in the
        // body belong to the entity stepped on last.
        for (long more = get(ICadDoc60::SelectedFirst); more; more = get(ICadDoc60::SelectedNext)) {
            auto p = point(id);
            char buf[64];
            // A circle at (50, 25) becomes "0:50,25". %g prints six significant digits, which
            // hides rounding noise on a number such as 200 but not on one that should be 0. A
            // value with fewer than two numbers prints as nan.
            snprintf(buf, sizeof buf, "%ld:%g,%g", get(ICadDoc60::SelectedType), p.size() > 1 ? p[0] : NAN,
                     p.size() > 1 ? p[1] : NAN);
            out.push_back(buf);
        }
        return out;
    }
};

// One load and the full list of messages it has to leave, as pairs of level and text. The name
// also becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct LoadCase {
    const char* name;
    std::string path;
    std::vector<std::pair<short, std::string>> messages;
    bool loaded;
};

class CadDocLoad : public CadDoc, public ::testing::WithParamInterface<LoadCase> {};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LoadCase.
// Failures then show the case's name.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

TEST_P(CadDocLoad, LogsThePartsMessageSequence)
{
    const LoadCase& c = GetParam();
    long h = load(c.path);
    EXPECT_EQ(h != 0, c.loaded);
    std::vector<std::pair<short, std::string>> got;
    for (const auto& m : list->messages)
        got.emplace_back(m.level, m.text);
    // The whole sequence is compared, so a message too many, one too few or a changed order fails
    // as well as a wrong text.
    EXPECT_EQ(got, c.messages);
    // The statistics are reset after the load.
    short level = -5;
    // Negative start values, so the zeros below have to come from the call and not from the
    // initialization.
    long errors = -1, warnings = -1;
    com::invoke(static_cast<com::IDispatch*>(log.get()), msglog::IMsgLog::Statistics, &level, &errors, &warnings);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(errors, 0);
}

// A failed load leaves three messages: the loading line at level 1, the reason at level 3 and the
// error count at level 3. The good load leaves two, both at level 1. The texts are compared to the
// letter, including the line breaks and, for the empty name, the two spaces left around nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CadDocLoad,
    ::testing::Values(
        LoadCase{"Missing",
                 kData + "/missing.dxf",
                 {{1, "Lade Datei: " + kData + "/missing.dxf ..."},
                  {3, "[" + kData
                          + "/missing.dxf]\nkann nicht geladen werden da\n"
                            "die Datei nicht vorhanden ist (Ergebnis 1)."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        // Message 203 ends with the reader's reason and the line it names
        // (line numbers counted in the fixtures, see make_fixtures.py).
        LoadCase{"Folder",
                 kData,
                 {{1, "Lade Datei: " + kData + " ..."},
                  {3, "[" + kData + "]\nkann nicht geladen werden da\nder Name einen Ordner bezeichnet (Ergebnis 1)."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"Truncated",
                 kData + "/truncated.dxf",
                 {{1, "Lade Datei: " + kData + "/truncated.dxf ..."},
                  {3, "[" + kData
                          + "/truncated.dxf]\nkann nicht geladen werden da\n"
                            "die Datei in Zeile 1857 zu früh endet (Ergebnis 4)."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"DecimalComma",
                 kData + "/comma.dxf",
                 {{1, "Lade Datei: " + kData + "/comma.dxf ..."},
                  {3, "[" + kData
                          + "/comma.dxf]\nkann nicht geladen werden da\n"
                            "in Zeile 1858 ein Wert keine Zahl ist (Ergebnis 3)."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"Binary",
                 kData + "/binary.dxf",
                 {{1, "Lade Datei: " + kData + "/binary.dxf ..."},
                  {3, "[" + kData
                          + "/binary.dxf]\nkann nicht geladen werden da\n"
                            "sie eine binäre DXF-Datei ist, die nicht gelesen werden kann (Ergebnis 5)."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"CountTheFileCannotHold",
                 kData + "/badcount.dxf",
                 {{1, "Lade Datei: " + kData + "/badcount.dxf ..."},
                  {3, "[" + kData
                          + "/badcount.dxf]\nkann nicht geladen werden da\n"
                            "in Zeile 10 eine Anzahl steht, die die Datei nicht enthalten kann (Ergebnis 6)."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"Empty",
                 "",
                 {{1, "Lade Datei:  ..."}, {3, "Kein Zeichnungsname angegeben !"}, {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"NoEntities",
                 kData + "/noentities.dxf",
                 {{1, "Lade Datei: " + kData + "/noentities.dxf ..."},
                  {3, "Entity-Sektion in [" + kData + "/noentities.dxf] fehlt."},
                  {3, "1 Fehler; 0 Warnung(en)"}},
                 false},
        LoadCase{"Part", kPart, {{1, "Lade Datei: " + kPart + " ..."}, {1, "ok."}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing the user may not read: root reads every file, so the load runs
// as an unprivileged user in a child process.
TEST_F(CadDoc, ADrawingWithoutReadPermissionSaysSo)
{
    mox::testing::ScopedTempDir dir{"caddoc-denied"};
    const std::string path = (dir.path() / "geheim.dxf").string();
    // Works on a copy, because the permissions are taken away below and the shared fixture has to
    // stay readable for the other tests.
    std::filesystem::copy_file(kSecond, path);
    using std::filesystem::perms;
    // Others may pass through the folder but not list it. The child can therefore reach the file,
    // and the refusal comes from the file's own permissions, not from the folder's.
    std::filesystem::permissions(dir.path(), perms::owner_all | perms::group_exec | perms::others_exec);
    std::filesystem::permissions(path, perms::none);
    load(kData + "/missing.dxf"); // every text the load needs is at hand before the fork
    const std::string expected =
        "[" + path + "]\nkann nicht geladen werden da\nder Zugriff auf die Datei verweigert wurde (Ergebnis 1).";
    // The child works on its own copy of the recording list, so the messages have to be searched
    // inside it. Only the returned number reaches the parent, hence a different one for each way
    // to fail.
    const int status = mox::testing::runUnprivileged([&] {
        if (load(path) != 0)
            return 2;
        for (const auto& m : list->messages)
            if (m.level == 3 && m.text == expected)
                return 0;
        return 3;
    });
    EXPECT_EQ(status, 0) << "2: loaded, 3: no message 203 with the reason, 125: no unprivileged user";
}

// Numbers and positions are two separate keys. Closing number 2 frees it for the next load, while
// the other drawings keep their numbers.
TEST_F(CadDoc, DocumentNumbersAreReusedAfterClose)
{
    EXPECT_EQ(load(kPart), 1);
    EXPECT_EQ(load(kSecond), 2);
    EXPECT_EQ(load(kPart), 3);
    com::invoke(d, ICadDoc60::DocumentClose, 2L);
    EXPECT_EQ(load(kSecond), 2);
    std::string file;
    long ok = 0;
    // DocumentNrFile takes a position counted from 0, DocumentFile a document number. With three
    // drawings open the positions run from 0 to 2, so position 3 answers 0 and an empty name.
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 1L, &file);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(file, kPart); // position 1 of the list: number 3
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 3L, &file);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(file, "");
    com::getProperty(d, ICadDoc60::DocumentFile, file, 2L);
    EXPECT_EQ(file, kSecond);
    // Number 7 was not given out in this test; the answer is an empty name.
    com::getProperty(d, ICadDoc60::DocumentFile, file, 7L);
    EXPECT_EQ(file, "");
}

TEST_F(CadDoc, LoadIntoMinusOneKeepsOpenDrawingsWhenSeveralAreAllowed)
{
    EXPECT_EQ(load(kPart), 1);
    EXPECT_EQ(load(kSecond, -1), 2);
    std::string file;
    com::getProperty(d, ICadDoc60::DocumentFile, file, 1L);
    EXPECT_EQ(file, kPart);
    // Single-document mode: -1 replaces whatever is open.
    com::putProperty(d, ICadDoc60::DocumentMultiple, 0L);
    // Two drawings are open at this point. The number the new one gets is not fixed here, only
    // that it is not 0; it is kept to look the drawing up after the failed load.
    const long replaced = load(kSecond, -1);
    EXPECT_NE(replaced, 0);
    long ok = 0;
    // Nothing at position 1 means that a single drawing is left, at position 0.
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 1L, &file);
    EXPECT_EQ(ok, 0);
    // A failed load leaves no document of its own behind and keeps the
    // drawing that was open, under its number.
    EXPECT_EQ(load(kData + "/missing.dxf", -1), 0);
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 0L, &file);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(file, kSecond);
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 1L, &file);
    EXPECT_EQ(ok, 0);
    // The lookup by number shows that the failed load did not renumber the drawing either.
    com::getProperty(d, ICadDoc60::DocumentFile, file, replaced);
    EXPECT_EQ(file, kSecond);
}

// A FIFO or a device under the drawing's name is no drawing: refused at
// once with its reason, never waited on until a writer comes.
TEST_F(CadDoc, ANameThatIsNoFileIsRefusedWithoutWaiting)
{
    mox::testing::ScopedTempDir dir("fifo");
    const std::string fifo = (dir / "teil.dxf").string();
    // Nobody opens this FIFO for writing, so a load that opened it for reading in the usual
    // blocking way would hang the test instead of failing it. Without the FIFO the load would
    // report a file that does not exist, hence the assertion.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // Drops the messages of the previous path, so that index 0 is again the loading line and
        // index 1 the reason.
        list->messages.clear();
        EXPECT_EQ(load(path, -1), 0);
        ASSERT_GE(list->messages.size(), 2u);
        EXPECT_EQ(list->messages[1].text,
                  "[" + path
                      + "]\nkann nicht geladen werden da\nder Name keine Datei, sondern eine "
                        "benannte Pipe (FIFO), ein Gerät oder einen Socket bezeichnet (Ergebnis 1).");
    }
}

TEST_F(CadDoc, SelectionsAccumulateUntilReset)
{
    load(kPart);
    // -1 stands for "no current entity": a loaded drawing alone does not start a walk.
    EXPECT_EQ(get(ICadDoc60::SelectedType), -1);
    // The comma narrows the choice: "Line" alone gives 7 entities of this drawing in
    // WrongVariantsAndShortArraysAreRefused, together with the layer it gives 4.
    EXPECT_EQ(select("Line, Layer.KONTUR"), 1);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 4);
    EXPECT_EQ(select("Circle"), 1);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 4 + 2); // a block's entity counts once, however often inserted
    com::invoke(d, ICadDoc60::SelectReset);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 0);
    EXPECT_EQ(get(ICadDoc60::SelectedFirst), 0);
    EXPECT_EQ(get(ICadDoc60::SelectedType), -1);
}

TEST_F(CadDoc, WalkPlacesBlockEntitiesThroughNestedAndRotatedInserts)
{
    load(kPart);
    select("Circle");
    // The circle at drawing level, HOLE rotated at (50, 25), then PAIR at (200, 0)
    // rotated: its HOLE at (0, 0) and its HOLE rotated at (10, 0). Each block
    // entity is reached once per insert; HOLE's circle sits on its base point.
    EXPECT_EQ(walk(10002), (std::vector<std::string>{"0:20,20", "0:50,25", "0:200,0", "0:200,10"}));
    com::invoke(d, ICadDoc60::SelectReset);
    select("Line, Layer.AUX");
    // Seen from their inserts at (50, 25), (200, 0) and (200, 10), the points lie at (0, 5), (0,
    // 5) and (-5, 0). The last one has turned a quarter further, because the rotation of the inner
    // HOLE adds to that of PAIR.
    EXPECT_EQ(walk(10003), (std::vector<std::string>{"3:50,30", "3:200,5", "3:195,10"}));
}

TEST_F(CadDoc, WalkContinuesIntoTheNextDocument)
{
    load(kPart);
    load(kSecond);
    // The criterion names no drawing and so reaches both open ones. The expected order is the
    // order of loading, without a second SelectedFirst in between.
    select("Layer.A1");
    EXPECT_EQ(walk(10002), (std::vector<std::string>{"3:5,100", "0:3,3"}));
}

TEST_F(CadDoc, ValuesWithStoredSystemAndWidening)
{
    load(kPart);
    select("Circle");
    // Everything below reads the current entity, so the test stops here if the walk does not reach
    // it.
    ASSERT_EQ(get(ICadDoc60::SelectedFirst), 1);
    ASSERT_EQ(get(ICadDoc60::SelectedNext), 1); // the HOLE circle at (50, 25)
    EXPECT_EQ(value(40).deref(), Variant(2.0));
    long entity = get(ICadDoc60::SelectedHandle);
    EXPECT_NE(entity, 0);
    EXPECT_EQ(get(ICadDoc60::SelectedHandle), entity); // the same handle each time
    long system = 0, again = 0;
    com::invoke(d, ICadDoc60::CoorSysSelectedStore, &system);
    // Storing the same system a second time gives the same number back, but it counts as a second
    // use; see the two removals at the end.
    com::invoke(d, ICadDoc60::CoorSysSelectedStore, &again);
    EXPECT_EQ(again, system);

    // Widening multiplies what the value gets deliver: the length 2 becomes 4 and the point (50,
    // 25) becomes (100, 50).
    com::putProperty(d, ICadDoc60::Widening, 2.0);
    EXPECT_EQ(value(40).deref(), Variant(4.0));
    EXPECT_EQ(value(-40).deref(), Variant(2.0)); // world values of negative ids are not widened
    EXPECT_EQ(point(10002), (std::vector<double>{100, 50, 0}));
    // Raw: the block's own coordinates; with the stored system: placed again.
    Variant v;
    long ok = 0;
    com::getProperty(d, ICadDoc60::PureValue, ok, &v, short(10002), entity);
    EXPECT_EQ(*v.doubles(), (std::vector<double>{20, 0, 0}));
    // The handle of the stored system stands in for the walk's placement, so the entity gets the
    // same point as during the walk, widening included.
    com::getProperty(d, ICadDoc60::EntityValue, ok, &v, short(10002), system, entity);
    EXPECT_EQ(*v.doubles(), (std::vector<double>{100, 50, 0}));

    // The relation point is divided by the factor first.
    double tolerance = 0.1;
    long relation = -1;
    // (100, 50, 0) divided by 2 is (50, 25, 0), which is where the circle stands. It lies within
    // the tolerance of 0.1, so the id of that point, 10002, comes back.
    com::invoke(d, ICadDoc60::SelectedRelation, 100.0, 50.0, 0.0, &tolerance, &relation);
    EXPECT_EQ(relation, 10002);

    // The system was stored twice, so the first removal only takes back one use and Find still has
    // it. The second one makes it disappear.
    com::invoke(d, ICadDoc60::CoorSysRemove, system);
    EXPECT_NE(CoordSysStore::Find(std::uint32_t(system)), nullptr);
    com::invoke(d, ICadDoc60::CoorSysRemove, system);
    EXPECT_EQ(CoordSysStore::Find(std::uint32_t(system)), nullptr);
}

TEST_F(CadDoc, CubeOfTheSelectionIsWidened)
{
    load(kPart);
    Variant cube;
    long any = -1;
    // Asked before anything is selected: there is no box, and the answer is 0.
    com::getProperty(d, ICadDoc60::SelectedCube, any, &cube, -1L);
    EXPECT_EQ(any, 0);
    select("Layer.KONTUR");
    com::putProperty(d, ICadDoc60::Widening, 2.0);
    com::getProperty(d, ICadDoc60::SelectedCube, any, &cube, 1L);
    EXPECT_EQ(any, 1);
    // The lower corner comes first, then the upper one. The contour measures 100 by 50, and the
    // factor 2 makes that 200 by 100.
    EXPECT_EQ(*cube.doubles(), (std::vector<double>{0, 0, 0, 200, 100, 0}));
}

TEST_F(CadDoc, ApplicationHandlesOfExtendedData)
{
    // This drawing belongs to the tests of cad and is reached by a path relative to kData, so
    // moving either data folder breaks the test.
    load(kData + "/../../../cad/tests/data/dxf/eed.dxf");
    long moxa = 0, none = -1;
    com::getProperty(d, ICadDoc60::EedAppIdHandle, moxa, "MOXA");
    com::getProperty(d, ICadDoc60::EedAppIdHandle, none, "NIEMAND");
    EXPECT_NE(moxa, 0);
    EXPECT_EQ(none, 0);
}

TEST_F(CadDoc, LayerStatusWithWildcards)
{
    load(kPart);
    load(kSecond);
    // The names form a list separated by commas. Spaces around a name do not count, "*" is a
    // wildcard and case is ignored, so "a*" reaches A1 and A2. The last two numbers are the filter
    // and the new flags.
    com::putProperty(d, ICadDoc60::LayerStatus, "a*,  B1 ", -1L, 1L, 1L);
    long flags = 0;
    for (const char* layer : {"A1", "A2", "B1"}) {
        com::getProperty(d, ICadDoc60::LayerStatus, flags, layer, -1L, 13L);
        EXPECT_EQ(flags, 1) << layer;
    }
    com::getProperty(d, ICadDoc60::LayerStatus, flags, "KONTUR", -1L, 13L);
    EXPECT_EQ(flags, 0);
    com::getProperty(d, ICadDoc60::LayerStatus, flags, "a1", -1L, 13L); // the get compares exactly
    EXPECT_EQ(flags, 0);
    // Only the filtered flag changes: off set, frozen kept.
    com::putProperty(d, ICadDoc60::LayerStatus, "A1", -1L, 8L, 9L);
    // The filter 8 lets only bit 8 of the value 9 change: the old status 1 with 8 added gives 9.
    com::getProperty(d, ICadDoc60::LayerStatus, flags, "A1", -1L, 13L);
    EXPECT_EQ(flags, 9);
    // The filter 1 with the value 0 clears bit 1 and leaves 8 alone, so 9 becomes 8.
    com::putProperty(d, ICadDoc60::LayerStatus, "A1", -1L, 1L, 0L);
    com::getProperty(d, ICadDoc60::LayerStatus, flags, "A1", -1L, 13L);
    EXPECT_EQ(flags, 8);
    // The walk with status skips entities on layers frozen or off (AUX, A1).
    com::putProperty(d, ICadDoc60::LayerStatus, "A2", -1L, 1L, 0L);
    select("Layer.A*");
    long found = 0;
    // The mask 9 covers the flags 1 and 8. "a*" has frozen AUX too, A1 still carries 8, and A2 was
    // cleared just above, so the first entity left stands on A2.
    com::getProperty(d, ICadDoc60::SelectedFirstStatus, found, 9L);
    std::string layer;
    Variant name = value(8);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(name.deref(), Variant("A2"));
}

TEST_F(CadDoc, SelectorErrorsAreLoggedWithTheirPosition)
{
    load(kPart);
    // The load has written messages of its own; without this the selector's message would not be
    // the only one.
    list->messages.clear();
    // The two numbers are handed through to the message as its source, so a client can tell where
    // the faulty criterion came from.
    com::invoke(d, ICadDoc60::SelectSourceInfo, 17L, 4L);
    // An unknown token is reported, yet the call still answers 1. In "Line, Bogus" the B stands at
    // offset 6 counted from 0, while the line is counted from 1.
    EXPECT_EQ(select("Line, Bogus"), 1);
    ASSERT_EQ(list->messages.size(), 1u);
    const Message& m = list->messages[0];
    EXPECT_EQ(m.level, 3);
    EXPECT_EQ(m.text, "Auswahl:\nLine, Bogus\nUnbekanntes Token");
    EXPECT_EQ(m.line, 1);
    EXPECT_EQ(m.character, 6);
    EXPECT_EQ(m.source1, 17);
    EXPECT_EQ(m.source2, 4);

    short level = -1, position = -2;
    // Both start values differ from the expected ones, so the 0 and the -1 have to be written by
    // the call.
    com::invoke(d, ICadDoc60::SelectorPars, "", &level, &position);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(list->messages.size(), 1u);
    EXPECT_EQ(select(""), 0); // an empty criterion fails quietly
    EXPECT_EQ(list->messages.size(), 1u);
}

TEST_F(CadDoc, ContourTracerChainsTheSelection)
{
    load(kPart);
    select("Layer.KONTUR");
    const long tracer = 4711;
    long item = 0;
    for (long more = get(ICadDoc60::SelectedFirst); more; more = get(ICadDoc60::SelectedNext)) {
        // The caller chooses the tracer's number, and 33 is data of its own attached to each item.
        // After the loop, item names the side added last, which the checks below rely on.
        com::invoke(d, ICadDoc60::CtrTraceAddSelected, tracer, 0L, 1L, -1L, 33L, &item);
        EXPECT_NE(item, 0);
    }
    long ext = 0;
    com::getProperty(d, ICadDoc60::CtrTraceExtData, ext, item);
    EXPECT_EQ(ext, 33);
    Variant start;
    long delivered = 0;
    com::getProperty(d, ICadDoc60::CtrTraceValue, delivered, item, &start, short(10001));
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(*start.doubles(), (std::vector<double>{0, 50, 0})); // the last side, as added
    // Set after the sides were added, so the halved points show that the factor is applied when
    // the segments are read.
    com::putProperty(d, ICadDoc60::Widening, 0.5);
    std::vector<std::vector<double>> segments;
    std::vector<long> flags;
    Variant seg;
    long f = 0, h = 0;
    // First and Next return the item's handle and fill the segment and its flags through the
    // pointers. A handle of 0 ends the chain and leaves nothing to store.
    com::getProperty(d, ICadDoc60::CtrTraceFirst, h, tracer, &seg, &f);
    while (h) {
        segments.push_back(*seg.doubles());
        flags.push_back(f);
        com::getProperty(d, ICadDoc60::CtrTraceNext, h, tracer, &seg, &f);
    }
    // One closed chain of four, the second side reversed; points halved.
    // The last side closes at the first one's start and goes in front.
    EXPECT_EQ(flags, (std::vector<long>{4096, 0, 8192, 0}));
    ASSERT_EQ(segments.size(), 4u);
    // Numbers 3 to 5 of a segment are its start and 7 to 9 its end. This one ends at (50, 0, 0),
    // and the next starts there; at full size the corner is (100, 0, 0).
    EXPECT_EQ(segments[1], (std::vector<double>{0, 0, 1, 0, 0, 0, 0, 50, 0, 0}));
    EXPECT_EQ(segments[2], (std::vector<double>{0, 0, 1, 50, 0, 0, 0, 50, 25, 0}));
    // Removing the tracer takes its items along: the chain has no first segment any more, and the
    // item's handle delivers no value.
    com::invoke(d, ICadDoc60::CtrTraceRemove, tracer);
    com::getProperty(d, ICadDoc60::CtrTraceFirst, h, tracer, &seg, &f);
    EXPECT_EQ(h, 0);
    Variant v;
    long ok = 1;
    com::getProperty(d, ICadDoc60::CtrTraceValue, ok, item, &v, short(10001));
    EXPECT_EQ(ok, 0);
}

TEST_F(CadDoc, TracerWithoutCurrentEntitySaysSo)
{
    load(kPart);
    list->messages.clear();
    long item = -1;
    // Nothing has been selected, so there is no entity to add. The refused call must not leave an
    // empty tracer 9 behind either, which the last check looks at.
    com::invoke(d, ICadDoc60::CtrTraceAddSelected, 9L, 0L, 0L, -1L, 0L, &item);
    EXPECT_EQ(item, 0);
    ASSERT_EQ(list->messages.size(), 1u);
    EXPECT_EQ(list->messages[0].level, 3);
    EXPECT_EQ(list->messages[0].text, "Kein aktuelles Entity für Konturverfolgung !");
    EXPECT_EQ(CContourTracer::Find(9), nullptr);
}

TEST_F(CadDoc, SamplingPrecisionBelowTheSmallestIsReplacedWithAMessage)
{
    double before = 0, after = 0;
    // Read first and put back at the end, so the test leaves the precision as it found it.
    com::getProperty(d, ICadDoc60::VtxPrecision, before, -1L);
    list->messages.clear();
    // 0 lies below the smallest value, 0.0001, which is taken in its place with one message at
    // level 2.
    com::putProperty(d, ICadDoc60::VtxPrecision, -1L, 0.0);
    com::getProperty(d, ICadDoc60::VtxPrecision, after, -1L);
    EXPECT_EQ(after, 0.0001);
    ASSERT_EQ(list->messages.size(), 1u);
    EXPECT_EQ(list->messages[0].level, 2);
    EXPECT_EQ(list->messages[0].text, "[VtxPrecision] Abtastgenauigkeit zu klein, 0.0001 wird verwendet");
    com::putProperty(d, ICadDoc60::VtxPrecision, -1L, before);
}

// ELLIPSE and SPLINE refuse a precision below the smallest and keep their
// value silently: profiles carry 0.00001 there, and a warning would stop an
// automatic conversion.
TEST_F(CadDoc, CurvePrecisionBelowTheSmallestIsRefusedWithoutAMessage)
{
    for (long type : {2L, 5L}) {
        double before = 0, after = 0;
        com::putProperty(d, ICadDoc60::VtxPrecision, type, 0.05);
        // Read back instead of taken as 0.05, so the comparison asks just one thing: that the
        // refused put changes nothing.
        com::getProperty(d, ICadDoc60::VtxPrecision, before, type);
        list->messages.clear();
        com::putProperty(d, ICadDoc60::VtxPrecision, type, 0.00001);
        com::getProperty(d, ICadDoc60::VtxPrecision, after, type);
        EXPECT_EQ(after, before) << type;
        EXPECT_TRUE(list->messages.empty()) << type;
        com::putProperty(d, ICadDoc60::VtxPrecision, type, 0.01);
    }
}

// Every member that takes a handle answers "none" for one that names nothing
// (never issued, or of a document that has been closed).
TEST_F(CadDoc, StaleHandlesGetNoneAnswers)
{
    mox::testing::ScopedTempDir files("caddoc-log");
    const std::string logFile = (files / "log.txt").string();
    // Notes at level -1 do not reach the recording list, so the test has the log write to a file
    // as well and searches that at the end.
    log->File(logFile, std::nullopt);
    long number = load(kPart);
    select("Circle");
    get(ICadDoc60::SelectedFirst);
    // One handle of each sort is collected while the drawing is open: an entity, a stored system
    // and a tracer item. Closing the drawing then makes the entity's handle stale.
    long entity = get(ICadDoc60::SelectedHandle);
    long system = 0;
    com::invoke(d, ICadDoc60::CoorSysSelectedStore, &system);
    long item = 0;
    com::invoke(d, ICadDoc60::CtrTraceAddSelected, 77L, 0L, 0L, -1L, 5L, &item);
    com::invoke(d, ICadDoc60::DocumentClose, number);

    // Starts filled, so that the empty variant after the first call shows that a refusal clears
    // the old value.
    Variant v(std::vector<double>{1, 2, 3});
    long ok = 1;
    // Three sorts of bad handle: one of a closed drawing, one that was not issued and a negative
    // one.
    for (long h : {entity, 123456L, -5L}) {
        com::getProperty(d, ICadDoc60::PureValue, ok, &v, short(10002), h);
        EXPECT_EQ(ok, 0);
        EXPECT_TRUE(v.isEmpty());
        ok = 1;
        com::getProperty(d, ICadDoc60::EntityValue, ok, &v, short(10002), system, h);
        EXPECT_EQ(ok, 0);
    }
    // Both handles are bad here. The note looked for at the end names 999999, so it is the
    // coordinate system's handle that gets reported.
    com::getProperty(d, ICadDoc60::EntityValue, ok, &v, short(10002), 999999L, entity);
    EXPECT_EQ(ok, 0);
    // The tracer's item outlives its entity's document: it answers nothing.
    com::getProperty(d, ICadDoc60::CtrTraceValue, ok, item, &v, short(10002));
    EXPECT_EQ(ok, 0);
    com::getProperty(d, ICadDoc60::CtrTraceValue, ok, 987654L, &v, short(10002));
    EXPECT_EQ(ok, 0);
    long ext = 1;
    com::getProperty(d, ICadDoc60::CtrTraceExtData, ext, 987654L);
    EXPECT_EQ(ext, 0);
    Variant seg;
    long flags = 5, h = 1;
    // Tracer 77 still exists, but its only item belonged to the closed drawing, so it has no
    // segment to give.
    com::getProperty(d, ICadDoc60::CtrTraceFirst, h, 77L, &seg, &flags);
    EXPECT_EQ(h, 0);
    com::invoke(d, ICadDoc60::CtrTraceRemove, 77L);
    // These calls return nothing to compare. They have to come back without harm, and the removal
    // has to leave its note in the log file.
    com::invoke(d, ICadDoc60::CoorSysRemove, 424242L);
    com::invoke(d, ICadDoc60::DocumentClose, 55L);
    // The walk was forgotten with its document.
    EXPECT_EQ(get(ICadDoc60::SelectedType), -1);
    EXPECT_EQ(get(ICadDoc60::SelectedHandle), 0);
    EXPECT_EQ(get(ICadDoc60::SelectedNext), 0);
    double n = 0.1;
    long relation = 99;
    // Without a current entity the call leaves the result alone: it keeps the 99 it came with.
    com::invoke(d, ICadDoc60::SelectedRelation, 0.0, 0.0, 0.0, &n, &relation);
    EXPECT_EQ(relation, 99);
    // Each refusal is noted in the log file only (level -1): the list saw none of them.
    log->File(std::nullopt, std::nullopt);
    // The log was told above to stop writing to the file, so nothing is added while it is read.
    std::ifstream in(logFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& note : std::vector<std::string>{
             "PureValue: ungültiges Handle " + std::to_string(entity), "EntityValue: ungültiges Handle 999999",
             "CtrTraceValue: ungültiges Handle 987654", "CtrTraceExtData: ungültiges Handle 987654",
             "CoorSysRemove: ungültiges Handle 424242"})
        EXPECT_NE(text.find(note), std::string::npos) << note;
    for (const auto& m : list->messages)
        EXPECT_EQ(m.text.find("ungültig"), std::string::npos);
}

// The same for entities that keep no handle of their own.
TEST_F(CadDoc, HandlesNameTheirDrawingUntilItIsLoadedAgain)
{
    // The numbers are asserted because the second drawing is loaded again under the literal number
    // 2 below.
    ASSERT_EQ(load(kPart), 1);
    ASSERT_EQ(load(kSecond), 2);
    // The last circle of the walk is the second drawing's, the first one the first's.
    ASSERT_EQ(select("Circle"), 1);
    ASSERT_EQ(get(ICadDoc60::SelectedFirst), 1);
    const long first = get(ICadDoc60::SelectedHandle);
    long last = 0;
    // Starts with 1 because the walk already stands on the first circle. The handle is read before
    // each step, so last keeps the one of the final entity when SelectedNext gives 0.
    for (long more = 1; more; more = get(ICadDoc60::SelectedNext))
        last = get(ICadDoc60::SelectedHandle);
    ASSERT_NE(first, 0);
    ASSERT_NE(last, 0);
    ASSERT_NE(first, last);
    for (long h : {first, last}) {
        long ok = 0;
        // SelectEntity replaces the selection instead of adding to it, so the count is 1 for both
        // handles.
        com::invoke(d, ICadDoc60::SelectEntity, h, &ok);
        EXPECT_EQ(ok, 1) << h;
        EXPECT_EQ(get(ICadDoc60::SelectedEntities), 1) << h;
    }
    // Loading the second drawing again withdraws its handles only.
    long second = 2;
    // Loads the same file into the number it already has. The entities are new ones all the same,
    // so the old handle last must find nothing, while first, from drawing 1, goes on working.
    com::invoke(d, ICadDoc60::DocumentLoad, &second, kSecond);
    ASSERT_EQ(second, 2);
    long ok = 1;
    com::invoke(d, ICadDoc60::SelectEntity, last, &ok);
    EXPECT_EQ(ok, 0);
    com::Variant v;
    com::getProperty(d, ICadDoc60::PureValue, ok, &v, short(10002), last);
    EXPECT_EQ(ok, 0);
    com::invoke(d, ICadDoc60::SelectEntity, first, &ok);
    EXPECT_EQ(ok, 1);
    com::getProperty(d, ICadDoc60::PureValue, ok, &v, short(10002), first);
    EXPECT_EQ(ok, 1);
}

TEST_F(CadDoc, WrongVariantsAndShortArraysAreRefused)
{
    load(kPart);
    Variant three(std::vector<double>{1, 2, 3});
    // The short picks the direction: -1 writes the drawing's alignment into the array, 1 sets it
    // from the array. Four numbers are needed, so an array of three stays as it was.
    com::invoke(d, ICadDoc60::Align, -1L, short(-1), &three);
    EXPECT_EQ(*three.doubles(), (std::vector<double>{1, 2, 3}));
    com::invoke(d, ICadDoc60::Align, -1L, short(1), &three); // too short to read from
    Variant text("0,0,0,90");
    com::invoke(d, ICadDoc60::Align, -1L, short(1), &text);
    Variant four(std::vector<double>{9, 9, 9, 9, 7});
    com::invoke(d, ICadDoc60::Align, -1L, short(-1), &four);
    // Four numbers are written and the fifth, 7, is left alone. The zeros also show that the short
    // array and the text above have set no alignment.
    EXPECT_EQ(*four.doubles(), (std::vector<double>{0, 0, 0, 0, 7}));
    com::invoke(d, ICadDoc60::Align, 42L, short(-1), &four); // no such document
    EXPECT_EQ(*four.doubles(), (std::vector<double>{0, 0, 0, 0, 7}));
    // A placement moves and turns every walk.
    Variant place(std::vector<double>{10, 0, 0, 90});
    com::invoke(d, ICadDoc60::Align, -1L, short(1), &place);
    select("Circle");
    get(ICadDoc60::SelectedFirst);
    auto p = point(10002);
    // The circle stands at (20, 20). A turn by 90 degrees about the origin takes it to (-20, 20),
    // and the shift by 10 in x then gives (-10, 20). Shifting first would give (-20, 30).
    EXPECT_NEAR(p[0], -10, 1e-9);
    EXPECT_NEAR(p[1], 20, 1e-9);

    long ok = 1;
    // A text is not an array of document numbers, so the call selects nothing and the two circles
    // remain.
    Variant docs("1");
    com::invoke(d, ICadDoc60::SelectInDocuments, &docs, "Line", &ok);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 2); // nothing more selected
    // 99 names no drawing and is passed over, and naming 1 twice adds its 7 lines only once. This
    // variable hides the fixture's recording list for the rest of the test.
    Variant list(std::vector<std::int32_t>{99, 1, 1});
    com::invoke(d, ICadDoc60::SelectInDocuments, &list, "Line", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 2 + 7);
    // A member called with a parameter of a type that does not convert is not called.
    EXPECT_EQ(com::invoke(d, ICadDoc60::DocumentClose, "eins"), com::DISP_E_TYPEMISMATCH);
    // A call without the required parameter is turned down by its count, with a code of its own.
    EXPECT_EQ(com::invoke(d, ICadDoc60::CtrTraceRemove), com::DISP_E_BADPARAMCOUNT);
    double precision = 0;
    com::putProperty(d, ICadDoc60::VtxPrecision, 2L, 0.05);
    com::getProperty(d, ICadDoc60::VtxPrecision, precision, 2L);
    EXPECT_EQ(precision, 0.05);
    precision = -3;
    com::getProperty(d, ICadDoc60::VtxPrecision, precision, 7L);
    EXPECT_EQ(precision, 0.0); // a property get's result starts empty
}

TEST_F(CadDoc, ResetAndDestructionTellTheControls)
{
    auto view = FakeView::create();
    auto info = FakeInfo::create();
    com::invoke(d, ICadDoc60::SetCadView60, view->identity());
    // The view is given a number, not a pointer, and FromLinkHandle turns it back into the
    // document.
    EXPECT_EQ(CCadDoc60::FromLinkHandle(std::uint32_t(view->document)), doc.get());
    com::invoke(d, ICadDoc60::SetCadInfo60, info->identity());
    EXPECT_EQ(info->attached, doc.get());
    load(kPart);
    select("Line");
    // "attach" comes from SetCadInfo60, the other calls from the load and the selection. The list
    // is compared as a whole, so one rebuild more also fails.
    EXPECT_EQ(info->calls, (std::vector<std::string>{"attach", "rebuild", "rebuild", "sync"}));
    EXPECT_EQ(view->performs.front(), (std::pair<short, short>{1, 64}));
    EXPECT_EQ(view->performs.back(), (std::pair<short, short>{0, 16}));

    // Cleared so that the comparison covers just the three calls below, in their order.
    view->performs.clear();
    com::invoke(d, ICadDoc60::ViewLock, 1L);
    com::invoke(d, ICadDoc60::ViewUpdate, 1L);
    com::invoke(d, ICadDoc60::ViewUpdate, 0L);
    EXPECT_EQ(view->performs, (std::vector<std::pair<short, short>>{{0, 512}, {1, 32}, {1, 2}}));

    // Reset unlinks both controls and drops the selection: the view's number goes back to 0 and
    // the information control's pointer to null.
    com::invoke(d, ICadDoc60::Reset);
    EXPECT_EQ(view->document, 0);
    EXPECT_EQ(info->attached, nullptr);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 0);

    // Linked again, then the document goes without a Reset.
    com::invoke(d, ICadDoc60::SetCadView60, view->identity());
    com::invoke(d, ICadDoc60::SetCadInfo60, info->identity());
    // Read while the document is alive, to check afterwards that its number no longer leads to an
    // object that is gone.
    std::uint32_t link = doc->LinkHandle();
    // Drops the fixture's reference. The document is destroyed here only if the linked controls
    // hold no reference to it, which the checks below depend on.
    doc.reset();
    // d held no reference and would point to a destroyed object. The fixture's destructor still
    // passes it to com::invoke, as null.
    d = nullptr;
    EXPECT_EQ(view->document, 0);
    EXPECT_EQ(info->attached, nullptr);
    EXPECT_EQ(CCadDoc60::FromLinkHandle(link), nullptr);
}

TEST_F(CadDoc, InformationControlThatIsGoneIsNotCalled)
{
    {
        // The test's own reference ends with this block, and the document is not told that the
        // control goes.
        auto info = FakeInfo::create();
        com::invoke(d, ICadDoc60::SetCadInfo60, info->identity());
    }
    EXPECT_EQ(load(kPart), 1); // rebuild requests find no control
    select("Line");
    // The cast gives the null a type, so it arrives as an empty object reference; it unlinks the
    // control.
    com::invoke(d, ICadDoc60::SetCadInfo60, static_cast<com::IUnknown*>(nullptr));
}

TEST_F(CadDoc, LanguageSwitchReachesTheInformationControls)
{
    // Not linked to a document: the notice reaches controls without SetCadInfo60, and the calls
    // therefore hold no "attach".
    auto info = FakeInfo::create();
    infoControlsLanguageChanged();
    EXPECT_EQ(info->calls, (std::vector<std::string>{"notify 0 0"}));
}

} // namespace

namespace {

// Answers the file dialog without a window: answer is the chosen name, or nothing for a cancelled
// dialog, and seen keeps the options of the last call for checking.
class ChoosingDialogs : public mox::ui::DialogProvider {
public:
    std::optional<std::string> answer;
    mox::ui::FileDialogOptions seen;
    std::optional<std::string> openFileName(QWidget*, const mox::ui::FileDialogOptions& options) override
    {
        seen = options;
        return answer;
    }
};

TEST_F(CadDoc, FileDialogOfTheSingleDocumentModeReplacesTheDrawing)
{
    ChoosingDialogs dialogs;
    // The provider is set by a plain pointer to a local object, so it has to be taken back before
    // the test ends. Only EXPECT checks stand in between, because a failed ASSERT would return
    // early and leave the pointer behind.
    mox::ui::setDialogProvider(&dialogs);
    com::putProperty(d, ICadDoc60::DocumentMultiple, 0L);
    long changed = -1;
    com::invoke(d, ICadDoc60::DocumentDialog, kData, &changed); // cancelled
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(dialogs.seen.title, "Zeichnung Öffnen ...");
    EXPECT_EQ(dialogs.seen.filter, "*.DXF|*.dxf||"); // drawings only
    // No drawing is open yet, so the dialog starts in the folder passed to the call.
    EXPECT_EQ(dialogs.seen.directory, kData);
    load(kPart);
    dialogs.answer = kSecond;
    com::invoke(d, ICadDoc60::DocumentDialog, "/nowhere", &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(dialogs.seen.directory, kData); // the directory of the loaded drawing
    std::string file;
    long ok = 0;
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 0L, &file);
    EXPECT_EQ(file, kSecond);
    // Position 1 is empty, so the chosen drawing took the place of the loaded one instead of
    // joining it.
    com::getProperty(d, ICadDoc60::DocumentNrFile, ok, 1L, &file);
    EXPECT_EQ(ok, 0);
    mox::ui::setDialogProvider(nullptr);
}

} // namespace
