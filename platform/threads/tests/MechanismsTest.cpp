// The table of the speed mechanisms and the setting that switches them.
#include "platform/threads/Mechanisms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using mox::sys::ApplyMechanismSetting;
using mox::sys::kMechanismCount;
using mox::sys::Mechanism;
using mox::sys::MechanismInfo;
using mox::sys::Mechanisms;

std::array<bool, kMechanismCount> Defaults()
{
    std::array<bool, kMechanismCount> on{};
    for (const MechanismInfo& m : Mechanisms())
        on[std::size_t(m.mechanism)] = m.onByDefault;
    return on;
}

TEST(Mechanisms, TableHoldsEveryMechanismOnceWithItsName)
{
    ASSERT_EQ(Mechanisms().size(), kMechanismCount);
    std::set<std::string> names;
    for (std::size_t i = 0; i < kMechanismCount; ++i) {
        const MechanismInfo& m = Mechanisms()[i];
        EXPECT_EQ(std::size_t(m.mechanism), i);
        ASSERT_NE(m.name, nullptr);
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        EXPECT_NE(std::string(m.buys), "") << m.name;
        // Names are what a setting can hold: no separator, no sign in front.
        EXPECT_EQ(std::string(m.name).find_first_of(", \t"), std::string::npos) << m.name;
        EXPECT_NE(m.name[0], '-');
        EXPECT_NE(m.name[0], '+');
    }
    EXPECT_FALSE(names.contains("none"));
    EXPECT_FALSE(names.contains("all"));
}

TEST(Mechanisms, SettingsApplyInOrderOverTheDefaults)
{
    struct Case {
        const char* setting;
        std::set<Mechanism> off; // the rest on
        const char* unknown;
    };
    using enum Mechanism;
    std::set<Mechanism> all;
    for (std::size_t i = 0; i < kMechanismCount; ++i)
        all.insert(Mechanism(i));
    std::set<Mechanism> allButVertexBlocks = all;
    allButVertexBlocks.erase(VertexBlocks);
    const Case cases[] = {
        {"", {}, ""},
        {"-curve-batch-pool", {CurveBatchPool}, ""},
        {" -curve-batch-pool , -arc-angle-cache ", {CurveBatchPool, ArcAngleCache}, ""},
        {"-curve-batch-pool,+curve-batch-pool", {}, ""},
        {"-curve-batch-pool,curve-batch-pool", {}, ""},
        {"none", all, ""},
        {"none,+vertex-blocks", allButVertexBlocks, ""},
        {"none,all", {}, ""},
        {",,-heap-large-pages,,", {HeapLargePages}, ""},
        {"-no-such-thing,-surface-when-drawn,warp", {SurfaceWhenDrawn}, "no-such-thing,warp"},
        {"-", {}, "-"},
        // Names told on standard error: every byte but printable ASCII escaped.
        {"-vertex\nblocks,-heap-large-pages", {HeapLargePages}, "vertex\\x0ablocks"},
        {"+\x1b[2J,-gr\xc3\xbcn\x7f", {}, "\\x1b[2J,gr\\xc3\\xbcn\\x7f"},
    };
    for (const Case& c : cases) {
        std::array<bool, kMechanismCount> on = Defaults();
        const std::string unknown = ApplyMechanismSetting(c.setting, on);
        EXPECT_EQ(unknown, c.unknown) << c.setting;
        for (std::size_t i = 0; i < kMechanismCount; ++i)
            EXPECT_EQ(on[i], !c.off.contains(Mechanism(i))) << c.setting << ": " << Mechanisms()[i].name;
    }
}

TEST(Mechanisms, ProcessFollowsTheSettingItStartedWith)
{
    // The test programs run with the setting of their environment (none in
    // ctest unless a maintainer sets one): the flags are that setting over
    // the defaults.
    std::array<bool, kMechanismCount> expected = Defaults();
    if (const char* setting = std::getenv(mox::sys::kMechanismsVariable))
        ApplyMechanismSetting(setting, expected);
    for (std::size_t i = 0; i < kMechanismCount; ++i)
        EXPECT_EQ(mox::sys::MechanismOn(Mechanism(i)), expected[i]) << Mechanisms()[i].name;
}

} // namespace
