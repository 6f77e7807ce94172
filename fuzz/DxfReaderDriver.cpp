// Runs a fixed, reproducible set of inputs through the DXF reader, so that CI
// exercises it on every build: the start drawings, every cut of them, random
// bytes, and mutations of the start drawings that also insert the dictionary's group
// codes and names.
//
//   dxf_reader_fuzz [count] [start dir] [dictionary]

#include "fuzz/DriverInputs.h"
#include "fuzz/DxfReaderFuzz.h"
#include "fuzz/InputMutator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using mox::fuzz::Rng;

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    const auto starts = mox::fuzz::ReadStartFiles({argc > 2 ? argv[2] : MOX_DXF_START});
    const auto tokens = mox::fuzz::ReadDictionary(argc > 3 ? argv[3] : MOX_DXF_DICTIONARY);
    if (starts.empty() || tokens.empty()) {
        std::fprintf(stderr, "DXF reader fuzz: no start drawings or no dictionary\n");
        return 1;
    }
    Rng rng{0x2545F4914F6CDD1Dull};
    long runs = 0;
    for (const auto& start : starts) {
        for (std::size_t n = 0; n <= start.size(); ++n, ++runs)
            mox::fuzz::RunDxfInput(start.data(), n);
    }
    for (long i = 0; i < count; ++i, ++runs) {
        std::vector<std::uint8_t> input;
        if (i % 10 == 0) {
            input = mox::fuzz::RandomBytes(rng);
        } else {
            input = mox::fuzz::PiledMutation(starts, rng, tokens);
        }
        mox::fuzz::RunDxfInput(input.data(), input.size());
    }
    std::printf("DXF reader: %ld inputs\n", runs);
    return 0;
}
