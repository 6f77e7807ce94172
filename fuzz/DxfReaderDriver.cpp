// Runs a fixed, reproducible set of inputs through the DXF reader, so that CI
// exercises it on every build: the start drawings, every cut of them, random
// bytes, and mutations of the start drawings that also insert the dictionary's group
// codes and names.
//
//   dxf_reader_fuzz [count] [start dir] [dictionary]

#include "fuzz/DxfReaderFuzz.h"
#include "fuzz/InputMutator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using mox::fuzz::Rng;

std::vector<std::vector<std::uint8_t>> readStartDrawings(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end()); // the same order on every machine
    std::vector<std::vector<std::uint8_t>> drawings;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        drawings.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return drawings;
}

// The quoted values of a libFuzzer dictionary (escapes \\, \" and \xHH).
std::vector<std::string> readDictionary(const std::filesystem::path& file)
{
    std::vector<std::string> tokens;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t open = line.find('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos)
            continue;
        std::string token;
        for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                if (line[i + 1] == 'x' && i + 3 < line.size()) {
                    token += char(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
                    i += 3;
                } else {
                    token += line[++i];
                }
            } else {
                token += line[i];
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    const auto starts = readStartDrawings(argc > 2 ? argv[2] : MOX_DXF_START);
    const auto tokens = readDictionary(argc > 3 ? argv[3] : MOX_DXF_DICTIONARY);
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
            input.resize(rng.below(256));
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(rng.next());
        } else {
            input = starts[rng.below(starts.size())];
            // Mutations pile up now and then, so inputs drift further from the start drawings.
            const int rounds = 1 + int(rng.below(3));
            for (int r = 0; r < rounds; ++r)
                input = mox::fuzz::Mutate(std::move(input), rng, tokens);
        }
        mox::fuzz::RunDxfInput(input.data(), input.size());
    }
    std::printf("DXF reader: %ld inputs\n", runs);
    return 0;
}
