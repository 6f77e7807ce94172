#include "cad/NurbsKernelLoader.h"

#include "platform/resources/ElfSection.h"
#include "platform/system/OwnModule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

struct Loaded {
    const MoxNurbsKernelTable* table = nullptr;
    std::string error;
};

// The library beside the file (module or program) that holds this code, by
// the loader's absolute path of that file; empty when the loader cannot tell
// (never a name relative to the working folder).
std::string KernelPath()
{
    const std::string path = mox::sys::OwnModulePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash) + "/" + kMoxNurbsKernelFile;
}

// The error of the check, empty when the kernel was found: a regular file
// (a FIFO or a device would block or never end the read) with the kernel
// mark of this build.
std::string Check(const std::string& path)
{
    if (path.empty())
        return std::string(kMoxNurbsKernelFile) + ": the folder of the running module is unknown";
    // In the loader's words, so that a missing library reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return path + ": cannot open shared object file: " + std::strerror(errno);
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        return path + ": not a regular file";
    std::vector<std::uint8_t> mark;
    const std::string_view expected = kMoxNurbsKernelMark;
    if (!mox::res::readElfSection(path, kMoxNurbsKernelMarkSection, mark)
        || std::string_view(reinterpret_cast<const char*>(mark.data()), mark.size()) != expected)
        return path + ": not the kernel library of this build";
    return {};
}

Loaded Load()
{
    Loaded out;
    const std::string path = KernelPath();
    out.error = Check(path);
    if (!out.error.empty())
        return out;
    // Never unloaded: curves made by it may live until the process ends.
    dlerror();
    errno = 0;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const int code = errno;
        const char* why = dlerror();
        // A library that cannot be mapped for want of address space or
        // memory is no missing kernel: the process is short of memory, and
        // the next asker loads it again.
        if (code == ENOMEM || !why || std::strstr(why, "failed to map segment")
            || std::strstr(why, "annot allocate memory") || std::strstr(why, "out of memory"))
            throw std::bad_alloc();
        // The loader names the library when the file itself is refused, and
        // only the missing one when a library it needs is missing.
        out.error = why;
        if (out.error.rfind(path + ":", 0) != 0)
            out.error = path + ": " + out.error;
        return out;
    }
    using Entry = const MoxNurbsKernelTable* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, kMoxNurbsKernelSymbol));
    const MoxNurbsKernelTable* table = entry ? entry() : nullptr;
    if (!table || table->version != kMoxNurbsKernelVersion) {
        dlclose(library);
        out.error = path + ": not the kernel library of this build";
        return out;
    }
    out.table = table;
    return out;
}

const Loaded& Kernel()
{
    // Every evaluation of a curve comes here, on many threads: nothing shared
    // is written. A load that ran short of memory throws and is tried again.
    static const Loaded loaded = Load();
    return loaded;
}

} // namespace

const MoxNurbsKernelTable* NurbsKernel() { return Kernel().table; }

std::string NurbsKernelError() { return Kernel().error; }
