#pragma once
// A test that depends on a speed mechanism sets it itself, whatever setting
// (MOX_MECHANISMS) its process started with, and puts the flag back after.
// Set only while the test runs nothing on other threads.

#include "platform/threads/Mechanisms.h"

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

namespace mox::testing {

class ScopedMechanism {
public:
    ScopedMechanism(sys::Mechanism mechanism, bool on) : mechanism_(mechanism), was_(sys::MechanismOn(mechanism))
    {
        sys::detail::mechanismsOn[std::size_t(mechanism)] = on;
    }
    ~ScopedMechanism() { sys::detail::mechanismsOn[std::size_t(mechanism_)] = was_; }
    ScopedMechanism(const ScopedMechanism&) = delete;
    ScopedMechanism& operator=(const ScopedMechanism&) = delete;

private:
    sys::Mechanism mechanism_;
    bool was_;
};

// The setting (MOX_MECHANISMS) of the programs a test starts, null for the
// defaults, whatever the test's own environment holds; put back after.
class ScopedMechanismSetting {
public:
    explicit ScopedMechanismSetting(const char* setting)
    {
        if (const char* was = std::getenv(sys::kMechanismsVariable))
            was_ = was;
        if (setting)
            setenv(sys::kMechanismsVariable, setting, 1);
        else
            unsetenv(sys::kMechanismsVariable);
    }
    ~ScopedMechanismSetting()
    {
        if (was_)
            setenv(sys::kMechanismsVariable, was_->c_str(), 1);
        else
            unsetenv(sys::kMechanismsVariable);
    }
    ScopedMechanismSetting(const ScopedMechanismSetting&) = delete;
    ScopedMechanismSetting& operator=(const ScopedMechanismSetting&) = delete;

private:
    std::optional<std::string> was_;
};

} // namespace mox::testing
