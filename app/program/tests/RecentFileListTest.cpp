/*
 * Pins the recent-file list through its public calls: order and limit in memory, the round trip
 * through the registry, and the menu captions. Entries are indexed from 0, newest first, while
 * registry value names and menu numbers count from 1. Changes reach the registry when WriteList is
 * called.
 */
#include "app/program/RecentFileList.h"

#include "platform/registry/Registry.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

using mox::app::CRecentFileList;

TEST(RecentFileList, NewestFirstNoDuplicatesAtMostFour)
{
    CRecentFileList list;
    // The fourth path normalizes to a.dxf, giving a, c, b; the empty one adds nothing; e and f
    // then push b out.
    for (const char* p : {"/d/a.dxf", "/d/b.dxf", "/d/c.dxf", "/d/./a.dxf", "", "/d/e.dxf", "/d/x/../f.dxf"})
        list.Add(p);
    // "a" moved up instead of appearing twice; "b" fell off; paths are normal.
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/d/f.dxf", "/d/e.dxf", "/d/a.dxf", "/d/c.dxf"}));
    list.Remove(1);
    // An index past the end leaves the list unchanged.
    list.Remove(9);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/d/f.dxf", "/d/a.dxf", "/d/c.dxf"}));
}

TEST(RecentFileList, StoredUnderTheProgramKeyAndReadBack)
{
    mox::testing::ScopedRegistry registry;
    CRecentFileList list;
    for (const char* p : {"/w/1.dxf", "/w/2.dxf", "/w/3.dxf"})
        list.Add(p);
    ASSERT_TRUE(list.WriteList());
    std::string value;
    ASSERT_TRUE(
        mox::reg::regGetString(mox::reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Recent File List", "File1", value));
    EXPECT_EQ(value, "/w/3.dxf");

    // A shorter list removes the values it no longer has.
    list.Remove(0);
    list.Remove(0);
    ASSERT_TRUE(list.WriteList());
    EXPECT_FALSE(
        mox::reg::regGetString(mox::reg::HKEY_CURRENT_USER, "Software\\Dorvan\\Mox\\Recent File List", "File2", value));

    CRecentFileList again;
    again.ReadList();
    EXPECT_EQ(again.Entries(), (std::vector<std::string>{"/w/1.dxf"}));

    // A first start: nothing stored, an empty list.
    mox::testing::ScopedRegistry fresh;
    // The list still holds 1.dxf here, so reading must replace the entries even when nothing is
    // stored.
    again.ReadList();
    EXPECT_TRUE(again.Entries().empty());
}

TEST(RecentFileList, MenuTextNumbersShortensAndEscapes)
{
    CRecentFileList list;
    list.Add("/a/R&D/teil.dxf");
    list.Add("/home/werkstatt/auftraege/2026/kunde-mit-langem-namen/unterordner/werkstueck.dxf");
    const std::string longText = list.MenuText(0);
    EXPECT_EQ(longText.rfind("&1 /home/", 0), 0u);
    EXPECT_NE(longText.find("..."), std::string::npos);
    EXPECT_TRUE(longText.ends_with("/werkstueck.dxf"));
    // The prefix "&1 " takes 3 characters, leaving at most 60 for the path, which has 80
    // unshortened.
    EXPECT_LE(longText.size(), 3u + 60u);
    // A single ampersand would mark a shortcut key, so the one in the folder name is doubled.
    EXPECT_EQ(list.MenuText(1), "&2 /a/R&&D/teil.dxf");
    EXPECT_EQ(list.MenuText(2), "");
}
