#pragma once
// Runs a check as an unprivileged user. Root reads and writes every file
// whatever its mode bits say, so a test of "access denied" run by root (as CI
// runs) would check nothing; the check therefore runs in a forked child that
// drops to the user "nobody" first when it is root (anyone else keeps their
// own rights). The child sees the test's state as it was at the fork and
// answers through its exit status: the check's result (0 for success, at
// most 120), 125 when it could not drop its rights, -1 from here when there
// was no child or it did not exit.
//
//   EXPECT_EQ(mox::testing::runUnprivileged([&] { return open(path, O_WRONLY) < 0 ? 0 : 1; }), 0);

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace mox::testing {

inline int runUnprivileged(const std::function<int()>& check)
{
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* nobody = getpwnam("nobody")) {
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0
                || geteuid() == 0))
            _exit(125);
        const int result = check();
        _exit(result < 0 || result > 120 ? 120 : result);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace mox::testing
