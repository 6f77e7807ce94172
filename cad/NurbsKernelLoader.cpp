#include "cad/NurbsKernelLoader.h"

#include "platform/resources/ElfSection.h"
#include "platform/system/OwnModule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

struct Loaded {
    const MoxNurbsKernelTable* table = nullptr;
    std::string error;
};

// The folder of the file (module or program) that holds this code.
std::string OwnFolder()
{
    const std::string path = mox::sys::OwnModulePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string KernelPath() { return OwnFolder() + "/" + kMoxNurbsKernelFile; }

Loaded Load()
{
    Loaded out;
    const std::string path = KernelPath();
    // Never unloaded: curves made by it may live until the process ends.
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
        out.error = why;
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

// The error of the check, empty when the kernel was found.
std::string Check()
{
    const std::string path = KernelPath();
    // In the loader's words, so that a missing library reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return path + ": cannot open shared object file: " + std::strerror(errno);
    ::close(fd);
    std::vector<std::uint8_t> mark;
    const std::string_view expected = kMoxNurbsKernelMark;
    if (!mox::res::readElfSection(path, kMoxNurbsKernelMarkSection, mark)
        || std::string_view(reinterpret_cast<const char*>(mark.data()), mark.size()) != expected)
        return path + ": not the kernel library of this build";
    return {};
}

const std::string& Found()
{
    static const std::string error = Check();
    return error;
}

} // namespace

const MoxNurbsKernelTable* NurbsKernel() { return Kernel().table; }

bool NurbsKernelFound() { return Found().empty(); }

std::string NurbsKernelError() { return Found().empty() ? Kernel().error : Found(); }
