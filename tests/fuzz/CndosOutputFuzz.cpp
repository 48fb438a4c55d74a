// CNDO/S listing reader (geometry and excited states) on arbitrary bytes.
#include "FuzzSupport.h"
#include "model/MainModel.h"
#include "solvers/CndosOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".lst");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    std::string error;
    (void)IsCndosOutput(file);
    (void)ReadCndosOutputFile(file, model, error);
    return 0;
}
