// PDB reader, bond perception after it and the writer on arbitrary bytes.
#include "FuzzSupport.h"
#include "fileio/Pdb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".pdb");
    const std::string& file = input.Write(data, size);
    TMainModel model;
    try {
        (void)TPDB::HasMultipleFrames(file);
        if (!TPDB::ReadPDB(file, model)) return 0;
    } catch (const RFormatError&) {
        return 0;
    }
    model.ConnectBondsPDB({});
    (void)TPDB::GetPDBString(model);
    return 0;
}
