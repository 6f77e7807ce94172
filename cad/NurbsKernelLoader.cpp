#include "cad/NurbsKernelLoader.h"

#include "platform/system/OwnModule.h"

#include <dlfcn.h>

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

Loaded Load()
{
    Loaded out;
    const std::string path = OwnFolder() + "/" + kMoxNurbsKernelFile;
    // Never unloaded: curves made by it may live until the process ends.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        out.error = why ? why : path;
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
    static const Loaded loaded = Load();
    return loaded;
}

} // namespace

const MoxNurbsKernelTable* NurbsKernel() { return Kernel().table; }

std::string NurbsKernelError() { return Kernel().error; }
