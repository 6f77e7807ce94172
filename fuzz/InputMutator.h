#pragma once
// The reproducible input source of the deterministic fuzz drivers: a small
// xorshift generator and a mutator that flips, overwrites, cuts, inserts,
// deletes and repeats bytes, and (given a dictionary) inserts whole tokens.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace mox::fuzz {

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

// One to four mutations of b. Without tokens the choice of steps is the same
// as it always was, so earlier drivers keep their input sequence.
inline std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> b, Rng& rng,
                                        const std::vector<std::string>& tokens = {})
{
    static const std::uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    const int steps = 1 + static_cast<int>(rng.below(4));
    for (int i = 0; i < steps; ++i) {
        switch (rng.below(tokens.empty() ? 6 : 7)) {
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
        case 5: {
            // Repeat a run: copies records, groups and tags.
            if (b.size() > 2) {
                const std::size_t from = rng.below(b.size() - 1);
                const std::size_t len = 1 + rng.below(std::min<std::size_t>(16, b.size() - from));
                const std::vector<std::uint8_t> run(b.begin() + static_cast<long>(from),
                                                    b.begin() + static_cast<long>(from + len));
                b.insert(b.begin() + static_cast<long>(rng.below(b.size() + 1)), run.begin(), run.end());
            }
            break;
        }
        default: {
            const std::string& t = tokens[rng.below(tokens.size())];
            b.insert(b.begin() + static_cast<long>(rng.below(b.size() + 1)), t.begin(), t.end());
            break;
        }
        }
    }
    return b;
}

// Up to 255 random bytes.
inline std::vector<std::uint8_t> RandomBytes(Rng& rng)
{
    std::vector<std::uint8_t> input(rng.below(256));
    for (auto& byte : input)
        byte = static_cast<std::uint8_t>(rng.next());
    return input;
}

// One of the start inputs mutated one to three times over, so that inputs
// drift further from the start than one mutation takes them.
inline std::vector<std::uint8_t> PiledMutation(const std::vector<std::vector<std::uint8_t>>& starts, Rng& rng,
                                               const std::vector<std::string>& tokens)
{
    std::vector<std::uint8_t> input = starts[rng.below(starts.size())];
    const int rounds = 1 + int(rng.below(3));
    for (int r = 0; r < rounds; ++r)
        input = Mutate(std::move(input), rng, tokens);
    return input;
}

} // namespace mox::fuzz
