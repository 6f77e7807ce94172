/*
 * Prepares each test in two stages: the suite setup runs regsvr for four modules while
 * QUORIN_REGISTRY names a shared directory, and SetUp then lays that directory's files over the
 * test's own registry. The flag s_ok carries the result of the first stage into the second, which
 * stops a test when a registration failed. Tests then change single entries through the two path
 * setters.
 */
#pragma once
// A temporary registry with the build's real modules registered by regsvr,
// and the main program's install path pointed at a test file.

#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace checker_testing {

inline const std::string kBin = MOX_BIN_DIR;
inline const std::string kFixtures = MOX_CHECKER_FIXTURES;

inline std::string module(const std::string& name) { return kBin + "/" + name + ".so"; }
inline std::string fixture(const std::string& name) { return kFixtures + "/" + name + ".res"; }

class RegisteredModules : public ::testing::Test {
protected:
    // The modules are registered once per suite; every test starts from a
    // copy of that registry.
    static void SetUpTestSuite()
    {
        s_registered = new mox::testing::ScopedTempDir("drmox-registered");
        const char* previous = std::getenv("QUORIN_REGISTRY");
        // The value is copied because the setenv below may invalidate the pointer from getenv;
        // afterwards that pointer only tells whether the variable was set at all.
        const std::string saved = previous ? previous : "";
        setenv("QUORIN_REGISTRY", s_registered->str().c_str(), 1);
        // The run stands left of &&, so the remaining modules are still registered after one has
        // failed, and s_ok stays false.
        for (const char* name : {"MoxIf60", "Figura60", "Arbor60", "Ledra60"})
            s_ok = mox::testing::runProgram({kBin + "/regsvr", module(name)}) == 0 && s_ok;
        if (previous)
            setenv("QUORIN_REGISTRY", saved.c_str(), 1);
        else
            unsetenv("QUORIN_REGISTRY");
    }
    static void TearDownTestSuite()
    {
        delete s_registered;
        s_registered = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ok) << "regsvr failed on a module";
        std::filesystem::copy(s_registered->path(), registry.path(),
                              std::filesystem::copy_options::recursive
                                  | std::filesystem::copy_options::overwrite_existing);
        setMainProgram(fixture("Main5110"));
    }
    static void setMainProgram(const std::string& path)
    {
        ASSERT_TRUE(
            mox::reg::regSetString(mox::reg::HKEY_LOCAL_MACHINE, "Software\\Dorvan\\Mox\\InstallPath", "", path));
    }
    // Points the registration of a ProgID at another file.
    static void setServerPath(const std::string& progId, const std::string& path)
    {
        // A failed assertion here leaves only this helper; the calling test goes on unless it
        // checks for the failure.
        std::string clsid;
        ASSERT_TRUE(mox::reg::regGetString(mox::reg::HKEY_CLASSES_ROOT, progId + "\\CLSID", "", clsid));
        ASSERT_TRUE(
            mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "", path));
    }
    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    }

    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"drmox"};
    static inline mox::testing::ScopedTempDir* s_registered = nullptr;
    static inline bool s_ok = true;
};

} // namespace checker_testing
