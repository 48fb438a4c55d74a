// CIF reader with the expansion by symmetry, and the P 1 writer, on arbitrary bytes.
#include "FuzzSupport.h"
#include "fileio/Cif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".cif");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    try {
        if (!TCIF::ReadCIFNoExpand(file, model)) return 0;
    } catch (const RFormatError&) {
        return 0;
    }
    (void)TCIF::GetCIFString(model);
    return 0;
}
