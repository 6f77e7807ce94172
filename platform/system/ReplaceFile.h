#pragma once
// Files that are stored as a whole (registry hives, resource libraries,
// profiles) are replaced as a whole: readers see the former file or the new
// one, never a part, and a full disk or a crash leaves the former file as it was.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace mox::sys {

struct ReplaceFileError {
    enum Stage { createTemporary, write, rename };
    Stage stage = write;
    int code = 0; // errno
};

// Writes data into a temporary file beside path, puts it on disk and renames it
// over path. A symbolic link at path stays a link: its target is replaced. The
// new file keeps the permissions of the one it replaces, plus addMode; a new
// file gets 0666 less the umask. False (and the temporary file removed) when
// any step fails.
bool replaceFile(const std::string& path, std::string_view data, ReplaceFileError* error = nullptr, mode_t addMode = 0);

} // namespace mox::sys
