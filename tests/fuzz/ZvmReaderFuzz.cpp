// Feeds arbitrary bytes to the native structure file reader, which must
// answer with frames or a failure, never crash.
#include "fileio/ModelFile.h"
#include "model/MainModel.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("zvm_reader_fuzz_" + std::to_string(getpid()) + ".zvm")).string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TGroup<TMainModel> frames;
    std::string error;
    ReadModelFrames(InputPath(), frames, error);
    CountModelFrames(InputPath());
    return 0;
}
