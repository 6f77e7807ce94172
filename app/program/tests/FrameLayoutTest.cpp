/*
 * Checks that the frame's window rectangle and pane sizes survive being stored as text under
 * HKEY_CURRENT_USER and read back. Tests that touch the registry create a ScopedRegistry first,
 * because the expected defaults and strings hold only if no earlier values are present. They then
 * write through Store or plant raw strings, and compare ReadWindow and ReadPanes with the text
 * under the key paths.
 */
#include "app/program/FrameLayout.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

using mox::app::CFrameLayout;
using mox::app::LayoutRect;
using mox::app::PaneSizes;

namespace {

std::string stored(const std::string& path)
{
    CRegistryKey key(path.c_str(), mox::reg::HKEY_CURRENT_USER);
    CRegistryValue value;
    return key.ReadOrWriteDefault(value) && value.GetString() ? value.GetString() : "<none>";
}

} // namespace

TEST(FrameLayout, KeyPathCarriesTheConvertMode)
{
    EXPECT_EQ(CFrameLayout(-1).GetLayoutKeyPath(CFrameLayout::kMain), "Software\\Dorvan\\Mox\\Settings\\FMAIN");
    EXPECT_EQ(CFrameLayout(0).GetLayoutKeyPath(CFrameLayout::kView), "Software\\Dorvan\\Mox\\Settings0\\FVIEW");
    EXPECT_EQ(CFrameLayout(1).GetLayoutKeyPath(CFrameLayout::kWork), "Software\\Dorvan\\Mox\\Settings1\\FWORK");
    // Only 0 and 1 put a digit after Settings here; 7 shares the plain path with -1.
    EXPECT_EQ(CFrameLayout(7).GetLayoutKeyPath(CFrameLayout::kInfo), "Software\\Dorvan\\Mox\\Settings\\FINFO");
}

TEST(FrameLayout, FirstStartHasDefaults)
{
    mox::testing::ScopedRegistry registry;
    const CFrameLayout layout(-1);
    const auto window = layout.ReadWindow();
    EXPECT_FALSE(window.maximized);
    EXPECT_FALSE(window.rect);
    const PaneSizes panes = layout.ReadPanes(900, 601);
    EXPECT_EQ(panes.view, (mox::app::LayoutSize{900, 400})); // 2H/3 with integer division
    // The work pane takes the height the view leaves: 601 - 400 = 201.
    EXPECT_EQ(panes.work, (mox::app::LayoutSize{900, 201}));
    EXPECT_EQ(panes.info, (mox::app::LayoutSize{0, 601}));
}

TEST(FrameLayout, RoundTripAndMaximised)
{
    mox::testing::ScopedRegistry registry;
    const CFrameLayout layout(-1);
    PaneSizes panes{{700, 300}, {700, 200}, {150, 500}};
    ASSERT_TRUE(layout.Store(0, {10, 20, 850, 520}, false, panes));
    EXPECT_EQ(stored("Software\\Dorvan\\Mox\\Settings\\FMAIN"), "10,20,850,520");
    EXPECT_EQ(stored("Software\\Dorvan\\Mox\\Settings\\FINFO"), "150,500");
    auto window = layout.ReadWindow();
    ASSERT_TRUE(window.rect);
    EXPECT_EQ(*window.rect, (LayoutRect{10, 20, 850, 520}));
    // A 1 x 1 area would give tiny defaults, so equality proves the sizes came from the registry.
    EXPECT_EQ(layout.ReadPanes(1, 1), panes);

    ASSERT_TRUE(layout.Store(2, {0, 0, 1024, 768}, true, panes));
    EXPECT_EQ(stored("Software\\Dorvan\\Mox\\Settings\\FMAIN"), "0,0,1024,768,Maximized");
    window = layout.ReadWindow();
    EXPECT_TRUE(window.maximized);
    // The four numbers are still stored before the word, but a maximised window reports no
    // rectangle.
    EXPECT_FALSE(window.rect);

    // Batch starts keep their own keys.
    EXPECT_FALSE(CFrameLayout(1).ReadWindow().maximized);
}

TEST(FrameLayout, ClosingMinimisedKeepsTheOldValues)
{
    mox::testing::ScopedRegistry registry;
    const CFrameLayout layout(0);
    PaneSizes panes{{700, 300}, {700, 200}, {150, 500}};
    ASSERT_TRUE(layout.Store(0, {10, 20, 850, 520}, false, panes));
    // The empty PaneSizes would show up in the pane check below if a refused Store still wrote the
    // panes.
    EXPECT_FALSE(layout.Store(1, {-32000, -32000, 160, 28}, false, PaneSizes{}));
    EXPECT_EQ(stored("Software\\Dorvan\\Mox\\Settings0\\FMAIN"), "10,20,850,520");
    EXPECT_EQ(layout.ReadPanes(1, 1), panes);
}

TEST(FrameLayout, DamagedValuesFallBackNumberByNumber)
{
    mox::testing::ScopedRegistry registry;
    const CFrameLayout layout(-1);
    CRegistryValue value;
    value.SetString("12,34,kaputt");
    CRegistryKey(layout.GetLayoutKeyPath(CFrameLayout::kMain).c_str(), mox::reg::HKEY_CURRENT_USER)
        .ReadOrWriteDefault(value);
    CRegistryValue pane;
    // The leading x is skipped and 250 becomes the width; with no second number, the height comes
    // from the 300 passed to ReadPanes.
    pane.SetString("x250");
    CRegistryKey(layout.GetLayoutKeyPath(CFrameLayout::kInfo).c_str(), mox::reg::HKEY_CURRENT_USER)
        .ReadOrWriteDefault(pane);
    EXPECT_FALSE(layout.ReadWindow().rect); // three numbers are not a rectangle
    const PaneSizes panes = layout.ReadPanes(600, 300);
    EXPECT_EQ(panes.info, (mox::app::LayoutSize{250, 300})); // width read, height default
}
