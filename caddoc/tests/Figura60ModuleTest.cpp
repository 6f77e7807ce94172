// The module as its clients see it: registered with regsvr into a temporary
// registry, created by ProgID, driven through its DISPIDs, logging into a real
// "Ledra60.MsgLog" and taking its texts from its language library once its
// language support is active.

#include "base/NlsMessageWindow.h"
#include "base/tests/LanguageWindows.h"
#include "cad/testing/UnloadableKernel.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/ICadDoc60.h"
#include "caddoc/INlsSupport.h"
#include "caddoc/tests/TestControls.h"
#include "modkit/IMsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/ObjectMap.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace mox;
using namespace mox::caddoc;
using namespace mox::caddoc::testing;

namespace {

const std::string kBin = MOX_BIN_DIR;
const std::string kData = MOX_TEST_DATA_DIR;
namespace fs = std::filesystem;

com::HRESULT canUnloadNow(const std::string& path)
{
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return com::E_UNEXPECTED;
    auto fn = reinterpret_cast<com::DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
    com::HRESULT r = fn ? fn() : com::E_FAIL;
    dlclose(h);
    return r;
}

// A copy of the module beside a language library whose text 202 differs
// from the module's own, both registered in a temporary registry.
class Figura60Module : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"figura60"};
    std::string module = (dir / "Figura60.so").string();

    void SetUp() override
    {
        com::freeUnusedLibraries();
        fs::copy_file(kBin + "/Figura60.so", module);
        // As installed: the curve library beside the module.
        fs::copy_file(kBin + "/MoxNurbs.so", dir / "MoxNurbs.so");
        res::ResourceFile library;
        ASSERT_TRUE(library.load(kBin + "/Figura60DEU.res"));
        ASSERT_TRUE(res::setString(library, IDS_LOAD_NONAME, 0x0407, "Kein Zeichnungsname (Sprachbibliothek)"));
        ASSERT_TRUE(library.save((dir / "Figura60DEU.res").string()));
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", module}), 0);
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/Ledra60.so"}), 0);
    }
    void TearDown() override { com::freeUnusedLibraries(); }

public:
    com::ComPtr<com::IDispatch> create(const char* progId)
    {
        com::ComPtr<com::IDispatch> d;
        EXPECT_EQ(com::createInstance(progId, d), com::S_OK) << com::lastErrorText();
        return d;
    }
};

// The language support with a document that logs into a recording message
// list: the text of the empty-path load message shows which texts are active.
struct LanguageProbe {
    com::ComPtr<com::IDispatch> nls, doc, log;
    com::ComPtr<RecordingList> list = RecordingList::create();

    explicit LanguageProbe(Figura60Module& test)
        : nls(test.create("Figura60.NlsSupport")), doc(test.create("Figura60.CadDoc60")),
          log(test.create("Ledra60.MsgLog"))
    {
        com::invoke(log, msglog::IMsgLog::AttachList, list->identity());
        com::invoke(doc, ICadDoc60::SetLedra60, log);
    }
    ~LanguageProbe() { com::invoke(log, msglog::IMsgLog::DetachList); }

    std::string emptyLoadText()
    {
        list->messages.clear();
        long h = 0;
        com::invoke(doc, ICadDoc60::DocumentLoad, &h, "");
        return list->messages.size() > 1 ? list->messages[1].text : std::string();
    }
};

TEST_F(Figura60Module, RegistersItsClassesWithTheTypeLibrary)
{
    std::string v;
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, "Figura60.CadDoc60\\CLSID", "", v));
    EXPECT_EQ(v, CLSID_CadDoc60.toString());
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, "Figura60.NlsSupport\\CurVer", "", v));
    EXPECT_EQ(v, "Figura60.NlsSupport.1");
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, "CLSID\\" + CLSID_CadDoc60.toString() + "\\TypeLib", "", v));
    EXPECT_EQ(v, LIBID_FIGURA60Lib.toString());
    ASSERT_TRUE(reg::regGetString(reg::HKEY_CLASSES_ROOT, "CLSID\\" + CLSID_CadDoc60.toString() + "\\InprocServer32",
                                  "ThreadingModel", v));
    EXPECT_EQ(v, "Apartment");
    ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", "-u", module}), 0);
    EXPECT_FALSE(reg::regGetString(reg::HKEY_CLASSES_ROOT, "Figura60.CadDoc60\\CLSID", "", v));
}

TEST_F(Figura60Module, StaysLoadedWhileADocumentLives)
{
    {
        auto doc = create("Figura60.CadDoc60");
        ASSERT_TRUE(doc);
        EXPECT_EQ(canUnloadNow(module), com::S_FALSE);
        long h = 0;
        com::invoke(doc, ICadDoc60::DocumentLoad, &h, kData + "/missing.dxf");
        EXPECT_EQ(h, 0);
        EXPECT_EQ(canUnloadNow(module), com::S_FALSE);
    }
    EXPECT_EQ(canUnloadNow(module), com::S_OK);
}

TEST_F(Figura60Module, StaysLoadedWhileItsLanguageSupportIsActive)
{
    // As the main program does it: activate, release the object, and at the end the same with 0.
    EXPECT_EQ(com::invoke(create("Figura60.NlsSupport"), INlsSupport::Activate, 1L), com::S_OK);
    EXPECT_EQ(canUnloadNow(module), com::S_FALSE);
    com::freeUnusedLibraries();
    EXPECT_EQ(canUnloadNow(module), com::S_FALSE); // still loaded
    com::invoke(create("Figura60.NlsSupport"), INlsSupport::Activate, 0L);
    EXPECT_EQ(canUnloadNow(module), com::S_OK);
}

TEST_F(Figura60Module, LoadingMessagesReachTheMessageLog)
{
    auto doc = create("Figura60.CadDoc60");
    auto log = create("Ledra60.MsgLog");
    auto list = RecordingList::create();
    ASSERT_TRUE(doc && log);
    com::invoke(log, msglog::IMsgLog::AttachList, list->identity());
    com::invoke(doc, ICadDoc60::SetLedra60, log);
    long h = -1;
    com::invoke(doc, ICadDoc60::DocumentLoad, &h, kData + "/missing.dxf");
    EXPECT_EQ(h, 0);
    h = -1;
    com::invoke(doc, ICadDoc60::DocumentLoad, &h, "");
    EXPECT_EQ(h, 0);
    std::vector<std::pair<short, std::string>> got;
    for (const auto& m : list->messages)
        got.emplace_back(m.level, m.text);
    EXPECT_EQ(got, (std::vector<std::pair<short, std::string>>{{1, "Lade Datei: " + kData + "/missing.dxf ..."},
                                                               {3, "[" + kData
                                                                       + "/missing.dxf]\nkann nicht geladen werden da\n"
                                                                         "die Datei nicht vorhanden ist (Ergebnis 1)."},
                                                               {3, "1 Fehler; 0 Warnung(en)"},
                                                               {1, "Lade Datei:  ..."},
                                                               {3, "Kein Zeichnungsname angegeben !"},
                                                               {3, "1 Fehler; 0 Warnung(en)"}}));
    com::invoke(doc, ICadDoc60::Reset);
    com::invoke(log, msglog::IMsgLog::DetachList);
}

TEST_F(Figura60Module, LanguageSupportSwitchesTheModulesTexts)
{
    LanguageProbe probe(*this);
    auto& nls = probe.nls;
    auto emptyLoadText = [&] { return probe.emptyLoadText(); };

    long own = 0, active = 0, again = 0;
    com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &own);
    EXPECT_EQ(own, modules::moduleHandleOfPath(module));
    EXPECT_EQ(emptyLoadText(), "Kein Zeichnungsname angegeben !");

    EXPECT_EQ(com::invoke(nls, INlsSupport::Activate, 1L), com::S_OK);
    EXPECT_EQ(com::invoke(nls, INlsSupport::Activate, 1L), com::S_OK); // once is enough
    com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &active);
    EXPECT_EQ(active, modules::moduleHandleOfPath((dir / "Figura60DEU.res").string()));
    EXPECT_EQ(emptyLoadText(), "Kein Zeichnungsname (Sprachbibliothek)");

    EXPECT_EQ(com::invoke(nls, INlsSupport::Activate, 0L), com::S_OK);
    com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &again);
    EXPECT_EQ(again, own);
    EXPECT_EQ(emptyLoadText(), "Kein Zeichnungsname angegeben !");
}

// "CHANGE_LANGUAGE" arrives on the module's language thread; the change itself
// runs on the thread that activated the language support, through its event loop.
TEST_F(Figura60Module, LanguageChangeRunsOnTheActivatingThread)
{
    int argc = 1;
    char name[] = "figura60_module_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    res::ResourceFile english;
    ASSERT_TRUE(english.load(kBin + "/Figura60DEU.res"));
    ASSERT_TRUE(res::setString(english, IDS_LOAD_NONAME, 0x0407, "No drawing name given !"));
    ASSERT_TRUE(english.save((dir / "Figura60ENG.res").string()));

    LanguageProbe probe(*this);
    auto& nls = probe.nls;
    auto emptyLoadText = [&] { return probe.emptyLoadText(); };
    com::invoke(nls, INlsSupport::Activate, 1L);
    EXPECT_EQ(emptyLoadText(), "Kein Zeichnungsname (Sprachbibliothek)");

    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "ENG"));
    ASSERT_TRUE(nlstest::waitForLanguageWindows(getpid()));
    ASSERT_EQ(Quorin::vCNlsMessageWindow::sendChangeLanguage(getpid()), 1);
    // Nothing changes until the activating thread's event loop runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(emptyLoadText(), "Kein Zeichnungsname (Sprachbibliothek)");
    std::string text;
    for (int i = 0; i < 200 && text != "No drawing name given !"; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        text = emptyLoadText();
    }
    EXPECT_EQ(text, "No drawing name given !");
    long active = 0;
    com::invoke(nls, INlsSupport::GetLanguageModuleHandle, &active);
    EXPECT_EQ(active, modules::moduleHandleOfPath((dir / "Figura60ENG.res").string()));
    com::invoke(nls, INlsSupport::Activate, 0L);
}

} // namespace

namespace {

// The document as the conversion drives it: two drawings, selections by
// criterion, the walk through blocks and the values of its entities.
class Figura60Drawings : public Figura60Module {
protected:
    com::ComPtr<com::IDispatch> doc, log;
    com::ComPtr<RecordingList> list = RecordingList::create();

    void SetUp() override
    {
        Figura60Module::SetUp();
        doc = create("Figura60.CadDoc60");
        log = create("Ledra60.MsgLog");
        ASSERT_TRUE(doc && log);
        com::invoke(log, msglog::IMsgLog::AttachList, list->identity());
        com::invoke(doc, ICadDoc60::SetLedra60, log);
    }
    void TearDown() override
    {
        com::invoke(doc, ICadDoc60::Reset);
        com::invoke(log, msglog::IMsgLog::DetachList);
        doc.reset();
        log.reset();
        Figura60Module::TearDown();
    }

    long load(const std::string& path)
    {
        long h = 0;
        com::invoke(doc, ICadDoc60::DocumentLoad, &h, path);
        return h;
    }
    long get(com::DispId id)
    {
        long v = -99;
        com::getProperty(doc, id, v);
        return v;
    }
    std::vector<double> point(short id, com::DispId member = ICadDoc60::SelectedValue)
    {
        com::Variant v;
        long ok = 0;
        com::getProperty(doc, member, ok, &v, id);
        return ok && v.doubles() ? *v.doubles() : std::vector<double>{};
    }
    static std::string xy(const std::vector<double>& p)
    {
        if (p.size() < 2)
            return "-";
        auto r = [](double d) { return std::round(d * 1e6) / 1e6 + 0.0; };
        char buf[64];
        snprintf(buf, sizeof buf, "%g,%g", r(p[0]), r(p[1]));
        return buf;
    }
    std::vector<std::string> walk(short id)
    {
        std::vector<std::string> out;
        for (long more = get(ICadDoc60::SelectedFirst); more; more = get(ICadDoc60::SelectedNext))
            out.push_back(std::to_string(get(ICadDoc60::SelectedType)) + ":" + xy(point(id)));
        return out;
    }
    long select(const std::string& criterion)
    {
        long ok = -1;
        com::invoke(doc, ICadDoc60::Select, criterion, &ok);
        return ok;
    }
};

// The curve library is loaded from the module's own folder on the first
// SPLINE. Missing there, no curve library of this build, or one that the
// loader refuses, a drawing with a SPLINE is not loaded and the reason names
// its line, the library and why; a drawing without one loads as before.
struct KernelCase {
    const char* name;
    // Puts what stands in the library's place; gives the reason after its path.
    std::string (*make)(const fs::path& kernel);
};
class Figura60WithoutKernel : public Figura60Drawings, public ::testing::WithParamInterface<KernelCase> {};
void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.name; }

TEST_P(Figura60WithoutKernel, ASplineIsAReadErrorWithTheReason)
{
    const fs::path kernel = dir / "MoxNurbs.so";
    fs::remove(kernel);
    const std::string why = GetParam().make(kernel);
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(load(kData + "/views.dxf"), 0);
    // The reason, and the load's count that closes it as an error.
    EXPECT_EQ(list->At(3), (std::vector<std::string>{"[" + kData
                                                         + "/views.dxf]\nkann nicht geladen werden da\n"
                                                           "der SPLINE in Zeile 2999 die Kurvenbibliothek braucht, "
                                                           "die nicht geladen werden kann: "
                                                         + kernel.string() + why + " (Ergebnis 9).",
                                                     "1 Fehler; 0 Warnung(en)"}));
    EXPECT_EQ(load(kData + "/part.dxf"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, Figura60WithoutKernel,
    ::testing::Values(KernelCase{"Missing",
                                 [](const fs::path&) -> std::string {
                                     return ": cannot open shared object file: No such file or directory";
                                 }},
                      KernelCase{"AnotherLibrary",
                                 [](const fs::path& kernel) -> std::string {
                                     fs::copy_file(kBin + "/Inrig60.so", kernel);
                                     return ": not the kernel library of this build";
                                 }},
                      KernelCase{"NotAnElfFile",
                                 [](const fs::path& kernel) -> std::string {
                                     std::ofstream(kernel) << "MoxNurbsKernel\n";
                                     return ": not the kernel library of this build";
                                 }},
                      KernelCase{"NeedsAMissingLibrary",
                                 [](const fs::path& kernel) -> std::string {
                                     const std::string missing =
                                         mox::testing::CopyKernelNeedingAMissingLibrary(kBin + "/MoxNurbs.so", kernel);
                                     return missing.empty()
                                                ? missing
                                                : ": " + missing
                                                      + ": cannot open shared object file: No such file or directory";
                                 }},
                      // The loader's own words, which name the file itself as not found.
                      KernelCase{"ForAnotherMachine",
                                 [](const fs::path& kernel) -> std::string {
                                     mox::testing::CopyKernelForAnotherMachine(kBin + "/MoxNurbs.so", kernel);
                                     return ": cannot open shared object file: No such file or directory";
                                 }},
                      // Opened, a FIFO would wait for a writer that never comes.
                      KernelCase{"Fifo",
                                 [](const fs::path& kernel) -> std::string {
                                     return mox::testing::MakeKernelFifo(kernel) ? ": not a regular file" : "";
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Figura60Drawings, WalksSelectionsThroughBlocksOfBothDrawings)
{
    EXPECT_EQ(load(kData + "/part.dxf"), 1);
    EXPECT_EQ(load(kData + "/second.dxf"), 2);
    EXPECT_EQ(select("Circle"), 1);
    EXPECT_EQ(get(ICadDoc60::SelectedEntities), 3); // a block's circle counts once
    // The circle of HOLE sits on the block's base point, so every insert
    // places it exactly on its insertion point, nested and rotated ones too.
    EXPECT_EQ(walk(10002), (std::vector<std::string>{"0:20,20", "0:50,25", "0:200,0", "0:200,10", "0:3,3"}));
    com::invoke(doc, ICadDoc60::SelectReset);
    EXPECT_EQ(select("Line, Layer.AUX"), 1);
    EXPECT_EQ(walk(10003), (std::vector<std::string>{"3:50,30", "3:200,5", "3:195,10"}));
}

TEST_F(Figura60Drawings, ValuesWithAndWithoutStoredSystemAndWidening)
{
    load(kData + "/part.dxf");
    select("Circle");
    get(ICadDoc60::SelectedFirst);
    ASSERT_EQ(get(ICadDoc60::SelectedNext), 1); // the circle of HOLE at (50, 25)
    long entity = get(ICadDoc60::SelectedHandle), system = 0;
    com::invoke(doc, ICadDoc60::CoorSysSelectedStore, &system);
    ASSERT_NE(system, 0);
    com::Variant v;
    long ok = 0;
    com::getProperty(doc, ICadDoc60::SelectedValue, ok, &v, short(8));
    EXPECT_EQ(v.deref(), com::Variant("BOHR_8"));

    com::putProperty(doc, ICadDoc60::Widening, 2.0);
    EXPECT_EQ(xy(point(10002)), "100,50");
    com::getProperty(doc, ICadDoc60::SelectedValue, ok, &v, short(40));
    EXPECT_EQ(v.deref(), com::Variant(4.0));
    // Raw: the block's own coordinates, not widened (group codes are not scaled).
    com::getProperty(doc, ICadDoc60::PureValue, ok, &v, short(10), entity);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(v.deref(), com::Variant(10.0));
    // In the stored system, after the walk has moved on.
    com::invoke(doc, ICadDoc60::SelectReset);
    com::getProperty(doc, ICadDoc60::EntityValue, ok, &v, short(10002), system, entity);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(xy(*v.doubles()), "100,50");
    com::putProperty(doc, ICadDoc60::Widening, 1.0);
    com::getProperty(doc, ICadDoc60::EntityValue, ok, &v, short(10002), system, entity);
    EXPECT_EQ(xy(*v.doubles()), "50,25");
    com::invoke(doc, ICadDoc60::CoorSysRemove, system);
    // Closing the drawing withdraws its entity handles.
    com::invoke(doc, ICadDoc60::DocumentClose, 1L);
    com::getProperty(doc, ICadDoc60::PureValue, ok, &v, short(10), entity);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(v.isEmpty());
}

// An entity handle names its entity and the drawing it belongs to, until
// that drawing is loaded again.
TEST_F(Figura60Drawings, HandlesNameTheirDrawingUntilItIsLoadedAgain)
{
    ASSERT_EQ(load(kData + "/part.dxf"), 1);
    ASSERT_EQ(load(kData + "/second.dxf"), 2);
    // The last circle of the walk is the second drawing's, the first one the first's.
    ASSERT_EQ(select("Circle"), 1);
    ASSERT_EQ(get(ICadDoc60::SelectedFirst), 1);
    const long first = get(ICadDoc60::SelectedHandle);
    long last = 0;
    for (long more = 1; more; more = get(ICadDoc60::SelectedNext))
        last = get(ICadDoc60::SelectedHandle);
    ASSERT_NE(first, 0);
    ASSERT_NE(last, 0);
    ASSERT_NE(first, last);
    for (long h : {first, last}) {
        long ok = 0;
        com::invoke(doc, ICadDoc60::SelectEntity, h, &ok);
        EXPECT_EQ(ok, 1) << h;
        EXPECT_EQ(get(ICadDoc60::SelectedEntities), 1) << h;
    }
    // Loading the second drawing again withdraws its handles only.
    long second = 2;
    com::invoke(doc, ICadDoc60::DocumentLoad, &second, kData + "/second.dxf");
    ASSERT_EQ(second, 2);
    long ok = 1;
    com::invoke(doc, ICadDoc60::SelectEntity, last, &ok);
    EXPECT_EQ(ok, 0);
    com::Variant v;
    com::getProperty(doc, ICadDoc60::PureValue, ok, &v, short(10), last);
    EXPECT_EQ(ok, 0);
    com::invoke(doc, ICadDoc60::SelectEntity, first, &ok);
    EXPECT_EQ(ok, 1);
    com::getProperty(doc, ICadDoc60::PureValue, ok, &v, short(10), first);
    EXPECT_EQ(ok, 1);
}

// The contour section reads segment after segment with one result Variant,
// walking several entities, each in its stored system, forward and swapped.
// Every answer must be the one a fresh Variant gets for the same entity,
// system and step: whatever the result held before (a longer answer, another
// entity's segment, a failure) and whichever walk ran in between.
TEST_F(Figura60Drawings, SegmentWalksWithOneResultAnswerAsWithFreshOnes)
{
    ASSERT_NE(load(kData + "/views.dxf"), 0);
    struct Walked {
        const char* layer;
        int occurrence = 0; // which one the selection's walk meets
        long entity = 0, system = 0;
    };
    // Sampled curves, bulged and placed polylines, an arc and a line; the
    // block line in the inserts turned and scaled, and with an extrusion of
    // (0, 0, -1).
    std::vector<Walked> walked = {{"SPLINE"}, {"ELLIPSE"}, {"ELLDOWN"}, {"LWPOLY"},    {"LWDOWN"},
                                  {"ARC"},    {"LINE"},    {"BLKLINE"}, {"BLKLINE", 2}};
    for (Walked& w : walked) {
        ASSERT_EQ(select(std::string("Layer.") + w.layer), 1) << w.layer;
        ASSERT_EQ(get(ICadDoc60::SelectedFirst), 1) << w.layer;
        for (int k = 0; k < w.occurrence; ++k)
            ASSERT_EQ(get(ICadDoc60::SelectedNext), 1) << w.layer;
        w.entity = get(ICadDoc60::SelectedHandle);
        com::invoke(doc, ICadDoc60::CoorSysSelectedStore, &w.system);
        ASSERT_NE(w.system, 0) << w.layer;
        com::invoke(doc, ICadDoc60::SelectReset);
    }
    // One step of a walk: its answer (empty when it fails).
    auto step = [&](com::Variant& v, short id, long system, long entity) {
        long ok = -1;
        com::getProperty(doc, ICadDoc60::EntityValue, ok, &v, id, system, entity);
        if (!ok)
            return std::vector<double>{};
        EXPECT_TRUE(v.deref().doubles()) << id;
        return v.deref().doubles() ? *v.deref().doubles() : std::vector<double>{};
    };
    // The whole walk of an entity in a system, a fresh Variant per step.
    auto freshWalk = [&](const Walked& w, long system, bool swapped) {
        std::vector<std::vector<double>> out;
        for (short id = swapped ? 10018 : 10015;; id = swapped ? 10019 : 10016) {
            com::Variant fresh;
            std::vector<double> s = step(fresh, id, system, w.entity);
            if (s.empty())
                return out;
            EXPECT_EQ(s.size(), 10u) << w.layer;
            out.push_back(std::move(s));
        }
    };
    for (bool swapped : {false, true}) {
        // Each entity in its own system, and in the next entity's system.
        std::vector<std::vector<std::vector<double>>> own, other;
        for (std::size_t i = 0; i < walked.size(); ++i) {
            own.push_back(freshWalk(walked[i], walked[i].system, swapped));
            other.push_back(freshWalk(walked[i], walked[(i + 1) % walked.size()].system, swapped));
            EXPECT_FALSE(own.back().empty()) << walked[i].layer;
            EXPECT_EQ(own.back().size(), other.back().size()) << walked[i].layer;
        }
        // All walks at once, a step of each in turn, with one Variant that
        // holds a longer answer at first; odd steps of the odd walks in the
        // next entity's system; a failing read (an entity handle that names
        // nothing) in the middle of every round.
        com::Variant v(std::vector<double>(40, 7.0));
        std::vector<std::size_t> at(walked.size(), 0);
        std::vector<bool> done(walked.size(), false);
        for (bool more = true; more;) {
            more = false;
            for (std::size_t i = 0; i < walked.size(); ++i) {
                if (i == walked.size() / 2) {
                    EXPECT_TRUE(step(v, swapped ? 10019 : 10016, walked[0].system, 0x7ffffff0).empty());
                    EXPECT_TRUE(v.isEmpty());
                }
                if (done[i])
                    continue;
                const bool inOther = i % 2 == 1 && at[i] % 2 == 1;
                const long system = inOther ? walked[(i + 1) % walked.size()].system : walked[i].system;
                const short id = swapped ? (at[i] ? 10019 : 10018) : (at[i] ? 10016 : 10015);
                const std::vector<double> s = step(v, id, system, walked[i].entity);
                const auto& expected = inOther ? other[i] : own[i];
                if (at[i] == expected.size()) {
                    EXPECT_TRUE(s.empty()) << walked[i].layer << " runs past its end";
                    done[i] = true;
                    continue;
                }
                EXPECT_EQ(s, expected[at[i]]) << walked[i].layer << (swapped ? " swapped" : "") << " step " << at[i];
                ++at[i];
                more = true;
            }
        }
    }
    // The polyline's walks are the drawing's edges: (0, 0), (10, 0) with a
    // bulge of 0.5 on to (10, 10), (0, 10) and closed, normal (0, 0, 1); the
    // stored closing vertex gives one segment that does not move. Swapped,
    // the same segments come backwards, with the bulges turned.
    const Walked& poly = walked[3];
    const std::vector<std::vector<double>> edges = {{0, 0, 1, 0, 0, 0, 0, 10, 0, 0},
                                                    {0, 0, 1, 10, 0, 0, 0.5, 10, 10, 0},
                                                    {0, 0, 1, 10, 10, 0, 0, 0, 10, 0},
                                                    {0, 0, 1, 0, 10, 0, 0, 0, 0, 0}};
    const auto forward = freshWalk(poly, poly.system, false);
    auto backward = freshWalk(poly, poly.system, true);
    std::vector<std::vector<double>> moving;
    for (const auto& seg : forward)
        if (seg[3] != seg[7] || seg[4] != seg[8])
            moving.push_back(seg);
    EXPECT_EQ(moving, edges);
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(backward.size(), forward.size());
    for (std::size_t k = 0; k < forward.size(); ++k) {
        const auto& f = forward[k];
        EXPECT_EQ(backward[k], (std::vector<double>{f[0], f[1], f[2], f[7], f[8], f[9], -f[6], f[3], f[4], f[5]}))
            << "segment " << k;
    }
    // Closing the drawing withdraws the handle just read (the stored system
    // stays); loading it again gives its entities new ones.
    com::invoke(doc, ICadDoc60::DocumentClose, -1L);
    com::Variant v;
    EXPECT_TRUE(step(v, 10015, poly.system, poly.entity).empty());
    EXPECT_TRUE(v.isEmpty());
    ASSERT_NE(load(kData + "/views.dxf"), 0);
    EXPECT_TRUE(step(v, 10015, poly.system, poly.entity).empty());
}

TEST_F(Figura60Drawings, LayerStatusOverEveryDrawing)
{
    load(kData + "/part.dxf");
    load(kData + "/second.dxf");
    com::putProperty(doc, ICadDoc60::LayerStatus, "A*, B1", -1L, 1L, 1L);
    long flags = -1;
    for (auto [layer, expected] : {std::pair{"A1", 1L}, {"A2", 1L}, {"AUX", 1L}, {"B1", 1L}, {"KONTUR", 0L}}) {
        com::getProperty(doc, ICadDoc60::LayerStatus, flags, layer, -1L, 13L);
        EXPECT_EQ(flags, expected) << layer;
    }
}

TEST_F(Figura60Drawings, DrawingWithoutEntitiesIsNotLoaded)
{
    EXPECT_EQ(load(kData + "/noentities.dxf"), 0);
    ASSERT_EQ(list->messages.size(), 3u);
    EXPECT_EQ(list->messages[1].level, 3);
    EXPECT_EQ(list->messages[1].text, "Entity-Sektion in [" + kData + "/noentities.dxf] fehlt.");
    EXPECT_EQ(list->messages[2].text, "1 Fehler; 0 Warnung(en)");
    EXPECT_EQ(list->messages[2].level, 3);
}

} // namespace
