#pragma once
// A fresh directory under /tmp for one test; it and everything in it is
// removed when the object goes out of scope.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace mox::testing {

class ScopedTempDir {
public:
    explicit ScopedTempDir(const std::string& prefix = "mox-test")
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary directory " + pattern);
        path_ = pattern;
    }
    ~ScopedTempDir()
    {
        std::error_code ec; // a failed clean-up must not end the test run
        std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // A path inside the directory.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace mox::testing
