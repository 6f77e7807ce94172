#pragma once
// A text that has no form in the wanted encoding, or is no valid text in its own.

#include <stdexcept>

namespace mox::text {

class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace mox::text
