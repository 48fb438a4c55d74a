// Gaussian output reader (every pass), frame reader and formatted
// checkpoint reader on arbitrary bytes.
#include "FuzzSupport.h"
#include "model/MainModel.h"
#include "solvers/GaussianFchk.h"
#include "solvers/GaussianOut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".log");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    std::string error;
    (void)IsGaussianOutput(file);
    (void)ReadGaussianOutputFile(file, model, error);
    TGroup<TMainModel> frames;
    TMainModel final;
    (void)ReadGaussianOutputSteps(file, final, frames, error);
    TMainModel fchk;
    (void)ReadGaussianFchkFile(file, fchk, error);
    return 0;
}
