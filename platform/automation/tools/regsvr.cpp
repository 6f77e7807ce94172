// regsvr: registers a module's classes (DllRegisterServer) or removes them
// (-u, DllUnregisterServer) in the registry that QUORIN_REGISTRY names.
//
// Exit codes: 0 done, 1 usage, 2 the module cannot be loaded, 3 it lacks the
// export, 4 the export reported a failure. With --if-server a module that
// lacks the export is passed over with exit code 0 (the build registers every
// module this way, tools' libraries included).

#include "platform/automation/Creation.h"
#include "platform/automation/HResult.h"
#include "platform/registry/Registry.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mox::com;

namespace {

int usage(FILE* to)
{
    std::fprintf(to, "usage: regsvr [-u] [--if-server] <module>\n"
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
            return usage(stdout), 0;
        else if (!module && argv[i][0] != '-')
            module = argv[i];
        else
            return usage(stderr);
    }
    if (!module)
        return usage(stderr);

    // The tool ends right after the registration, so the module stays loaded
    // until then: unloading it would also unload the libraries only it pulled
    // in (Qt and its dependencies), whose initialisers keep allocations for
    // the life of the process that would then be left without an owner.
    char resolved[PATH_MAX];
    if (realpath(module, resolved))
        dlopen(resolved, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    HRESULT h = registerModule(module, unregister);
    if (h == CO_E_ERRORINDLL && ifServer) {
        std::printf("regsvr: %s is no component server, passed over\n", module);
        return 0;
    }
    if (failed(h)) {
        std::fprintf(stderr, "regsvr: %s\n", lastErrorText().c_str());
        return h == CO_E_DLLNOTFOUND ? 2 : h == CO_E_ERRORINDLL ? 3 : 4;
    }
    std::printf("regsvr: %s %s %s %s\n", unregister ? "unregistered" : "registered", module, unregister ? "from" : "in",
                mox::reg::registryDirectory().c_str());
    return 0;
}
