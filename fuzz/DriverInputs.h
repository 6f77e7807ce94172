#pragma once
// What the deterministic fuzz drivers start from: the start drawings of
// folders, in a fixed order, and the tokens of a libFuzzer dictionary; and
// the course the drivers of byte inputs share.

#include "fuzz/InputMutator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mox::fuzz {

// The regular files of the folders (with the given extension, when one is
// given), read whole and sorted by path so every machine sees the same order.
inline std::vector<std::vector<std::uint8_t>> ReadStartFiles(const std::vector<std::filesystem::path>& dirs,
                                                             const std::string& extension = {})
{
    std::vector<std::filesystem::path> files;
    for (const auto& dir : dirs) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// The quoted values of a libFuzzer dictionary (escapes \\, \" and \xHH).
inline std::vector<std::string> ReadDictionary(const std::filesystem::path& file)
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

// The number of generated inputs: the first argument, else the default.
inline long InputCount(int argc, char** argv, long fallback)
{
    return argc > 1 ? std::strtol(argv[1], nullptr, 10) : fallback;
}

// Every start input cut at each length (the whole one last), then `count`
// generated inputs: every randomEvery-th one random bytes, the others what
// mutated(rng) makes. run(data, size) takes each; returns how many ran.
template <class Run, class Mutated>
long RunStartsThenMutations(const std::vector<std::vector<std::uint8_t>>& starts, long count, Rng& rng,
                            long randomEvery, Run run, Mutated mutated)
{
    long runs = 0;
    for (const auto& start : starts)
        for (std::size_t n = 0; n <= start.size(); ++n, ++runs)
            run(start.data(), n);
    for (long i = 0; i < count; ++i, ++runs) {
        const std::vector<std::uint8_t> input = i % randomEvery == 0 ? RandomBytes(rng) : mutated(rng);
        run(input.data(), input.size());
    }
    return runs;
}

} // namespace mox::fuzz
