#pragma once
// Points the registry (QUORIN_REGISTRY) at an empty temporary directory for
// the lifetime of the object and restores the previous setting afterwards, so
// a test never touches the user's registry nor that of a test running beside it.

#include "platform/testing/ScopedTempDir.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace mox::testing {

class ScopedRegistry {
public:
    ScopedRegistry() : dir_("mox-registry")
    {
        if (const char* old = std::getenv("QUORIN_REGISTRY"))
            previous_ = old;
        setenv("QUORIN_REGISTRY", dir_.str().c_str(), 1);
    }
    ~ScopedRegistry()
    {
        if (previous_)
            setenv("QUORIN_REGISTRY", previous_->c_str(), 1);
        else
            unsetenv("QUORIN_REGISTRY");
    }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    // The registry directory in force while the object lives.
    const std::filesystem::path& path() const { return dir_.path(); }
    std::string str() const { return dir_.str(); }

private:
    ScopedTempDir dir_;
    std::optional<std::string> previous_;
};

} // namespace mox::testing
