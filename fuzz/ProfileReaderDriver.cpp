// Runs a fixed, reproducible set of pseudo-random and mutated inputs through
// the profile readers, so that CI exercises them on every build.

#include "fuzz/InputMutator.h"
#include "fuzz/ProfileReaderFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using mox::fuzz::Rng;

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    Rng rng{0x9E3779B97F4A7C15ull};
    const auto startInputs = mox::fuzz::ProfileStartInputs();
    long runs = 0;
    for (const auto& start : startInputs) {
        mox::fuzz::RunProfileInput(start.data(), start.size());
        for (std::size_t n = 0; n <= start.size(); ++n, ++runs)
            mox::fuzz::RunProfileInput(start.data(), n);
    }
    for (long i = 0; i < count; ++i, ++runs) {
        std::vector<std::uint8_t> input;
        if (i % 5 == 0) {
            input = mox::fuzz::RandomBytes(rng);
        } else {
            input = mox::fuzz::Mutate(startInputs[rng.below(startInputs.size())], rng);
        }
        mox::fuzz::RunProfileInput(input.data(), input.size());
    }
    std::printf("profile reader: %ld inputs\n", runs);
    return 0;
}
