#pragma once
// One input through the whole conversion: the first byte chooses one of a
// few profiles (contours of every kind of entity, contours with ByOrder,
// Single, relative coordinates and a search depth, every expert at once,
// polygon groups), the rest is a drawing file. The real modules, created by
// ProgID from a temporary registry, read and convert it into an MPR file in
// a temporary folder. Aborts when a contour item is left out of the contour
// section while the run reports no warning, when an item left out has no
// message of its own, or when the contour section holds a contour without
// elements or a coordinate that is no number.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mox::fuzz {

class ConversionFuzz {
public:
    ConversionFuzz();
    ~ConversionFuzz();
    // False when the servers cannot be set up (said on stderr).
    bool Ready() const;
    void Run(const std::uint8_t* data, std::size_t size);
    static constexpr int kProfiles = 4;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace mox::fuzz
