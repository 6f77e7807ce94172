// Who besides the user may write a file or into a folder, decided from plain
// facts (owner, bits, access-control list, the user database), and read from
// a real folder whose list names another user.

#include "platform/system/OtherWriters.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace mox::sys;

namespace {

constexpr uid_t kSelf = 1000;
constexpr gid_t kOwnGroup = 1000; // the user's own group
constexpr gid_t kShared = 100;

bool OwnGroupOnly(gid_t g) { return g == kOwnGroup; }

PathFacts Folder(mode_t mode, gid_t group = kOwnGroup, std::vector<AclEntry> acl = {})
{
    PathFacts f;
    f.linkOwner = f.owner = kSelf;
    f.group = group;
    f.mode = S_IFDIR | mode;
    f.folder = true;
    f.acl = std::move(acl);
    return f;
}

// The owner, the bits for everybody and for the group, and the named entries
// of a list within its mask, in a table.
TEST(OtherWriters, DecisionTable)
{
    using K = OtherWriter::Kind;
    const AclEntry mask{AclEntry::kMask, 0, true}, readMask{AclEntry::kMask, 0, false};
    const AclEntry groupOwnerReads{AclEntry::kGroupOwner, 0, false}, groupOwnerWrites{AclEntry::kGroupOwner, 0, true};
    const AclEntry neighbour{AclEntry::kUser, 1001, true}, neighbourReads{AclEntry::kUser, 1001, false};
    const AclEntry self{AclEntry::kUser, kSelf, true};
    const AclEntry sharedGroup{AclEntry::kGroup, kShared, true}, ownGroupEntry{AclEntry::kGroup, kOwnGroup, true};
    struct Case {
        const char* name;
        PathFacts facts;
        K kind;
        long id;
    };
    PathFacts foreign = Folder(0755);
    foreign.owner = 1001;
    PathFacts rootOwned = Folder(0755);
    rootOwned.owner = 0;
    PathFacts rootLink = Folder(0755);
    rootLink.linkOwner = 0;
    PathFacts file = Folder(01777);
    file.folder = false;
    file.mode = S_IFREG | 01666;
    const Case cases[] = {
        {"private", Folder(0700), K::kNone, 0},
        {"another user's", foreign, K::kOwner, 1001},
        {"root's", rootOwned, K::kOwner, 0},
        {"a link of root's", rootLink, K::kNone, 0},
        {"everybody", Folder(0777), K::kEverybody, 0},
        {"everybody, sticky", Folder(01777), K::kNone, 0},
        {"a file everybody writes (no sticky bit for files)", file, K::kEverybody, 0},
        {"own group writes", Folder(0775), K::kNone, 0},
        {"shared group writes", Folder(0775, kShared), K::kGroup, kShared},
        {"shared group reads", Folder(0755, kShared), K::kNone, 0},
        {"shared group writes, sticky", Folder(03775, kShared), K::kNone, 0},
        {"list: a neighbour writes", Folder(0770, kOwnGroup, {groupOwnerReads, neighbour, mask}), K::kUser, 1001},
        {"list: a neighbour reads", Folder(0750, kOwnGroup, {groupOwnerReads, neighbourReads, readMask}), K::kNone, 0},
        {"list: the mask stops the neighbour", Folder(0750, kOwnGroup, {groupOwnerReads, neighbour, readMask}),
         K::kNone, 0},
        {"list: the user's own entry", Folder(0770, kOwnGroup, {groupOwnerReads, self, mask}), K::kNone, 0},
        {"list: a shared group writes", Folder(0770, kOwnGroup, {groupOwnerReads, sharedGroup, mask}), K::kGroup,
         kShared},
        {"list: the own group writes", Folder(0770, kOwnGroup, {groupOwnerReads, ownGroupEntry, mask}), K::kNone, 0},
        {"list: the owning group writes", Folder(0770, kShared, {groupOwnerWrites, mask}), K::kGroup, kShared},
        {"list: the owning group reads, the mask writes", Folder(0770, kShared, {groupOwnerReads, mask}), K::kNone, 0},
        {"list: a neighbour, sticky", Folder(01770, kOwnGroup, {groupOwnerReads, neighbour, mask}), K::kNone, 0},
    };
    for (const Case& c : cases) {
        const OtherWriter w = DecideOtherWriter(c.facts, kSelf, OwnGroupOnly);
        EXPECT_EQ(w.kind, c.kind) << c.name;
        EXPECT_EQ(w.id, c.id) << c.name;
    }
    EXPECT_EQ(DecideOtherWriter(rootOwned, kSelf, OwnGroupOnly, true).kind, K::kNone) << "installed: root trusted";
    EXPECT_EQ(DecideOtherWriter(foreign, kSelf, OwnGroupOnly, true).kind, K::kOwner);
}

// The user's own group is the user's primary group, named as the user, with
// no listed member, and the primary group of nobody else: a neighbour made
// with the user's group as primary group (not listed as a member) shares it.
TEST(OtherWriters, OwnGroupOfTheUsualScheme)
{
    const UserFacts user{kSelf, "anna", kOwnGroup};
    struct Case {
        const char* name;
        gid_t gid;
        GroupFacts group;
        bool own;
    } cases[] = {
        {"own", kOwnGroup, {"anna", {}, {kSelf}}, true},
        {"own, no primary users read", kOwnGroup, {"anna", {}, {}}, true},
        {"another user's primary group too", kOwnGroup, {"anna", {}, {kSelf, 1001}}, false},
        {"a listed member", kOwnGroup, {"anna", {"bert"}, {kSelf}}, false},
        {"named otherwise", kOwnGroup, {"staff", {}, {kSelf}}, false},
        {"not the user's primary group", kShared, {"anna", {}, {}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOwnGroup(user, c.gid, c.group), c.own) << c.name;
}

// A real folder: private, then opened to another user by an entry of its
// list (setfacl, where the tools and the file system have lists).
TEST(OtherWriters, AFolderThatAListOpensToAnotherUserIsNamed)
{
    mox::testing::ScopedTempDir dir("writers");
    ASSERT_EQ(::chmod(dir.str().c_str(), 0700), 0);
    EXPECT_EQ(OtherWriterOf(dir.str()).kind, OtherWriter::kNone);
    if (!std::filesystem::exists("/usr/bin/setfacl"))
        GTEST_SKIP() << "no setfacl (scripts/setup.sh installs the acl tools)";
    const uid_t neighbour = ::geteuid() + 4711;
    if (mox::testing::runProgram({"/usr/bin/setfacl", "-m", "u:" + std::to_string(neighbour) + ":rwx", dir.str()}) != 0)
        GTEST_SKIP() << "the file system keeps no lists";
    const OtherWriter w = OtherWriterOf(dir.str());
    EXPECT_EQ(w.kind, OtherWriter::kUser);
    EXPECT_EQ(w.id, long(neighbour));
    // Only reading: nobody else writes.
    ASSERT_EQ(mox::testing::runProgram({"/usr/bin/setfacl", "-m", "u:" + std::to_string(neighbour) + ":rx", dir.str()}),
              0);
    EXPECT_EQ(OtherWriterOf(dir.str()).kind, OtherWriter::kNone);
}

// Real folders above a folder, made inside a temporary folder that only the
// test may change: each row opens some of them (bits, sticky bit, a list
// entry for another user or a group of nobody's) and names the folders the
// walk tells, in the order of the path. Every folder up to the root counts:
// a closed folder inside an open one can be renamed away whole, so an open
// folder above a closed one is told, and a folder with the sticky bit ends
// nothing. The temporary folder's own place (/tmp, /) tells nothing. The
// folder is reached by its name, with a slash behind it, and through a link.
TEST(OtherWriters, EveryFolderUpToTheRootIsTold)
{
    mox::testing::ScopedTempDir dir("above");
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    const std::filesystem::path real = std::filesystem::canonical(dir.path());
    const bool lists = std::filesystem::exists("/usr/bin/setfacl");
    const std::string neighbour = std::to_string(::geteuid() + 4711);
    const std::string nobodysGroup = std::to_string(::getegid() + 4711);
    struct Case {
        const char* name;
        mode_t a, b, c; // the modes of dir/a, dir/a/b, dir/a/b/c (the folder checked is dir/a/b/c/mpr)
        const char* acl; // setfacl's entry for c, if any
        std::vector<std::pair<const char*, OtherWriter::Kind>> told;
    };
    const Case cases[] = {
        {"all closed", 0755, 0755, 0700, nullptr, {}},
        {"the nearest open to everybody", 0755, 0755, 0777, nullptr, {{"a/b/c", OtherWriter::kEverybody}}},
        {"two open", 0755, 0777, 0777, nullptr, {{"a/b", OtherWriter::kEverybody}, {"a/b/c", OtherWriter::kEverybody}}},
        {"one open above two closed ones", 0777, 0755, 0755, nullptr, {{"a", OtherWriter::kEverybody}}},
        {"a sticky folder between open ones",
         0777,
         01777,
         0777,
         nullptr,
         {{"a", OtherWriter::kEverybody}, {"a/b/c", OtherWriter::kEverybody}}},
        {"the nearest sticky", 0755, 0777, 01777, nullptr, {{"a/b", OtherWriter::kEverybody}}},
        {"a list lets another user write", 0755, 0755, 0755, "u:N:rwx", {{"a/b/c", OtherWriter::kUser}}},
        {"a list lets a group write", 0755, 0755, 0755, "g:G:rwx", {{"a/b/c", OtherWriter::kGroup}}},
        {"a list lets another user read", 0755, 0755, 0755, "u:N:rx", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path a = dir / "a", b = a / "b", cf = b / "c", mpr = cf / "mpr";
        std::filesystem::remove_all(a);
        std::filesystem::create_directories(mpr);
        ASSERT_EQ(::chmod(cf.c_str(), c.c), 0);
        ASSERT_EQ(::chmod(b.c_str(), c.b), 0);
        ASSERT_EQ(::chmod(a.c_str(), c.a), 0);
        if (c.acl) {
            if (!lists)
                continue;
            std::string entry = c.acl;
            entry.replace(2, 1, entry[0] == 'u' ? neighbour : nobodysGroup);
            if (mox::testing::runProgram({"/usr/bin/setfacl", "-m", entry, cf.string()}) != 0)
                continue; // the file system keeps no lists
        }
        for (const std::string& folder : {mpr.string(), mpr.string() + "/", (dir / "link").string()}) {
            std::filesystem::remove(dir / "link");
            std::filesystem::create_directory_symlink(mpr, dir / "link");
            const std::vector<OpenFolder> told = OpenFoldersOnPath(folder);
            ASSERT_EQ(told.size(), c.told.size()) << folder;
            for (std::size_t i = 0; i < told.size(); ++i) {
                EXPECT_EQ(told[i].path, (real / c.told[i].first).string()) << folder;
                EXPECT_EQ(told[i].writer.kind, c.told[i].second) << folder;
                EXPECT_FALSE(told[i].link);
            }
        }
    }
    std::filesystem::remove(dir / "link");
}

// Links on the way are taken as written: a link of another user is told by
// its own name (root makes it theirs), and the way goes on through what it
// points to, a relative target from the link's folder with ".." taken by
// name; the folder an own link leads into is told by its real name. The
// path's own last name is the caller's to check. A loop of links ends the
// walk.
TEST(OtherWriters, LinksOnTheWayAreToldAndFollowed)
{
    namespace fs = std::filesystem;
    mox::testing::ScopedTempDir dir("links");
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    const fs::path real = fs::canonical(dir.path());
    fs::create_directories(real / "open" / "real" / "mpr");
    ASSERT_EQ(::chmod((real / "open").c_str(), 0777), 0);
    fs::create_directories(real / "a");
    fs::create_directory_symlink("../open/./real", real / "a" / "link");
    auto told = [](const std::string& path) {
        std::vector<std::pair<std::string, bool>> places;
        for (const OpenFolder& o : OpenFoldersOnPath(path))
            places.emplace_back(o.path, o.link);
        return places;
    };
    using Told = std::vector<std::pair<std::string, bool>>;
    const std::string open = (real / "open").string(), link = (real / "a" / "link").string();
    EXPECT_EQ(told(link + "/mpr"), (Told{{open, false}})) << "the own link is followed";
    EXPECT_EQ(told(link), (Told{{open, false}})) << "the last name followed too";
    fs::create_directory_symlink("loop", real / "loop");
    EXPECT_EQ(told((real / "loop" / "mpr").string()), Told{}) << "a loop ends the walk";
    EXPECT_EQ(told((real / "a" / "fehlt" / "x").string()), Told{}) << "a missing name ends the walk";
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root to make (lchown)";
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    const std::vector<OpenFolder> places = OpenFoldersOnPath(link + "/mpr");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].path, link);
    EXPECT_TRUE(places[0].link);
    EXPECT_EQ(places[0].writer.kind, OtherWriter::kOwner);
    EXPECT_EQ(places[0].writer.id, 65534);
    EXPECT_EQ(places[1].path, open);
    EXPECT_EQ(told(link), (Told{{open, false}})) << "the last name is the caller's";
}

} // namespace
