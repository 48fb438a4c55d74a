// The native structure file reader and its frame count on arbitrary bytes:
// frames or a failure, never a crash.
#include "FuzzSupport.h"
#include "fileio/ModelFile.h"
#include "model/MainModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".zvm");
    const std::string& file = input.Write(data, size);
    TGroup<TMainModel> frames;
    std::string error;
    (void)ReadModelFrames(file, frames, error);
    (void)CountModelFrames(file);
    return 0;
}
