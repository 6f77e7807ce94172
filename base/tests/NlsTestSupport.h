#pragma once
// Shared pieces of the language support tests: where the test libraries are,
// the registry value, and a listener that records what it hears.

#include "base/Nls.h"
#include "base/NlsThrow.h"

#include "platform/registry/Registry.h"

#include <string>
#include <thread>
#include <vector>

namespace nlstest {

// Directory of the compiled test libraries (NlsTestDEU.res, ...).
inline std::string libraryDir() { return MOX_NLS_LIBRARY_DIR; }
inline std::string basePath(const std::string& name) { return libraryDir() + "/" + name; }

inline void setRegistryLanguage(const std::string& code)
{
    mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", code);
}

struct RecordingListener : Quorin::vCNlsListener {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void updateLanguageChanged(Quorin::vCNls*) override
    {
        events.push_back("changed");
        threads.push_back(std::this_thread::get_id());
    }
    void indicateResourceCouldNotBeLoaded(Quorin::vCNls*, const CQString& previous, const CQString& requested,
                                          const CQString& path) override
    {
        events.push_back("missing " + previous + " " + requested + " " + path);
    }
    void indicateInvalidVersion(Quorin::vCNls*, const CQString& program, const CQString& library,
                                const CQString& path) override
    {
        events.push_back("version " + program + " " + library + " " + path);
    }
};

} // namespace nlstest
