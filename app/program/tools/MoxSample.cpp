// mox-sample: what the main job and a fresh build need beside the modules.
//   mox-sample install-path <program>             HKEY_LOCAL_MACHINE "Software\Dorvan\Mox\InstallPath" =
//                                                 the main program file's absolute path
//   mox-sample profile <file.ini>                 writes the sample conversion profile
//   mox-sample context <name> <dir> <profile>     a context whose DXF, MPR and macro-element
//                                                 directories lie under dir, with the profile
// The registry is the one QUORIN_REGISTRY names. Exit status 0 on success.

#include "app/program/tools/SampleProfile.h"
#include "platform/registry/Registry.h"
#include "platform/system/ReplaceFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int usage()
{
    std::fputs("usage: mox-sample install-path <program> | profile <file.ini> | context <name> <dir> <profile>\n",
               stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    using namespace mox::reg;
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "install-path" && argc == 3) {
        // The installation checker reads the program file's version from
        // this path: a folder would name no program.
        const fs::path program = fs::absolute(argv[2]).lexically_normal();
        std::error_code ec;
        if (!fs::is_regular_file(program, ec)) {
            std::fprintf(stderr, "mox-sample: %s is no program file\n", program.c_str());
            return 2;
        }
        return regSetString(HKEY_LOCAL_MACHINE, "Software\\Dorvan\\Mox\\InstallPath", "", program.string()) ? 0 : 2;
    }
    if (command == "profile" && argc == 3) {
        const auto bytes = mox::sample::sampleProfile();
        const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!mox::sys::replaceFile(argv[2], data)) {
            std::fprintf(stderr, "mox-sample: cannot write %s\n", argv[2]);
            return 2;
        }
        return 0;
    }
    if (command == "context" && argc == 5) {
        const fs::path dir = fs::absolute(argv[3]).lexically_normal();
        const std::string key = std::string("Software\\Dorvan\\Mox\\Context\\") + argv[2];
        std::error_code ec;
        bool ok = true;
        for (const char* sub : {"dxf", "mpr", "mel"})
            fs::create_directories(dir / sub, ec);
        ok = regSetString(HKEY_CURRENT_USER, key, "Dxf", (dir / "dxf").string()) && ok;
        ok = regSetString(HKEY_CURRENT_USER, key, "Mpr", (dir / "mpr").string()) && ok;
        ok = regSetString(HKEY_CURRENT_USER, key, "Mel", (dir / "mel").string()) && ok;
        ok = regSetString(HKEY_CURRENT_USER, key, "Ini", fs::absolute(argv[4]).lexically_normal().string()) && ok;
        ok = regSetString(HKEY_CURRENT_USER, key, "CSD", "0") && ok;
        ok = regSetString(HKEY_CURRENT_USER, key, "", "") && ok; // nothing asked on reload
        return ok ? 0 : 2;
    }
    return usage();
}
