// Entry point for a libFuzzer build (-DMOX_FUZZ=ON with clang): the first
// byte chooses the result-text parser or the formula evaluator.

#include "fuzz/RuleTextFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        mox::fuzz::RunFormulaInput(data + 1, size - 1);
    else
        mox::fuzz::RunResultTextInput(data + 1, size - 1);
    return 0;
}
