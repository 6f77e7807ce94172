// End to end through the registry: the real regsvr registers the test module,
// objects are created by ProgID or CLSID from another module, called by
// DISPID and unloaded again.

#include "platform/automation/Creation.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/ObjectMap.h"
#include "platform/automation/tests/autotest/IProbe.h"
#include "platform/registry/Registry.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/VersionInfo.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

using namespace mox::com;
using namespace mox::autotest;
using mox::reg::HKEY_CLASSES_ROOT;
using mox::reg::regGetString;

namespace {

// The build passes both directories in as macros.
const std::string kBin = MOX_BIN_DIR;
const std::string kTestBin = MOX_TEST_BIN_DIR; // the test modules

// Resolves links and relative parts, so that the result can be compared with the path found under
// InprocServer32. realpath gives null for a path it cannot resolve, such as a missing file; the
// input then comes back unchanged.
std::string canonical(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

// Reads a value below HKEY_CLASSES_ROOT, by default the key's unnamed one. A failed read gives a
// marker text, so a test can check presence and absence with the same comparison.
std::string classes(const std::string& path, const std::string& name = "")
{
    std::string v;
    return regGetString(HKEY_CLASSES_ROOT, path, name, v) ? v : "<missing>";
}

// The module's own answer, asked through a second reference to the loaded module.
HRESULT canUnloadNow(const std::string& path)
{
    // RTLD_NOLOAD gives a handle only if the module is already in the process, so asking does not
    // load it. The handle is a reference of its own and has to be closed again, or the module
    // would stay mapped after freeUnusedLibraries has let it go.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return E_UNEXPECTED; // not loaded at all
    auto fn = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
    HRESULT r = fn ? fn() : E_FAIL;
    dlclose(h);
    return r;
}

// Receives the probe's event in the test's own module. It keeps the value and writes three times
// as much through the reference, so 14 sent and 42 received prove both directions.
class ChangedSink : public Object<ChangedSink, Dispatch<ChangedSink, IProbeEvents>> {
public:
    long seen = 0;
    HRESULT Changed(long value, long* answer)
    {
        seen = value;
        *answer = value * 3;
        return S_OK;
    }
};

class CreationTest : public ::testing::Test {
protected:
    // Loaded modules belong to the whole process, not to one test. Dropping the unused ones before
    // and after each test keeps the load counts independent of the tests that ran earlier.
    void SetUp() override { freeUnusedLibraries(); }
    void TearDown() override { freeUnusedLibraries(); }

    // Writes a class key by hand, as a broken installation might leave it.
    void registerByHand(const Guid& clsid, const std::string& progId, const std::string& path)
    {
        // These two values are the whole chain that creation by ProgID follows: from the ProgID to
        // the CLSID, and from the CLSID to the module's path. The path is stored unchecked, so a
        // test can give one that is missing or relative.
        mox::reg::regSetString(HKEY_CLASSES_ROOT, progId + "\\CLSID", "", clsid.toString());
        mox::reg::regSetString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid.toString() + "\\InprocServer32", "", path);
    }

    // Used by this process and by the regsvr processes it starts. As a member it outlives
    // TearDown, so modules are freed while it still exists.
    mox::testing::ScopedRegistry registry;
    const std::string regsvr = kBin + "/regsvr";
    // Canonical, because the test compares it with the path that registration stores.
    const std::string module = canonical(kTestBin + "/AutoTest.so");
};

TEST_F(CreationTest, RegisterCreateCallUnloadUnregister)
{
    // Registration runs in another process, so the values read below have passed through the
    // stored registry and not through this process's memory.
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0);
    const std::string clsid = CLSID_Probe.toString();
    EXPECT_EQ(classes(kProbeProgId), "Probe Class");
    EXPECT_EQ(classes(std::string(kProbeProgId) + "\\CLSID"), clsid);
    EXPECT_EQ(classes(std::string(kProbeViProgId) + "\\CLSID"), clsid);
    EXPECT_EQ(classes(std::string(kProbeViProgId) + "\\CurVer"), kProbeProgId);
    EXPECT_EQ(classes("CLSID\\" + clsid), "Probe Class");
    EXPECT_EQ(classes("CLSID\\" + clsid + "\\ProgID"), kProbeProgId);
    EXPECT_EQ(classes("CLSID\\" + clsid + "\\VersionIndependentProgID"), kProbeViProgId);
    EXPECT_EQ(classes("CLSID\\" + clsid + "\\InprocServer32"), module);
    EXPECT_EQ(classes("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_FALSE(std::filesystem::is_empty(registry.path())); // the hive files hold it

    {
        // Any spelling of either ProgID, or the CLSID, names the class.
        for (const char* name : {"autotest.probe", "AUTOTEST.PROBE.1", "{c73a2aaa-4430-4b45-b0f3-20317eafc0a6}"}) {
            ComPtr<IDispatch> d;
            // Asking for the id of a dispatch interface answers with its IDispatch, which is why
            // putVoid can store it in this pointer.
            EXPECT_EQ(createInstance(name, IProbe::iid, d.putVoid()), S_OK) << name << ": " << lastErrorText();
            EXPECT_TRUE(d);
        }
        ComPtr<IDispatch> probe;
        ASSERT_EQ(createInstance(kProbeViProgId, probe), S_OK) << lastErrorText();
        EXPECT_EQ(canUnloadNow(module), S_FALSE);

        long sum = 0;
        EXPECT_EQ(invoke(probe, IProbe::Add, 40, 2, &sum), S_OK);
        EXPECT_EQ(sum, 42);

        Variant values(std::vector<double>{1.0, -2.5, 4.0});
        // The Variant is passed by pointer and scaled in place: -2.5 becomes -5.0.
        EXPECT_EQ(invoke(probe, IProbe::Scale, 2.0, &values), S_OK);
        ASSERT_TRUE(values.doubles());
        EXPECT_EQ(*values.doubles(), (std::vector<double>{2.0, -5.0, 8.0}));
        Variant notAnArray("x");
        EXPECT_EQ(invoke(probe, IProbe::Scale, 2.0, &notAnArray), E_INVALIDARG);

        std::string greeting;
        EXPECT_EQ(invoke(probe, IProbe::Greet, "Welt", &greeting), S_OK);
        EXPECT_EQ(greeting, "Hallo Welt");

        EXPECT_EQ(putProperty(probe, IProbe::Name, "Schrank"), S_OK);
        std::string name;
        EXPECT_EQ(getProperty(probe, IProbe::Name, name), S_OK);
        EXPECT_EQ(name, "Schrank");

        ComPtr<ChangedSink> sink = ChangedSink::create();
        std::uint32_t cookie = 0;
        ASSERT_EQ(advise(probe.get(), IProbeEvents::iid, sink->identity(), cookie), S_OK);
        long answer = 0;
        EXPECT_EQ(invoke(probe, IProbe::Fire, 14, &answer), S_OK);
        EXPECT_EQ(sink->seen, 14);
        EXPECT_EQ(answer, 42); // written by the sink through the event's reference
        EXPECT_EQ(unadvise(probe.get(), IProbeEvents::iid, cookie), S_OK);
        // Starts at -1, so a getter that wrote nothing would not pass for a count of 0.
        long count = -1;
        EXPECT_EQ(getProperty(probe, IProbe::Count, count), S_OK);
        EXPECT_EQ(count, 0);

        // The module stays while an object lives.
        EXPECT_EQ(freeUnusedLibraries(), 0);
        EXPECT_EQ(loadedLibraryCount(), 1);
    }
    // The objects were released at the end of the block, so the module may go now. The order
    // matters: canUnloadNow only asks, freeUnusedLibraries unloads and returns how many modules
    // went, and after that there is no module left to ask.
    EXPECT_EQ(canUnloadNow(module), S_OK);
    EXPECT_EQ(freeUnusedLibraries(), 1);
    EXPECT_EQ(loadedLibraryCount(), 0);
    EXPECT_EQ(canUnloadNow(module), E_UNEXPECTED); // really unloaded

    ASSERT_EQ(mox::testing::runProgram({regsvr, "-u", module}), 0);
    EXPECT_EQ(classes(kProbeProgId), "<missing>");
    EXPECT_EQ(classes(kProbeViProgId), "<missing>");
    EXPECT_EQ(classes("CLSID\\" + clsid), "<missing>");
    ComPtr<IDispatch> gone;
    // The ProgID itself is gone, so creation stops at the name and does not get as far as the
    // class or the file.
    EXPECT_EQ(createInstance(kProbeProgId, gone), CO_E_CLASSSTRING);
}

TEST_F(CreationTest, LockServerKeepsTheModule)
{
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_Probe, IClassFactory::iid, factory.putVoid()), S_OK);
    ComPtr<IDispatch> d;
    // A non-null outer object asks for aggregation, which this factory refuses; the factory itself
    // serves as that pointer.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IDispatch::iid, d.putVoid()), CLASS_E_NOAGGREGATION);
    // No object was created and the factory is released next, so from here on the lock alone has
    // to hold the module.
    factory->LockServer(true);
    factory.reset();
    EXPECT_EQ(canUnloadNow(module), S_FALSE);
    EXPECT_EQ(freeUnusedLibraries(), 0);
    // The lock belongs to the module and not to one factory pointer, so a factory fetched anew can
    // take it back.
    ASSERT_EQ(getClassObject(CLSID_Probe, IClassFactory::iid, factory.putVoid()), S_OK);
    factory->LockServer(false);
    factory.reset();
    EXPECT_EQ(freeUnusedLibraries(), 1);
}

TEST_F(CreationTest, FailuresGiveResultAndText)
{
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0);
    // Each id stands for one way to fail. This one is left out of the registrations below: it is
    // well formed but leads nowhere.
    const Guid unknownClass{"{5D5C4A1E-0000-41E4-B01A-8ACB8E27052C}"};
    const Guid missingFile{"{5D5C4A1E-0001-41E4-B01A-8ACB8E27052C}"};
    const Guid noExports{"{5D5C4A1E-0002-41E4-B01A-8ACB8E27052C}"};
    const Guid notInModule{"{5D5C4A1E-0003-41E4-B01A-8ACB8E27052C}"};
    const Guid relative{"{5D5C4A1E-0004-41E4-B01A-8ACB8E27052C}"};
    registerByHand(missingFile, "Test.MissingFile", "/nonexistent/Missing.so");
    registerByHand(noExports, "Test.NoExports", canonical(kTestBin + "/AutoTestNoExports.so"));
    // The module loads and has its exports, but offers no class object for this id.
    registerByHand(notInModule, "Test.NotInModule", module);
    registerByHand(relative, "Test.Relative", "AutoTest.so");
    mox::reg::regSetString(HKEY_CLASSES_ROOT, "Test.BadClsid\\CLSID", "", "not a guid");

    struct Case {
        std::string name;
        Guid iid;
        HRESULT hr;
        // A piece that the error text must contain besides the text of hr, so that the message
        // names the cause.
        std::string inText;
    };
    // The lines stop creation at different stages: finding the CLSID, finding its module, loading
    // it, its DllGetClassObject export, the class object and finally the interface.
    const Case cases[] = {
        {"No.Such.ProgId", IDispatch::iid, CO_E_CLASSSTRING, "No.Such.ProgId"},
        {"", IDispatch::iid, CO_E_CLASSSTRING, "ProgID"},
        {"{not-a-guid}", IDispatch::iid, CO_E_CLASSSTRING, "malformed"},
        {"Test.BadClsid", IDispatch::iid, CO_E_CLASSSTRING, "not a guid"},
        {unknownClass.toString(), IDispatch::iid, REGDB_E_CLASSNOTREG, unknownClass.toString()},
        {"Test.MissingFile", IDispatch::iid, CO_E_DLLNOTFOUND, "/nonexistent/Missing.so"},
        {"Test.NoExports", IDispatch::iid, CO_E_ERRORINDLL, "DllGetClassObject"},
        {"Test.NotInModule", IDispatch::iid, CLASS_E_CLASSNOTAVAILABLE, "class object"},
        {"Test.Relative", IDispatch::iid, CO_E_DLLNOTFOUND, "not absolute"},
        {kProbeProgId, IConnectionPoint::iid, E_NOINTERFACE, "interface"},
    };
    for (const auto& c : cases) {
        // Non-null and never dereferenced; it shows that a failed creation clears the caller's
        // pointer.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(createInstance(c.name, c.iid, &p), c.hr) << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
        EXPECT_NE(lastErrorText().find(c.inText), std::string::npos) << c.name << ": " << lastErrorText();
        EXPECT_NE(lastErrorText().find(hresultText(c.hr)), std::string::npos) << lastErrorText();
    }
    ComPtr<IDispatch> ok;
    // The loop ended with a failure, so its text is still there; a success has to clear it.
    EXPECT_EQ(createInstance(kProbeProgId, ok), S_OK);
    EXPECT_EQ(lastErrorText(), "");
}

// A start loads the modules it will need on another thread while it goes on:
// the module is loaded once, nothing is created until asked, and a module
// that cannot be loaded fails again, with its reason, where it is created.
TEST_F(CreationTest, ModulesLoadedAheadAreLoadedOnceAndFailuresComeAgain)
{
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0);
    registerByHand(Guid{"{5D5C4A1E-0001-41E4-B01A-8ACB8E27052C}"}, "Test.MissingFile", "/nonexistent/Missing.so");
    // Later counts are compared with this one, not with a fixed number.
    const int loaded = loadedLibraryCount();

    EXPECT_EQ(loadServerOf("Test.MissingFile"), CO_E_DLLNOTFOUND);
    EXPECT_EQ(loadServerOf("No.Such.ProgId"), CO_E_CLASSSTRING);
    EXPECT_EQ(loadedLibraryCount(), loaded);
    ComPtr<IDispatch> missing;
    EXPECT_EQ(createInstance("Test.MissingFile", missing), CO_E_DLLNOTFOUND);
    EXPECT_NE(lastErrorText().find("/nonexistent/Missing.so"), std::string::npos) << lastErrorText();

    // Loaded ahead on one thread while the same class is created on this one.
    HRESULT ahead = E_FAIL;
    // Both threads ask for the same module, by different ProgIDs, and loaded + 1 must come out
    // whichever is first. ahead is read only after join, so it needs no lock. Until then the
    // checks are EXPECT: an ASSERT that returned early would destroy a joinable thread, which
    // terminates the program.
    std::thread loader([&] { ahead = loadServerOf(kProbeViProgId); });
    ComPtr<IDispatch> probe;
    EXPECT_EQ(createInstance(kProbeProgId, probe), S_OK) << lastErrorText();
    loader.join();
    EXPECT_EQ(ahead, S_OK);
    EXPECT_EQ(loadedLibraryCount(), loaded + 1);
    EXPECT_EQ(canUnloadNow(module), S_FALSE);
    probe.reset();

    // Loading ahead creates nothing: the module could go at once.
    EXPECT_EQ(loadServerOf(kProbeProgId), S_OK);
    EXPECT_EQ(lastErrorText(), "");
    // The module agrees to go but is still counted as loaded: it stays until freeUnusedLibraries
    // is called, here in TearDown.
    EXPECT_EQ(canUnloadNow(module), S_OK);
    EXPECT_EQ(loadedLibraryCount(), loaded + 1);
}

TEST_F(CreationTest, RegsvrExitCodes)
{
    // The codes seen here are 1 for a call that names no module, 2 for a file that cannot be
    // loaded and 3 for a module without the registration exports. With --if-server the last case
    // counts as success, while a failed load still gives 2.
    EXPECT_EQ(mox::testing::runProgram({regsvr}), 1);
    EXPECT_EQ(mox::testing::runProgram({regsvr, "-u"}), 1);
    EXPECT_EQ(mox::testing::runProgram({regsvr, "/nonexistent/Missing.so"}), 2);
    EXPECT_EQ(mox::testing::runProgram({regsvr, MOX_TEST_DATA_DIR "/../GuidTest.cpp"}), 2); // not a shared object
    EXPECT_EQ(mox::testing::runProgram({regsvr, kTestBin + "/AutoTestNoExports.so"}), 3);
    EXPECT_EQ(mox::testing::runProgram({regsvr, "-u", kTestBin + "/AutoTestNoExports.so"}), 3);
    EXPECT_EQ(mox::testing::runProgram({regsvr, "--if-server", kTestBin + "/AutoTestNoExports.so"}), 0);
    EXPECT_EQ(mox::testing::runProgram({regsvr, "--if-server", "/nonexistent/Missing.so"}), 2);

    // The same work as a library call, for the installation checker.
    EXPECT_EQ(registerModule(kTestBin + "/AutoTestNoExports.so"), CO_E_ERRORINDLL);
    EXPECT_NE(lastErrorText().find("DllRegisterServer"), std::string::npos);
    EXPECT_EQ(registerModule(module), S_OK);
    EXPECT_EQ(classes(kProbeProgId), "Probe Class");
    // With true as its second argument the same function unregisters.
    EXPECT_EQ(registerModule(module, true), S_OK);
    EXPECT_EQ(classes(kProbeProgId), "<missing>");
}

TEST_F(CreationTest, UnregisterLeavesAProgIdThatAnotherClassTookOver)
{
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0);
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0); // registering again is harmless
    const std::string other = "{5D5C4A1E-0005-41E4-B01A-8ACB8E27052C}";
    // Redirects only the version-independent ProgID. Unregistering must see that it now names
    // another class and leave it, yet still remove the versioned ProgID and the CLSID key, which
    // are the module's own.
    mox::reg::regSetString(HKEY_CLASSES_ROOT, std::string(kProbeViProgId) + "\\CLSID", "", other);
    ASSERT_EQ(mox::testing::runProgram({regsvr, "-u", module}), 0);
    EXPECT_EQ(classes(std::string(kProbeViProgId) + "\\CLSID"), other);
    EXPECT_EQ(classes(kProbeProgId), "<missing>");
    EXPECT_EQ(classes("CLSID\\" + CLSID_Probe.toString()), "<missing>");
}

TEST_F(CreationTest, RegisteredModuleCarriesItsVersion)
{
    ASSERT_EQ(mox::testing::runProgram({regsvr, module}), 0);
    std::string path;
    // The path is taken from the registry and not from the fixture, so the version is that of the
    // file a creation would load.
    ASSERT_EQ(serverPathOfClass(CLSID_Probe, path), S_OK);
    mox::res::VersionInfo info;
    ASSERT_TRUE(mox::res::versionInfoOfFile(path, info));
    auto fixed = info.fixedInfo();
    // Stops the test before fixed is dereferenced without a value.
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->fileVersion(), (std::array<std::uint16_t, 4>{6, 0, 1, 3}));
    // Comparing with an optional makes a missing entry fail as a plain mismatch.
    EXPECT_EQ(info.queryText("\\StringFileInfo\\040704b0\\InternalName"), std::optional<std::string>("AutoTest"));
}

} // namespace
