// GROMACS topology preprocessor, reader, accessors and writer on arbitrary bytes.
#include "FuzzSupport.h"
#include "mdbuild/GroTop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".top");
    const std::string& file = input.Write(data, size);
    TGroTop top;
    if (!top.ReadTop(file)) return 0;
    // Counts may be huge; the per-atom lists are only built for small systems.
    if (top.GetNumAtomUsedTotal() < 100000) {
        (void)top.GetMassList();
        (void)top.GetListCharge();
        (void)top.IdxAtomGlobalToAtomName(top.GetNumAtomUsedTotal() - 1);
    }
    (void)top.GetTotalChargeUsed();
    (void)top.GetTopText();
    return 0;
}
