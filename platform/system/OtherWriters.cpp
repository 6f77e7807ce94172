/*
 * Tells who besides the running user could change a path, or change what a name on the way to it
 * stands for. OtherWriterOf gathers owners, mode and access-control list into plain values, and
 * DecideOtherWriter judges them, asking back only through ownGroup. OpenFoldersOnPath walks a path
 * one component at a time, follows links itself and passes the folders on the way to
 * OtherWriterOf. The findings live in a PathWalk made for one call, which its nested walks through
 * links share.
 */
#include "platform/system/OtherWriters.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace mox::sys {

bool IsOwnGroup(const UserFacts& user, gid_t gid, const GroupFacts& group)
{
    // all_of also holds for an empty primaryOf, so the list must really have been read for the
    // answer to count; ReadGroup reads it whenever the other three conditions hold.
    return user.primary == gid && group.name == user.name && group.members.empty()
           && std::all_of(group.primaryOf.begin(), group.primaryOf.end(), [&](uid_t u) { return u == user.id; });
}

// The tests run in a fixed order and the first hit is returned, so one writer is named even where
// several could write.
OtherWriter DecideOtherWriter(const PathFacts& path, uid_t self, const std::function<bool(gid_t)>& ownGroup,
                              bool rootTrusted)
{
    // Root is accepted as the owner of the name whatever rootTrusted says; the owner of what the
    // name leads to is judged more strictly below.
    if (path.linkOwner != self && path.linkOwner != 0)
        return {OtherWriter::kOwner, long(path.linkOwner)};
    if (path.owner != self && !(rootTrusted && path.owner == 0))
        return {OtherWriter::kOwner, long(path.owner)};
    // This comes after the owner tests because the sticky bit does not hold back the folder's own
    // owner. A root-owned folder of mode 01777 ends here with kNone when rootTrusted is set.
    if (path.folder && (path.mode & S_ISVTX))
        return {};
    // The mask does not limit the entry for everybody else, so this bit counts with or without a
    // list.
    if (path.mode & S_IWOTH)
        return {OtherWriter::kEverybody, 0};
    // With a mask the group bits of the mode are the mask; the owning
    // group's own right is its entry in the list.
    const auto mask =
        std::find_if(path.acl.begin(), path.acl.end(), [](const AclEntry& e) { return e.tag == AclEntry::kMask; });
    const bool extended = mask != path.acl.end();
    const bool maskWrites = !extended || mask->write;
    bool groupWrites = (path.mode & S_IWGRP) != 0;
    // With mode 0775, a mask of rwx and an owning group entry of r-x, the mode's group write bit
    // is set, yet groupWrites ends false.
    if (extended) {
        groupWrites = false;
        for (const AclEntry& e : path.acl)
            if (e.tag == AclEntry::kGroupOwner)
                groupWrites = e.write && maskWrites;
    }
    // ownGroup is asked only once the group is known to write, since answering may take a walk
    // over every user.
    if (groupWrites && !ownGroup(path.group))
        return {OtherWriter::kGroup, long(path.group)};
    // A valid list that names users or groups has a mask, so without one there is nothing more to
    // look at; a mask without write cancels the write right of all named entries.
    if (!extended || !maskWrites)
        return {};
    for (const AclEntry& e : path.acl)
        if (e.tag == AclEntry::kUser && e.write && e.id != self)
            return {OtherWriter::kUser, long(e.id)};
    for (const AclEntry& e : path.acl)
        if (e.tag == AclEntry::kGroup && e.write && !ownGroup(gid_t(e.id)))
            return {OtherWriter::kGroup, long(e.id)};
    return {};
}

namespace {

std::optional<UserFacts> ReadUser(uid_t self)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(self, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    // The strings of entry point into buffer, so they are copied here before it goes.
    return UserFacts{self, entry.pw_name, entry.pw_gid};
}

// The group as the user database knows it; its primary users only where
// the rest already makes it the user's own (the walk over every user is
// needed for no other group).
std::optional<GroupFacts> ReadGroup(gid_t gid, const UserFacts& user)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    GroupFacts facts;
    facts.name = entry.gr_name;
    for (char** m = entry.gr_mem; m && *m; ++m)
        facts.members.emplace_back(*m);
    // primaryOf stays empty on this return, which changes no answer: IsOwnGroup refuses the group
    // on the same three conditions.
    if (gid != user.primary || facts.name != user.name || !facts.members.empty())
        return facts;
    std::vector<char> line(16384);
    passwd pw{};
    passwd* next = nullptr;
    ::setpwent();
    while (::getpwent_r(&pw, line.data(), line.size(), &next) == 0 && next)
        if (pw.pw_gid == gid)
            facts.primaryOf.push_back(pw.pw_uid);
    ::endpwent();
    return facts;
}

// An empty result also stands for a list that cannot be read; DecideOtherWriter then goes by the
// mode bits alone.
std::vector<AclEntry> ReadAcl(const std::string& path)
{
    std::vector<AclEntry> out;
    acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return out;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t perms = nullptr;
        if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &perms) != 0)
            continue;
        AclEntry e;
        e.write = ::acl_get_perm(perms, ACL_WRITE) == 1;
        if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = ::acl_get_qualifier(entry);
            if (!qualifier)
                continue;
            e.tag = tag == ACL_USER ? AclEntry::kUser : AclEntry::kGroup;
            e.id =
                tag == ACL_USER ? unsigned(*static_cast<uid_t*>(qualifier)) : unsigned(*static_cast<gid_t*>(qualifier));
            ::acl_free(qualifier);
        } else if (tag == ACL_GROUP_OBJ) {
            e.tag = AclEntry::kGroupOwner;
        } else if (tag == ACL_MASK) {
            e.tag = AclEntry::kMask;
        } else {
            // The entries for the owner and for everybody else repeat what the mode already says.
            continue;
        }
        out.push_back(e);
    }
    ::acl_free(acl);
    return out;
}

} // namespace

OtherWriter OtherWriterOf(const std::string& path, bool rootTrusted)
{
    struct stat link {
    }, st{};
    // lstat gives the owner of the name itself, stat the facts of what it leads to; for anything
    // but a link the two agree.
    if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &st) != 0)
        return {};
    PathFacts facts;
    facts.linkOwner = link.st_uid;
    facts.owner = st.st_uid;
    facts.group = st.st_gid;
    facts.mode = st.st_mode;
    facts.folder = S_ISDIR(st.st_mode);
    // Links are followed here as by stat, so list and mode describe the same file.
    facts.acl = ReadAcl(path);
    const uid_t self = ::geteuid();
    const std::optional<UserFacts> user = ReadUser(self);
    return DecideOtherWriter(
        facts, self,
        [&](gid_t gid) {
            // Without a user entry no group can be shown to be the user's own, so a group that may
            // write is reported.
            if (!user)
                return false;
            const std::optional<GroupFacts> group = ReadGroup(gid, *user);
            return group && IsOwnGroup(*user, gid, *group);
        },
        rootTrusted);
}

namespace {

// The walk of OpenFoldersOnPath: `at` is always a folder reached without a
// link in its name (every link met was replaced by what it points to), so
// that ".." is its parent by name.
class PathWalk {
public:
    std::vector<OpenFolder> open;

    // Walks the components of `rest` from `at`; the folder reached, or none
    // when the way ends (a component that is not there, too many links).
    std::optional<std::filesystem::path> walk(std::filesystem::path at, const std::filesystem::path& rest,
                                              bool lastIsTheCallers)
    {
        // Empty components, as from a trailing slash, are dropped so that the last index is the
        // last real name.
        std::vector<std::filesystem::path> parts;
        for (const std::filesystem::path& part : rest)
            if (!part.empty() && part != ".")
                parts.push_back(part);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i] == "..") {
                // The parent of "/" is "/", so ".." never climbs above the root.
                at = at.parent_path();
                continue;
            }
            // Checked before the entry is looked up, so the folder is told even when the component
            // in it does not exist.
            checkFolder(at);
            const std::filesystem::path entry = at / parts[i];
            struct stat st {};
            if (::lstat(entry.c_str(), &st) != 0)
                return std::nullopt;
            if (!S_ISLNK(st.st_mode)) {
                at = entry;
                continue;
            }
            if (!(lastIsTheCallers && i + 1 == parts.size()) && st.st_uid != ::geteuid() && st.st_uid != 0)
                add({entry.string(), {OtherWriter::kOwner, long(st.st_uid)}, true});
            // The count runs on through nested walks, so two links that point at each other end
            // the walk at the 41st.
            if (++links_ > kMaxLinks)
                return std::nullopt;
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
            if (error)
                return std::nullopt;
            // A link /srv/data to "../mnt/d" is walked from /srv: ".." leads to "/", then /mnt/d
            // is reached and takes the link's place in `at`.
            const std::optional<std::filesystem::path> reached =
                walk(target.is_absolute() ? std::filesystem::path("/") : at, target.relative_path(), false);
            if (!reached)
                return std::nullopt;
            at = *reached;
        }
        return at;
    }

private:
    // As the system resolves a name.
    static constexpr int kMaxLinks = 40;

    void checkFolder(const std::filesystem::path& folder)
    {
        // Links can lead through the same folder again; the set saves a second look at it.
        if (!checked_.insert(folder.string()).second)
            return;
        // Folders on the way are often root's (/, /home, /srv): root may change them anyway.
        const OtherWriter writer = OtherWriterOf(folder.string(), true);
        if (writer.kind != OtherWriter::kNone)
            add({folder.string(), writer, false});
    }
    void add(OpenFolder place)
    {
        if (std::none_of(open.begin(), open.end(), [&](const OpenFolder& o) { return o.path == place.path; }))
            open.push_back(std::move(place));
    }

    std::set<std::string> checked_;
    int links_ = 0;
};

} // namespace

std::vector<OpenFolder> OpenFoldersOnPath(const std::string& path)
{
    if (path.empty())
        return {};
    std::filesystem::path start = path;
    if (start.is_relative()) {
        // The working folder is named without links.
        std::error_code error;
        start = std::filesystem::current_path(error) / start;
        if (error)
            return {};
    }
    PathWalk walk;
    // The folder reached is not needed: what was found before the way ended counts even when the
    // walk breaks off.
    walk.walk("/", start.relative_path(), true);
    // open is a member and not a local variable, so without the move it would be copied.
    return std::move(walk.open);
}

} // namespace mox::sys
