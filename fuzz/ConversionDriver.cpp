// Runs a fixed, reproducible set of inputs through the whole conversion, so
// that CI exercises it on every build: each start drawing with every
// profile, and mutations of the start drawings
// that also insert the DXF dictionary's group codes and names.
//
//   conversion_fuzz [count] [start dir...]

#include "fuzz/ConversionFuzz.h"
#include "fuzz/InputMutator.h"

#include <QApplication>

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

std::vector<std::vector<std::uint8_t>> ReadStartDrawings(const std::vector<std::filesystem::path>& dirs)
{
    std::vector<std::filesystem::path> files;
    for (const auto& dir : dirs) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".dxf")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end()); // the same order on every machine
    std::vector<std::vector<std::uint8_t>> drawings;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        drawings.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return drawings;
}

std::vector<std::string> ReadDictionary(const std::filesystem::path& file)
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
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    std::vector<std::filesystem::path> dirs;
    for (int i = 2; i < argc; ++i)
        dirs.emplace_back(argv[i]);
    if (dirs.empty())
        dirs = {MOX_CONVERSION_START, MOX_DXF_START};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto starts = ReadStartDrawings(dirs);
    const auto tokens = ReadDictionary(MOX_DXF_DICTIONARY);
    if (starts.empty() || tokens.empty()) {
        std::fprintf(stderr, "conversion fuzz: no start drawings or no dictionary\n");
        return 1;
    }
    mox::fuzz::ConversionFuzz fuzz;
    if (!fuzz.Ready())
        return 1;
    Rng rng{0x9E3779B97F4A7C15ull};
    long runs = 0;
    auto run = [&](int profile, const std::vector<std::uint8_t>& drawing) {
        std::vector<std::uint8_t> input(1, std::uint8_t(profile));
        input.insert(input.end(), drawing.begin(), drawing.end());
        fuzz.Run(input.data(), input.size());
        ++runs;
    };
    for (const auto& start : starts)
        for (int p = 0; p < mox::fuzz::ConversionFuzz::kProfiles; ++p)
            run(p, start);
    for (long i = 0; i < count; ++i) {
        std::vector<std::uint8_t> input = starts[rng.below(starts.size())];
        const int rounds = 1 + int(rng.below(3));
        for (int r = 0; r < rounds; ++r)
            input = mox::fuzz::Mutate(std::move(input), rng, tokens);
        run(int(rng.below(mox::fuzz::ConversionFuzz::kProfiles)), input);
    }
    std::printf("conversion: %ld inputs\n", runs);
    return 0;
}
