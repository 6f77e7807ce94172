#pragma once
// A test that depends on a speed mechanism sets it itself, whatever setting
// (MOX_MECHANISMS) its process started with, and puts the flag back after.
// Set only while the test runs nothing on other threads.

#include "platform/threads/Mechanisms.h"

#include <cstddef>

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

} // namespace mox::testing
