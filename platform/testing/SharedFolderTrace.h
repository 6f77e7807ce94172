#pragma once
// What a process of one user left in the shared folders that a program
// without a home folder could fall back to (/tmp with its .config, /var/tmp,
// /dev/shm): every file and folder there that belongs to that user, with its
// change time. Taken before and after a run of a user id of the test's own,
// it shows whether the run made or changed anything there, whatever other
// users keep in those folders (a planted /tmp/.config/quorin included).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace mox::testing {

inline std::map<std::string, std::int64_t> sharedFolderTrace(uid_t uid)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::int64_t> trace;
    auto note = [&](const fs::path& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && st.st_uid == uid)
            trace[path.string()] = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    };
    std::error_code ec;
    for (const char* folder : {"/tmp", "/var/tmp", "/dev/shm"})
        for (const auto& entry : fs::directory_iterator(folder, ec))
            note(entry.path());
    // Below the folders where a fallback would keep its settings, at any depth.
    for (const char* folder : {"/tmp/.config", "/tmp/.local", "/tmp/.cache"}) {
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec))
            note(it->path());
        ec.clear();
    }
    return trace;
}

} // namespace mox::testing
