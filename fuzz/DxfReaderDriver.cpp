// Runs a fixed, reproducible set of inputs through the DXF reader, so that CI
// exercises it on every build: the start drawings, every cut of them, random
// bytes, and mutations of the start drawings that also insert the dictionary's group
// codes and names.
//
//   dxf_reader_fuzz [count] [start dir] [dictionary]

#include "fuzz/DriverInputs.h"
#include "fuzz/DxfReaderFuzz.h"
#include "fuzz/InputMutator.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace mox::fuzz;
    const auto starts = ReadStartFiles({argc > 2 ? argv[2] : MOX_DXF_START});
    const auto tokens = ReadDictionary(argc > 3 ? argv[3] : MOX_DXF_DICTIONARY);
    if (starts.empty() || tokens.empty()) {
        std::fprintf(stderr, "DXF reader fuzz: no start drawings or no dictionary\n");
        return 1;
    }
    Rng rng{0x2545F4914F6CDD1Dull};
    const long runs = RunStartsThenMutations(starts, InputCount(argc, argv, 5000), rng, 10, RunDxfInput,
                                             [&](Rng& r) { return PiledMutation(starts, r, tokens); });
    std::printf("DXF reader: %ld inputs\n", runs);
    return 0;
}
