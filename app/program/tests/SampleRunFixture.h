#pragma once
// Mox5 started as a process by a test: the modules registered into a
// temporary registry, a lock folder of the test's own (parallel tests never
// take each other for a second instance), the sample profile and a context
// "Test" whose folders lie in a temporary folder.

#include "platform/automation/Creation.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mox::testing {

inline const std::string kBin = MOX_BIN_DIR;
inline const std::string kSample =
    std::filesystem::weakly_canonical(std::filesystem::path(MOX_TEST_DATA_DIR) / "../../../../samples/Werkstueck.dxf");

class SampleRunFixture : public ::testing::Test {
protected:
    explicit SampleRunFixture(const char* name) : dir_{name} {}

    void SetUp() override
    {
        for (const char* m : {"Ledra60.so", "Figura60.so", "Arbor60.so", "MoxIf60.so"})
            ASSERT_EQ(com::registerModule(kBin + "/" + m), com::S_OK) << m;
        setenv("XDG_RUNTIME_DIR", dir_.str().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        profile_ = (dir_ / "Werkstueck.ini").string();
        ASSERT_EQ(runProgram({kBin + "/mox-sample", "profile", profile_}), 0);
        ASSERT_EQ(runProgram({kBin + "/mox-sample", "context", "Test", dir_.str(), profile_}), 0);
    }
    // The MPR file of that name in the context's MPR folder.
    std::filesystem::path mpr(const std::string& name) const { return dir_ / "mpr" / name; }
    void setContext(const std::string& name, const std::string& value)
    {
        ASSERT_TRUE(reg::regSetString(reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Context\\Test", name, value));
    }

    ScopedRegistry registry_;
    ScopedTempDir dir_;
    std::string profile_;
};

} // namespace mox::testing
