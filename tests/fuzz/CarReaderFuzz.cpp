// CAR reader on arbitrary bytes, then the structure through the CIF writer.
#include "FuzzSupport.h"
#include "fileio/Cif.h"
#include "fileio/Car.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".car");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    try {
        if (!TCAR::ReadCAR(file, model)) return 0;
    } catch (const RFormatError&) {
        return 0;
    }
    (void)TCIF::GetCIFString(model);
    return 0;
}
