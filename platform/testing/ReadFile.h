#pragma once
// The whole of a file that a test wrote or had written, as bytes in a string.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mox::testing {

// "" when the file cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace mox::testing
