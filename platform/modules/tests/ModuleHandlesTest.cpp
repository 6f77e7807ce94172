#include "platform/modules/ModuleHandles.h"

#include "platform/system/OwnModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace mox::modules {
namespace {

TEST(ModuleHandles, TheProgramAndAModuleAreFoundByTheirHandles)
{
    const std::string program = std::filesystem::canonical(sys::OwnModulePath()).string();
    EXPECT_EQ(ownModuleHandle(), moduleHandleOfPath(program));
    EXPECT_EQ(modulePathOfHandle(ownModuleHandle()), program);

    const std::string module = std::filesystem::canonical(MOX_TEST_BIN_DIR "/AutoTest.so").string();
    void* h = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    const std::int32_t handle = moduleHandleOfPath(module);
    EXPECT_NE(handle, 0);
    EXPECT_NE(handle, ownModuleHandle());
    EXPECT_EQ(modulePathOfHandle(handle), module);
    dlclose(h);
}

// A language library is read into memory, not loaded: its number is found
// among the files <module without extension><language>.res beside a loaded
// module, and only while that module is loaded.
TEST(ModuleHandles, ALanguageLibraryBesideALoadedModuleIsFoundByItsHandle)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("module-handles-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string folder = std::filesystem::canonical(dir).string();
    std::filesystem::copy_file(MOX_TEST_BIN_DIR "/AutoTest.so", folder + "/Probe.so",
                               std::filesystem::copy_options::overwrite_existing);
    for (const char* name : {"ProbeDEU.res", "ProbeENG.res", "OtherDEU.res", "Probe.res"})
        std::ofstream(folder + "/" + name) << "resources";
    std::filesystem::create_directory(folder + "/ProbeXYZ.res"); // a folder is no library

    void* h = dlopen((folder + "/Probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    EXPECT_EQ(modulePathOfHandle(moduleHandleOfPath(folder + "/ProbeDEU.res")), folder + "/ProbeDEU.res");
    EXPECT_EQ(modulePathOfHandle(moduleHandleOfPath(folder + "/ProbeENG.res")), folder + "/ProbeENG.res");
    EXPECT_EQ(modulePathOfHandle(moduleHandleOfPath(folder + "/Probe.so")), folder + "/Probe.so");
    // Not a library of a loaded module, no language in its name, not a file, not there.
    for (const char* name : {"OtherDEU.res", "Probe.res", "ProbeXYZ.res", "ProbeFRA.res"})
        EXPECT_EQ(modulePathOfHandle(moduleHandleOfPath(folder + "/" + name)), "") << name;
    dlclose(h);
    ASSERT_EQ(dlopen((folder + "/Probe.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(modulePathOfHandle(moduleHandleOfPath(folder + "/ProbeDEU.res")), "");
    std::filesystem::remove_all(dir);
}

TEST(ModuleHandles, NumbersThatNameNoLoadedModuleNameNothing)
{
    // Stale: the module was unloaded since its number was handed out.
    const std::string module = std::filesystem::canonical(MOX_TEST_BIN_DIR "/AutoTest.so").string();
    void* h = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    const std::int32_t stale = moduleHandleOfPath(module);
    dlclose(h);
    ASSERT_EQ(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(modulePathOfHandle(stale), "");

    EXPECT_EQ(modulePathOfHandle(0), "");
    EXPECT_EQ(modulePathOfHandle(moduleHandleOfPath("/no/such/module.so")), "");
    // A file that is not loaded, such as a language library, has a number but no loaded module.
    EXPECT_NE(moduleHandleOfPath("/no/such/module.so"), 0);
}

} // namespace
} // namespace mox::modules
