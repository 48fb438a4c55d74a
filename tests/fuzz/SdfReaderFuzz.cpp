// SD file reader, labels and record writer on arbitrary bytes.
#include "FuzzSupport.h"
#include "fileio/Sdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".sdf");
    const std::string& file = input.Write(data, size);
    TGroup<TMainModel> models;
    RFrameAnimation animation;
    try {
        (void)TSDF::GetNumModel(file);
        if (TSDF::Import(file, models, animation))
            for (const TMainModel& model : models) (void)TSDF::GetMolStringWithProperty(model, false);
    } catch (const RFormatError&) {
    }
    return 0;
}
