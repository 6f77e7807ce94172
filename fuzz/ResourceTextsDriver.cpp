// Runs a fixed, reproducible set of cut, random and mutated resources through
// the translation tool's resource walkers, so that CI exercises them on every build.

#include "fuzz/InputMutator.h"
#include "fuzz/ResourceTextsFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using mox::fuzz::Rng;

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    Rng rng{0xD1B54A32D192ED03ull};
    const auto startInputs = mox::fuzz::ResourceTextsStartInputs(MOX_TEXTS_RES);
    long runs = 0;
    for (const auto& start : startInputs)
        for (std::size_t n = 0; n <= start.size(); ++n, ++runs)
            mox::fuzz::RunResourceTextsInput(start.data(), n);
    for (long i = 0; i < count; ++i, ++runs) {
        std::vector<std::uint8_t> input;
        if (i % 5 == 0) {
            input = mox::fuzz::RandomBytes(rng);
        } else {
            input = mox::fuzz::Mutate(startInputs[rng.below(startInputs.size())], rng);
        }
        mox::fuzz::RunResourceTextsInput(input.data(), input.size());
    }
    std::printf("resource texts: %ld inputs\n", runs);
    return 0;
}
