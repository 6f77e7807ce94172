// Runs a fixed, reproducible set of cut, random and mutated resources through
// the translation tool's resource walkers, so that CI exercises them on every build.

#include "fuzz/DriverInputs.h"
#include "fuzz/InputMutator.h"
#include "fuzz/ResourceTextsFuzz.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace mox::fuzz;
    Rng rng{0xD1B54A32D192ED03ull};
    const auto starts = ResourceTextsStartInputs(MOX_TEXTS_RES);
    const long runs = RunStartsThenMutations(starts, InputCount(argc, argv, 5000), rng, 5, RunResourceTextsInput,
                                             [&](Rng& r) { return Mutate(starts[r.below(starts.size())], r); });
    std::printf("resource texts: %ld inputs\n", runs);
    return 0;
}
