// pw.x output reader (structure, frames and results) and pw.x input reader
// on arbitrary bytes.
#include "FuzzSupport.h"
#include "model/MainModel.h"
#include "solvers/QEInput.h"
#include "solvers/QEOutputFile.h"
#include "solvers/QEParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".pwout");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    std::string error;
    (void)IsQEOutput(file);
    (void)ReadQEOutputFile(file, model, error);
    TGroup<TMainModel> frames;
    TMainModel final;
    (void)ReadQEOutputSteps(file, final, frames, error);
    TMainModel structure;
    if (ReadQEInputFile(file, structure, error)) {
        TQEParams param;
        param.SetFromKeyword(structure.m_strList1);
    }
    return 0;
}
