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
        {"list: a neighbour reads", Folder(0750, kOwnGroup, {groupOwnerReads, neighbourReads, readMask}), K::kNone,
         0},
        {"list: the mask stops the neighbour", Folder(0750, kOwnGroup, {groupOwnerReads, neighbour, readMask}),
         K::kNone, 0},
        {"list: the user's own entry", Folder(0770, kOwnGroup, {groupOwnerReads, self, mask}), K::kNone, 0},
        {"list: a shared group writes", Folder(0770, kOwnGroup, {groupOwnerReads, sharedGroup, mask}), K::kGroup,
         kShared},
        {"list: the own group writes", Folder(0770, kOwnGroup, {groupOwnerReads, ownGroupEntry, mask}), K::kNone, 0},
        {"list: the owning group writes", Folder(0770, kShared, {groupOwnerWrites, mask}), K::kGroup, kShared},
        {"list: the owning group reads, the mask writes", Folder(0770, kShared, {groupOwnerReads, mask}), K::kNone,
         0},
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
    if (mox::testing::runProgram({"/usr/bin/setfacl", "-m", "u:" + std::to_string(neighbour) + ":rwx", dir.str()})
        != 0)
        GTEST_SKIP() << "the file system keeps no lists";
    const OtherWriter w = OtherWriterOf(dir.str());
    EXPECT_EQ(w.kind, OtherWriter::kUser);
    EXPECT_EQ(w.id, long(neighbour));
    // Only reading: nobody else writes.
    ASSERT_EQ(mox::testing::runProgram({"/usr/bin/setfacl", "-m", "u:" + std::to_string(neighbour) + ":rx", dir.str()}),
              0);
    EXPECT_EQ(OtherWriterOf(dir.str()).kind, OtherWriter::kNone);
}

// Real folders above a folder, made inside a temporary folder closed to
// everybody else, whose own place the walk never reaches: each row opens some
// of them (bits, sticky bit, a list entry for another user or a group of
// nobody's) and names the folders the walk tells, nearest first. The walk
// ends at the first folder only its owner may change, open ones above it or
// not, and follows a link to the folder's real place.
TEST(OtherWriters, FoldersAboveAreToldUpToTheFirstClosedOne)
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
        {"two open, the walk goes on",
         0755,
         0777,
         0777,
         nullptr,
         {{"a/b/c", OtherWriter::kEverybody}, {"a/b", OtherWriter::kEverybody}}},
        {"one open above a closed one", 0777, 0755, 0755, nullptr, {}},
        {"the sticky bit ends the walk", 0777, 01777, 0777, nullptr, {{"a/b/c", OtherWriter::kEverybody}}},
        {"the nearest sticky", 0755, 0777, 01777, nullptr, {}},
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
            const std::vector<OpenFolder> told = OpenFoldersAbove(folder);
            ASSERT_EQ(told.size(), c.told.size()) << folder;
            for (std::size_t i = 0; i < told.size(); ++i) {
                EXPECT_EQ(told[i].path, (real / c.told[i].first).string()) << folder;
                EXPECT_EQ(told[i].writer.kind, c.told[i].second) << folder;
            }
        }
    }
    std::filesystem::remove(dir / "link");
}

} // namespace
