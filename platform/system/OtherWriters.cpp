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

namespace mox::sys {

bool IsOwnGroup(const UserFacts& user, gid_t gid, const GroupFacts& group)
{
    return user.primary == gid && group.name == user.name && group.members.empty()
           && std::all_of(group.primaryOf.begin(), group.primaryOf.end(), [&](uid_t u) { return u == user.id; });
}

OtherWriter DecideOtherWriter(const PathFacts& path, uid_t self, const std::function<bool(gid_t)>& ownGroup,
                              bool rootTrusted)
{
    if (path.linkOwner != self && path.linkOwner != 0)
        return {OtherWriter::kOwner, long(path.linkOwner)};
    if (path.owner != self && !(rootTrusted && path.owner == 0))
        return {OtherWriter::kOwner, long(path.owner)};
    if (path.folder && (path.mode & S_ISVTX))
        return {};
    if (path.mode & S_IWOTH)
        return {OtherWriter::kEverybody, 0};
    // With a mask the group bits of the mode are the mask; the owning
    // group's own right is its entry in the list.
    const auto mask = std::find_if(path.acl.begin(), path.acl.end(), [](const AclEntry& e) { return e.tag == AclEntry::kMask; });
    const bool extended = mask != path.acl.end();
    const bool maskWrites = !extended || mask->write;
    bool groupWrites = (path.mode & S_IWGRP) != 0;
    if (extended) {
        groupWrites = false;
        for (const AclEntry& e : path.acl)
            if (e.tag == AclEntry::kGroupOwner)
                groupWrites = e.write && maskWrites;
    }
    if (groupWrites && !ownGroup(path.group))
        return {OtherWriter::kGroup, long(path.group)};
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
            e.id = tag == ACL_USER ? unsigned(*static_cast<uid_t*>(qualifier)) : unsigned(*static_cast<gid_t*>(qualifier));
            ::acl_free(qualifier);
        } else if (tag == ACL_GROUP_OBJ) {
            e.tag = AclEntry::kGroupOwner;
        } else if (tag == ACL_MASK) {
            e.tag = AclEntry::kMask;
        } else {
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
    struct stat link {}, st {};
    if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &st) != 0)
        return {};
    PathFacts facts;
    facts.linkOwner = link.st_uid;
    facts.owner = st.st_uid;
    facts.group = st.st_gid;
    facts.mode = st.st_mode;
    facts.folder = S_ISDIR(st.st_mode);
    facts.acl = ReadAcl(path);
    const uid_t self = ::geteuid();
    const std::optional<UserFacts> user = ReadUser(self);
    return DecideOtherWriter(facts, self, [&](gid_t gid) {
        if (!user)
            return false;
        const std::optional<GroupFacts> group = ReadGroup(gid, *user);
        return group && IsOwnGroup(*user, gid, *group);
    }, rootTrusted);
}

std::vector<OpenFolder> OpenFoldersAbove(const std::string& folder)
{
    std::vector<OpenFolder> open;
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    if (error || path.empty())
        return open;
    for (std::filesystem::path above = path.parent_path(); above != path; above = path.parent_path()) {
        path = above;
        // Folders above are often root's (/, /home, /srv): root may change them anyway.
        const OtherWriter writer = OtherWriterOf(path.string(), true);
        if (writer.kind == OtherWriter::kNone)
            break;
        open.push_back({path.string(), writer});
    }
    return open;
}

} // namespace mox::sys
