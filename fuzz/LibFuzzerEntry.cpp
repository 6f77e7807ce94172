// Entry point for a libFuzzer build (-DMOX_FUZZ=ON with clang).

#include "fuzz/ProfileReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mox::fuzz::RunProfileInput(data, size);
    return 0;
}
