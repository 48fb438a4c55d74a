// GAMESS input reader on arbitrary bytes; what it reads is written again.
#include "FuzzSupport.h"
#include "model/MainModel.h"
#include "solvers/GamessInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".inp");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    std::string error;
    if (ReadGamessInputFile(file, model, error)) (void)GamessInputText(model.m_strList1, model);
    return 0;
}
