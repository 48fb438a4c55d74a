// XTC reader, with its coordinate decompression, on arbitrary bytes.
#include "FuzzSupport.h"
#include "animation/TrajReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".xtc");
    const std::string& file = input.Write(data, size);
    TTraj traj;
    (void)ReadXtc(file, traj);
    return 0;
}
