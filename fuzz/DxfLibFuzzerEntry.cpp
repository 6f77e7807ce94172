// Entry point of the DXF reader's libFuzzer target (-DMOX_FUZZ=ON with clang):
//   dxf_reader_libfuzzer -dict=fuzz/dxf.dict <corpus dir> fuzz/start/dxf

#include "fuzz/DxfReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mox::fuzz::RunDxfInput(data, size);
    return 0;
}
