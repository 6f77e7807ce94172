/*
 * Decides whether a user counts as an administrator by comparing the process's group ids with
 * those of a few well-known groups. The lookups are separate from the decision, which works on
 * plain values passed to it.
 */
#include "platform/system/Administrator.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace mox::sys {

std::vector<gid_t> processGroups()
{
    std::vector<gid_t> groups;
    // The count can grow between the two calls; ask again until it fits.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int n = ::getgroups(0, nullptr);
        if (n < 0)
            break;
        // The spare slot keeps the size above zero, since a size of 0 would only ask for the count
        // again.
        groups.resize(static_cast<std::size_t>(n) + 1);
        const int got = ::getgroups(n + 1, groups.data());
        if (got >= 0) {
            groups.resize(static_cast<std::size_t>(got));
            break;
        }
        // Drops the zero-filled slots, which would otherwise read as group id 0.
        groups.clear();
        if (errno != EINVAL)
            break;
    }
    // POSIX leaves open whether getgroups includes the effective group; a duplicate does not
    // affect the membership test.
    groups.push_back(::getegid());
    return groups;
}

std::vector<gid_t> administratorGroups()
{
    std::vector<gid_t> ids;
    for (const char* name : {"sudo", "wheel", "admin"}) {
        std::vector<char> buffer(1024);
        group entry{};
        group* found = nullptr;
        int rc = 0;
        while ((rc = ::getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
               && buffer.size() < (1u << 24))
            buffer.resize(buffer.size() * 2);
        // A group that does not exist gives rc 0 with found null.
        if (rc == 0 && found != nullptr)
            ids.push_back(found->gr_gid);
    }
    return ids;
}

bool isAdministrator(uid_t effectiveUser, const std::vector<gid_t>& groups, const std::vector<gid_t>& adminGroups)
{
    if (effectiveUser == 0)
        return true;
    return std::any_of(groups.begin(), groups.end(), [&](gid_t g) {
        return std::find(adminGroups.begin(), adminGroups.end(), g) != adminGroups.end();
    });
}

bool isAdministrator() { return isAdministrator(::geteuid(), processGroups(), administratorGroups()); }

} // namespace mox::sys
