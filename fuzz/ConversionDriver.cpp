// Runs a fixed, reproducible set of inputs through the whole conversion, so
// that CI exercises it on every build: each start drawing with every
// profile, and mutations of the start drawings
// that also insert the DXF dictionary's group codes and names.
//
//   conversion_fuzz [count] [--shard=K/N] [start dir...]
//
// With --shard=K/N the program runs every N-th input from the K-th on (K from
// 0): N programs with K = 0..N-1 together run the same inputs as one without
// it, each generated the same way, so that they can run side by side.

#include "fuzz/ConversionFuzz.h"
#include "fuzz/DriverInputs.h"
#include "fuzz/InputMutator.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using mox::fuzz::Rng;

int main(int argc, char** argv)
{
    const long count = mox::fuzz::InputCount(argc, argv, 2000);
    long shard = 0, shards = 1;
    std::vector<std::filesystem::path> dirs;
    for (int i = 2; i < argc; ++i) {
        if (std::sscanf(argv[i], "--shard=%ld/%ld", &shard, &shards) == 2) {
            if (shards < 1 || shard < 0 || shard >= shards) {
                std::fprintf(stderr, "conversion fuzz: --shard=K/N needs 0 <= K < N\n");
                return 2;
            }
            continue;
        }
        dirs.emplace_back(argv[i]);
    }
    if (dirs.empty())
        dirs = {MOX_CONVERSION_START, MOX_DXF_START};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto starts = mox::fuzz::ReadStartFiles(dirs, ".dxf");
    const auto tokens = mox::fuzz::ReadDictionary(MOX_DXF_DICTIONARY);
    if (starts.empty() || tokens.empty()) {
        std::fprintf(stderr, "conversion fuzz: no start drawings or no dictionary\n");
        return 1;
    }
    mox::fuzz::ConversionFuzz fuzz;
    if (!fuzz.Ready())
        return 1;
    Rng rng{0x9E3779B97F4A7C15ull};
    long runs = 0, index = 0;
    auto run = [&](int profile, const std::vector<std::uint8_t>& drawing) {
        if (index++ % shards != shard)
            return;
        std::vector<std::uint8_t> input(1, std::uint8_t(profile));
        input.insert(input.end(), drawing.begin(), drawing.end());
        fuzz.Run(input.data(), input.size());
        ++runs;
    };
    for (const auto& start : starts)
        for (int p = 0; p < mox::fuzz::ConversionFuzz::kProfiles; ++p)
            run(p, start);
    for (long i = 0; i < count; ++i) {
        const std::vector<std::uint8_t> input = mox::fuzz::PiledMutation(starts, rng, tokens);
        run(int(rng.below(mox::fuzz::ConversionFuzz::kProfiles)), input);
    }
    std::printf("conversion: %ld inputs\n", runs);
    return 0;
}
