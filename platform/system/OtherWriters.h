#pragma once
// Whether a user other than the one running this process may change a file,
// or what a folder holds (and so put a file of theirs at a name in it): by
// owning it, by the permission bits for everybody or for a group that is not
// the user's alone, or by a named entry of its access-control list. The
// decision takes its facts as plain values, so that it is tested without
// other users on the machine; OtherWriterOf reads them from the system.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace mox::sys {

struct OtherWriter {
    enum Kind { kNone, kOwner, kEverybody, kGroup, kUser };
    Kind kind = kNone;
    long id = 0; // the owner's, the group's or the user's number
};

// An entry of a path's access-control list.
struct AclEntry {
    enum Tag { kUser, kGroup, kGroupOwner, kMask };
    Tag tag = kUser;
    unsigned id = 0; // the user's or the group's number (kUser, kGroup)
    bool write = false;
};

// What the check knows of a file or folder.
struct PathFacts {
    uid_t linkOwner = 0; // of the name itself (a link's own owner)
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    bool folder = false;
    // Its access-control list; without a mask entry the permission bits tell all.
    std::vector<AclEntry> acl;
};

// The user running the process, and a group as the user database knows it.
struct UserFacts {
    uid_t id = 0;
    std::string name;
    gid_t primary = 0;
};
struct GroupFacts {
    std::string name;
    std::vector<std::string> members; // its listed (supplementary) members
    std::vector<uid_t> primaryOf; // the users whose primary group it is
};

// The user's own group of the usual scheme: the user's primary group, named
// as the user, with no listed members and the primary group of nobody else.
bool IsOwnGroup(const UserFacts& user, gid_t gid, const GroupFacts& group);

// Who else may write: a name owned by another user (root: only as the
// owner of a link, or anywhere where rootTrusted, as for installed files); then, unless a folder has the sticky bit (a user
// then replaces only files of their own), everybody, the owning group or a
// group of the list that is not the user's own (ownGroup), or a user of the
// list. Entries of the list count as far as its mask lets them.
OtherWriter DecideOtherWriter(const PathFacts& path, uid_t self, const std::function<bool(gid_t)>& ownGroup,
                              bool rootTrusted = false);

// The same for a path of the system, with the user running the process; kNone
// when the path cannot be read.
OtherWriter OtherWriterOf(const std::string& path, bool rootTrusted = false);

// A place on the way to a path that another user may change, with that
// user: a folder (its entries, and so everything below them, may be
// replaced) or a link of theirs (they may take it away and put another in
// its place).
struct OpenFolder {
    std::string path;
    OtherWriter writer;
    bool link = false;
};

// The places on the way to a path, in the order the way takes them: every
// folder that holds a component of the path, up to the root, and every link
// among the components that another user (not root) owns. The components are
// taken as written, not resolved first: a link is told by its own owner, and
// the way goes on through what it points to (a relative target from the
// link's folder). A folder that only its owner (this user or root) may change
// tells nothing and ends nothing; nor does one with the sticky bit that is
// this user's or root's (an entry of ours stays ours), such as /tmp. The
// path's own last component is left to the caller, which checks it as what
// it is (its folder is told); the way ends at a component that is not there
// or cannot be read, and after 40 links. Each folder is told once.
std::vector<OpenFolder> OpenFoldersOnPath(const std::string& path);

} // namespace mox::sys
