#include "platform/modules/ModuleHandles.h"

#include "platform/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace mox::modules {
namespace {

TEST(ModuleHandles, TheProgramAndAModuleAreFoundByTheirHandles)
{
    const std::string program = std::filesystem::canonical(res::ownModulePath()).string();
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
