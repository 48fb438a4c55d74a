// LAMMPS data-file reader on arbitrary bytes, then the structure written back.
#include "FuzzSupport.h"
#include "fileio/LammpsData.h"
#include "model/MainModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".data");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    std::string error;
    if (!TLammpsData::Read(file, model, error)) return 0;
    (void)TLammpsData::Text(model);
    return 0;
}
