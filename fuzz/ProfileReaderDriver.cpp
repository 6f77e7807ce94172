// Runs a fixed, reproducible set of pseudo-random and mutated inputs through
// the profile readers, so that CI exercises them on every build.

#include "fuzz/ProfileReaderFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rng {
    std::uint64_t s;
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s);
    }
    std::size_t below(std::size_t n) { return n ? next() % n : 0; }
};

std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> b, Rng& rng)
{
    static const std::uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    const int steps = 1 + static_cast<int>(rng.below(4));
    for (int i = 0; i < steps; ++i) {
        switch (rng.below(6)) {
        case 0:
            if (!b.empty())
                b[rng.below(b.size())] ^= static_cast<std::uint8_t>(1u << rng.below(8));
            break;
        case 1:
            if (!b.empty())
                b[rng.below(b.size())] = interesting[rng.below(sizeof interesting)];
            break;
        case 2:
            b.resize(rng.below(b.size() + 1));
            break;
        case 3:
            b.insert(b.begin() + static_cast<long>(rng.below(b.size() + 1)), static_cast<std::uint8_t>(rng.next()));
            break;
        case 4:
            if (!b.empty())
                b.erase(b.begin() + static_cast<long>(rng.below(b.size())));
            break;
        default: {
            // Repeat a run: copies class records and object tags.
            if (b.size() > 2) {
                const std::size_t from = rng.below(b.size() - 1);
                const std::size_t len = 1 + rng.below(std::min<std::size_t>(16, b.size() - from));
                const std::vector<std::uint8_t> run(b.begin() + static_cast<long>(from),
                                                    b.begin() + static_cast<long>(from + len));
                b.insert(b.begin() + static_cast<long>(rng.below(b.size() + 1)), run.begin(), run.end());
            }
            break;
        }
        }
    }
    return b;
}

} // namespace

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
            input.resize(rng.below(256));
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(rng.next());
        } else {
            input = mutate(startInputs[rng.below(startInputs.size())], rng);
        }
        mox::fuzz::RunProfileInput(input.data(), input.size());
    }
    std::printf("profile reader: %ld inputs\n", runs);
    return 0;
}
