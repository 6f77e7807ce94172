// Every component module as the main program uses it: created by ProgID,
// language support activated and the object released, then asked whether it
// may be unloaded. A module whose language thread and listener still run must
// answer S_FALSE until its language support is switched off again.

#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/ObjectMap.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace mox;

const std::string kBin = MOX_BIN_DIR;

// The language support's DISPID, the same in every module's INlsSupport.
constexpr com::DispId kActivate = 1;

struct ModuleCase {
    const char* file;
    const char* progId; // a class of the module
    bool languageSupport; // progId names its NlsSupport class
};

const ModuleCase kModules[] = {
    {"Arbor60.so", "ARBOR60.Arbor60PropPage", false},
    {"Ledra60.so", "Ledra60.MsgLog", false},
    {"Figura60.so", "Figura60.NlsSupport", true},
    {"MoxIf60.so", "MoxIF60.NlsSupport", true},
};

com::HRESULT canUnloadNow(const std::string& file)
{
    const std::string path = std::filesystem::canonical(kBin + "/" + file).string();
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return com::E_UNEXPECTED; // not loaded at all
    auto fn = reinterpret_cast<com::DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
    const com::HRESULT r = fn ? fn() : com::E_FAIL;
    dlclose(h);
    return r;
}

void activate(const char* progId, long on)
{
    com::ComPtr<com::IDispatch> nls;
    ASSERT_EQ(com::createInstance(progId, nls), com::S_OK) << progId << ": " << com::lastErrorText();
    EXPECT_EQ(com::invoke(nls, kActivate, on), com::S_OK) << progId;
}

TEST(EveryModule, StaysLoadedExactlyWhileItsLanguageSupportIsActive)
{
    mox::testing::ScopedRegistry registry;
    for (const ModuleCase& m : kModules)
        ASSERT_EQ(mox::testing::runProgram({kBin + "/regsvr", kBin + "/" + m.file}), 0) << m.file;

    for (const ModuleCase& m : kModules) {
        if (m.languageSupport) {
            activate(m.progId, 1);
        } else {
            com::ComPtr<com::IDispatch> object;
            ASSERT_EQ(com::createInstance(m.progId, object), com::S_OK) << m.progId << ": " << com::lastErrorText();
        }
    }
    for (const ModuleCase& m : kModules)
        EXPECT_EQ(canUnloadNow(m.file), m.languageSupport ? com::S_FALSE : com::S_OK) << m.file;

    for (const ModuleCase& m : kModules)
        if (m.languageSupport)
            activate(m.progId, 0);
    for (const ModuleCase& m : kModules)
        EXPECT_EQ(canUnloadNow(m.file), com::S_OK) << m.file;
    com::freeUnusedLibraries();
}

} // namespace
