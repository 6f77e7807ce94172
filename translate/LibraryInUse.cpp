/*
 * Tests a path against the program file, the shared objects mapped into the process and, for each
 * of these, the .res path formed with the current language code. Both sides are resolved through
 * realpath first, so links and relative spellings compare equal.
 */
#include "translate/LibraryInUse.h"

#include "base/Nls.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace mox::translate {

namespace {

std::string realPath(const std::string& path)
{
    // realpath fails for a file that does not exist; the path then stays as given and is compared
    // as plain text.
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

int collect(dl_phdr_info* info, size_t, void* data)
{
    auto* paths = static_cast<std::vector<std::string>*>(data);
    if (info->dlpi_name && *info->dlpi_name)
        paths->push_back(realPath(info->dlpi_name));
    return 0;
}

std::vector<std::string> loadedModules()
{
    std::vector<std::string> paths;
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        paths.emplace_back(buf, std::size_t(n));
    dl_iterate_phdr(&collect, &paths);
    return paths;
}

} // namespace

bool IsLoadedInProcess(const std::string& path)
{
    const std::string wanted = realPath(path);
    const std::string code = Quorin::vCNls::readRegistryLanguage();
    for (const std::string& module : loadedModules()) {
        if (module == wanted)
            return true;
        if (!Quorin::vCNls::isLanguageCode(code))
            continue;
        std::filesystem::path library(module);
        // With language code XX, /a/b.so becomes /a/b and then /a/bXX.res.
        library.replace_extension();
        if (realPath(library.string() + code + ".res") == wanted)
            return true;
    }
    return false;
}

} // namespace mox::translate
