/*
 * Checks two steps around the default profile: reading its path from the registry, and comparing
 * that path with the file the editor holds to find the choice in effect. The first test works on
 * paths alone, the second on a scoped registry whose entries build up from one expectation to the
 * next, so the order of its writes matters.
 */
#include "app/program/DefaultProfileChoice.h"

#include "platform/registry/RegistryKey.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using mox::app::ActiveDefaultProfileChoice;
using mox::app::DefaultProfileChoice;

TEST(DefaultProfileChoice, TheEntryInEffectFollowsTheDefaultAndTheEditorsProfile)
{
    mox::testing::ScopedTempDir dir("mox-default-profile");
    const std::string a = (dir / "a.ini").string(), b = (dir / "b.ini").string();
    std::ofstream(a) << "x";
    std::ofstream(b) << "y";
    struct Case {
        std::string defaultProfile, editorFile;
        DefaultProfileChoice expected;
        const char* why;
    };
    // An empty default decides first: it gives None even when the editor holds a file. The a.ini
    // rows use a file that exists, the gone.ini row one that does not, so equal names must match
    // without a file behind them.
    const Case cases[] = {
        {"", "", DefaultProfileChoice::None, "no default, no file"},
        {"", a, DefaultProfileChoice::None, "no default"},
        {a, a, DefaultProfileChoice::Current, "the editor holds the default"},
        {a, dir.str() + "/./a.ini", DefaultProfileChoice::Current, "the same file spelt otherwise"},
        {a, b, DefaultProfileChoice::Other, "another file"},
        {a, "", DefaultProfileChoice::Other, "a new profile without file"},
        {dir.str() + "/gone.ini", dir.str() + "/gone.ini", DefaultProfileChoice::Current, "a missing file, same name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActiveDefaultProfileChoice(c.defaultProfile, c.editorFile), c.expected) << c.why;
}

TEST(DefaultProfileChoice, TheDefaultIsReadFromTheUserThenTheMachine)
{
    mox::testing::ScopedRegistry registry;
    EXPECT_EQ(mox::app::ReadDefaultProfilePath(), "");
    auto write = [](mox::reg::HKEY root, const char* path) {
        CRegistryKey key("Software\\Dorvan\\Mox\\Profile", root);
        CRegistryValue value;
        ASSERT_TRUE(value.SetString(path) && key.ReadOrWriteDefault(value));
    };
    write(mox::reg::HKEY_LOCAL_MACHINE, "/m/machine.ini");
    EXPECT_EQ(mox::app::ReadDefaultProfilePath(), "/m/machine.ini");
    // The machine's entry stays in place, so this shows that the user's entry takes precedence,
    // not merely that it is read.
    write(mox::reg::HKEY_CURRENT_USER, "/u/user.ini");
    EXPECT_EQ(mox::app::ReadDefaultProfilePath(), "/u/user.ini");
    write(mox::reg::HKEY_CURRENT_USER, "");
    EXPECT_EQ(mox::app::ReadDefaultProfilePath(), "/m/machine.ini") << "an empty user value gives way";
}
