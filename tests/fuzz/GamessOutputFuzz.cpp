// Gamess output reader (final geometry and results) and frame reader on
// arbitrary bytes.
#include "FuzzSupport.h"
#include "model/MainModel.h"
#include "solvers/GamessOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".out");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    std::string error;
    (void)IsGamessOutput(file);
    (void)ReadGamessOutputFile(file, model, error);
    TGroup<TMainModel> frames;
    TMainModel final;
    (void)ReadGamessOutputSteps(file, final, frames, error);
    return 0;
}
