#pragma once
// Curve libraries that are there but that the loader refuses, made by a test
// from the build's own MoxNurbs.so: its checks (a regular file with the
// kernel mark) pass, and only loading it tells.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mox::testing {

// Copies the curve library `from` to `to` with its first needed modelling
// library renamed to one that exists nowhere; the name the loader then looks
// for, empty when the copy names no modelling library.
inline std::string CopyKernelNeedingAMissingLibrary(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find("libTK");
    if (at == std::string::npos)
        return {};
    bytes[at + 3] = 'Q'; // "libQK…": the same length, so nothing else moves
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
    return bytes.c_str() + at;
}

// Copies the curve library `from` to `to` marked as made for another machine.
inline void CopyKernelForAnotherMachine(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::fstream f(to, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(18); // e_machine
    f.put(char(0x28)).put(char(0));
}

// A FIFO in the library's place: a run that opened it would wait for a writer.
inline bool MakeKernelFifo(const std::filesystem::path& to) { return ::mkfifo(to.c_str(), 0600) == 0; }

} // namespace mox::testing
