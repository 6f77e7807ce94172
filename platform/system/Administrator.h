#pragma once
// "Administrator" on this platform: effective user id 0, or membership of one
// of the groups "sudo", "wheel" or "admin". All of the process's groups are
// read, however many the user is in.

#include <sys/types.h>

#include <vector>

namespace mox::sys {

// The process's effective group and all of its supplementary groups.
std::vector<gid_t> processGroups();
// The ids of the administrator groups that exist on this machine.
std::vector<gid_t> administratorGroups();

bool isAdministrator(uid_t effectiveUser, const std::vector<gid_t>& groups, const std::vector<gid_t>& adminGroups);
// The calling process.
bool isAdministrator();

} // namespace mox::sys
