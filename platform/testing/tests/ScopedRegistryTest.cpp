/*
 * Checks the two scope guards by letting each go out of scope and then looking at what remains on
 * disk or in the environment.
 */
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using mox::testing::ScopedRegistry;
using mox::testing::ScopedTempDir;

TEST(ScopedTempDir, RemovesTheWholeTree)
{
    // Declared outside the block so that the path outlives the directory object.
    std::filesystem::path kept;
    {
        ScopedTempDir dir;
        kept = dir.path();
        EXPECT_EQ(kept.parent_path(), "/tmp");
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        std::filesystem::create_directories(dir / "a" / "b");
        std::ofstream(dir / "a" / "b" / "file") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(ScopedRegistry, PointsTheRegistryAtItsDirectoryAndRestoresTheFormerSetting)
{
    const char* before = std::getenv("QUORIN_REGISTRY");
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer from getenv;
    // afterwards `before` is only tested for null.
    const std::string outer = before ? before : "";
    {
        ScopedRegistry registry;
        EXPECT_EQ(std::getenv("QUORIN_REGISTRY"), registry.str());
        EXPECT_TRUE(std::filesystem::is_directory(registry.path()));
        {
            // The inner object saves the outer one's directory as the previous setting and puts
            // that back.
            ScopedRegistry inner;
            EXPECT_EQ(std::getenv("QUORIN_REGISTRY"), inner.str());
            EXPECT_NE(inner.str(), registry.str());
        }
        EXPECT_EQ(std::getenv("QUORIN_REGISTRY"), registry.str());
    }
    const char* after = std::getenv("QUORIN_REGISTRY");
    // An unset and an empty variable both give "" in `outer`, so presence is compared separately.
    EXPECT_EQ(after != nullptr, before != nullptr);
    EXPECT_EQ(after ? std::string(after) : "", outer);

    // Unset before: unset again afterwards.
    unsetenv("QUORIN_REGISTRY");
    {
        ScopedRegistry registry;
    }
    EXPECT_EQ(std::getenv("QUORIN_REGISTRY"), nullptr);
    if (before)
        setenv("QUORIN_REGISTRY", outer.c_str(), 1);
}
