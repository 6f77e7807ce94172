// Runs a fixed, reproducible set of pseudo-random and mutated inputs through
// the profile readers, so that CI exercises them on every build.

#include "fuzz/DriverInputs.h"
#include "fuzz/InputMutator.h"
#include "fuzz/ProfileReaderFuzz.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace mox::fuzz;
    Rng rng{0x9E3779B97F4A7C15ull};
    const auto starts = ProfileStartInputs();
    const long runs = RunStartsThenMutations(starts, InputCount(argc, argv, 5000), rng, 5, RunProfileInput,
                                             [&](Rng& r) { return Mutate(starts[r.below(starts.size())], r); });
    std::printf("profile reader: %ld inputs\n", runs);
    return 0;
}
