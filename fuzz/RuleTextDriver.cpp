// Runs a fixed, reproducible set of pseudo-random and mutated texts through
// the result-text parser (argument "result") or the formula evaluator
// (argument "formula"), so that CI exercises them on every build.

#include "fuzz/InputMutator.h"
#include "fuzz/RuleTextFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using mox::fuzz::Rng;

// Pieces that the grammars are made of, so that mutations reach deep states.
const char* const kPieces[] = {
    ",",    "=",      "+",    ".",  "'",    "\"",     "(",     ")",   "#",      ":",           " ",   "Opt:", "Grp",
    "Xlv",  "Layer.", "Eed1", "P.", "Ctr.", "Macro=", "Prio=", "IF ", " THEN ", " ELSE ",      "AND", "OR",   "SIN(",
    "MOD(", "^",      "<=",   "><", "|",    "1:",     "4:",    "5:",  "\n",     "99999999999", "0.5", "ä",    "\xFF"};

// Applies one to four steps, each to the text the step before it left, which may be empty. Steps
// that need an existing character skip an empty text; cuts and insertions draw from size() + 1, so
// the very end is a possible place too.
std::string mutate(std::string t, Rng& rng)
{
    const int steps = 1 + static_cast<int>(rng.below(4));
    for (int i = 0; i < steps; ++i) {
        switch (rng.below(5)) {
        case 0:
            if (!t.empty())
                t[rng.below(t.size())] = static_cast<char>(rng.next());
            break;
        case 1:
            t.resize(rng.below(t.size() + 1));
            break;
        case 2:
            // erase stops at the end of the text: position 4 of 5 characters with a count of 3
            // removes one.
            if (!t.empty())
                t.erase(rng.below(t.size()), 1 + rng.below(3));
            break;
        case 3: {
            const std::size_t n = sizeof kPieces / sizeof kPieces[0];
            const std::size_t k = rng.below(n + 1); // n: a NUL, where texts end
            // The NUL needs the count constructor; made from a C string, the piece would be empty.
            const std::string piece = k == n ? std::string(1, '\0') : std::string(kPieces[k]);
            t.insert(rng.below(t.size() + 1), piece);
            break;
        }
        default:
            if (t.size() > 2) {
                const std::size_t from = rng.below(t.size() - 1);
                // Up to 12 characters, fewer where substr meets the end of the text.
                const std::string run = t.substr(from, 1 + rng.below(12));
                t.insert(rng.below(t.size() + 1), run);
            }
            break;
        }
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    // Any other first argument, or none, selects the result-text parser.
    const bool formula = argc > 1 && std::strcmp(argv[1], "formula") == 0;
    // An argument that is no number gives 0, which leaves the cuts and the three long texts to
    // run.
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5000;
    auto run = [&](const std::string& s) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
        formula ? mox::fuzz::RunFormulaInput(p, s.size()) : mox::fuzz::RunResultTextInput(p, s.size());
    };
    const std::vector<std::string> starts =
        formula ? mox::fuzz::FormulaStartInputs() : mox::fuzz::ResultTextStartInputs();
    // The seed must not be 0: the generator's shifts and xors would then yield 0 for ever.
    Rng rng{formula ? 0x2545F4914F6CDD1Dull : 0x9E3779B97F4A7C15ull};
    long runs = 0;
    // Each start runs at every length from empty to whole, so "1/0" gives four inputs: "", "1",
    // "1/" and "1/0".
    for (const std::string& start : starts)
        for (std::size_t n = 0; n <= start.size(); ++n, ++runs)
            run(start.substr(0, n));
    // Deep nesting and long texts, once each.
    run(std::string(5000, '(') + "1" + std::string(5000, ')'));
    run(std::string(5000, '-') + "1");
    run("P.X=" + std::string(5000, '1'));
    runs += 3;
    // Every seventh input is up to 63 random bytes, the others are mutated starts, and of those
    // every i divisible by 3 is mutated twice. Of i = 0 to 20, three are random (0, 7, 14), six
    // mutated twice (3, 6, 9, 12, 15, 18) and twelve once.
    for (long i = 0; i < count; ++i, ++runs) {
        std::string input;
        if (i % 7 == 0) {
            input.resize(rng.below(64));
            for (char& c : input)
                c = static_cast<char>(rng.next());
        } else {
            input = mutate(starts[rng.below(starts.size())], rng);
            if (i % 3 == 0)
                input = mutate(input, rng);
        }
        run(input);
    }
    std::printf("%s: %ld inputs\n", formula ? "formula evaluator" : "result-text parser", runs);
    return 0;
}
