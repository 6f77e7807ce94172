// regsvr: registers a module's classes (DllRegisterServer) or removes them
// (-u, DllUnregisterServer) in the registry that QUORIN_REGISTRY names.
//
// Exit codes: 0 done, 1 usage, 2 the module cannot be loaded, 3 it lacks the
// export, 4 the export reported a failure. With --if-server a module that
// lacks the export is passed over with exit code 0 (the build registers every
// module this way, tools' libraries included).

#include "platform/automation/HResult.h"
#include "platform/automation/ObjectMap.h"
#include "platform/registry/Registry.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mox::com;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: regsvr [-u] [--if-server] <module>\n"
                 "  registers the classes of <module> in the registry (or removes them with -u)\n"
                 "  --if-server: a module without the export is no error\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool ifServer = false;
    const char* module = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "--if-server") == 0)
            ifServer = true;
        else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return usage(), 0;
        else if (!module)
            module = argv[i];
        else
            return usage();
    }
    if (!module)
        return usage();

    // dlopen searches the library path for a bare name; a module is named by its file.
    char resolved[PATH_MAX];
    if (!realpath(module, resolved)) {
        std::fprintf(stderr, "regsvr: cannot find module %s: %s\n", module, std::strerror(errno));
        return 2;
    }
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        std::fprintf(stderr, "regsvr: cannot load module %s: %s\n", resolved, e ? e : "unknown error");
        return 2;
    }
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, exportName));
    if (!fn) {
        dlclose(handle);
        if (ifServer) {
            std::printf("regsvr: %s is no component server (no %s), passed over\n", resolved, exportName);
            return 0;
        }
        std::fprintf(stderr, "regsvr: module %s has no export %s\n", resolved, exportName);
        return 3;
    }
    HRESULT h = fn();
    dlclose(handle);
    if (failed(h)) {
        std::fprintf(stderr, "regsvr: %s of %s failed: %s\n", exportName, resolved, hresultText(h).c_str());
        return 4;
    }
    std::printf("regsvr: %s %s %s %s\n", unregister ? "unregistered" : "registered", resolved,
                unregister ? "from" : "in", mox::reg::registryDirectory().c_str());
    return 0;
}
