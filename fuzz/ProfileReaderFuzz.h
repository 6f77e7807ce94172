#pragma once
// One input through every reader of stored profile data: the profile archive,
// the three clipboard blocks and the MPR header option string. Aborts when a
// read profile cannot be stored and read back the same.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mox::fuzz {

void RunProfileInput(const std::uint8_t* data, std::size_t size);

// Valid profiles the mutations start from.
std::vector<std::vector<std::uint8_t>> ProfileStartInputs();

} // namespace mox::fuzz
