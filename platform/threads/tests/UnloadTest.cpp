// A program that does not link the pool's library gets it with the first
// module that does. Unloading that module must leave the library in place:
// the pool's threads, idle or not, run the library's code until the process
// ends, and a library unloaded from under them would end the process the
// moment such a thread wakes.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(WorkerPoolLibrary, StaysLoadedWhenTheModuleThatBroughtItIsUnloaded)
{
    ASSERT_EQ(dlopen("libMoxThreads.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the test program links the library";
    void* module = dlopen(MOX_TEST_BIN_DIR "/PoolProbe.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << dlerror();
    auto runOnPool = reinterpret_cast<int (*)()>(dlsym(module, "probeRunOnPool"));
    ASSERT_TRUE(runOnPool);
    EXPECT_EQ(runOnPool(), 1); // a pool thread now waits for work in the library's code
    EXPECT_EQ(dlclose(module), 0);
    EXPECT_EQ(dlopen(MOX_TEST_BIN_DIR "/PoolProbe.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module was unloaded";
    void* library = dlopen("libMoxThreads.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr) << "the pool's library was unloaded under its threads";
    if (library)
        dlclose(library);
}

} // namespace
