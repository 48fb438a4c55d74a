// MOL2 readers (one molecule and several) and the writer on arbitrary bytes.
#include "FuzzSupport.h"
#include "fileio/Mol2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".mol2");
    const std::string& file = input.Write(data, size);
    try {
        TMainModel model;
        if (model.ReadMol2(file)) (void)model.GetMol2String("", false, true);
    } catch (const RFormatError&) {
    }
    try {
        TGroup<TMainModel> models;
        RFrameAnimation animation;
        TMol2::ReadMol2Animation(file, models, animation);
    } catch (const RFormatError&) {
    }
    return 0;
}
