// Molfile reader and writer on arbitrary bytes.
#include "FuzzSupport.h"
#include "model/MainModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".mol");
    TMainModel model;
    try {
        if (model.ReadMol(input.Write(data, size))) (void)model.GetMOLString(true);
    } catch (const RFormatError&) {
    }
    return 0;
}
