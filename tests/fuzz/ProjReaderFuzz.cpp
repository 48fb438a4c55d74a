// The project file reader on arbitrary bytes: a project or a refusal, never
// a crash; a project that was read writes back to text that reads back to
// the same text.
#include "FuzzSupport.h"
#include "jobs/Proj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".zvpj");
    const std::string& file = input.Write(data, size);
    TProj proj;
    if (!proj.ReadFile(file)) return 0;
    (void)proj.GetStrWorkDirTree();
    (void)proj.GetStatusWhole();
    (void)proj.GetDictParent();
    const std::string text = proj.ToXML();
    TProj again;
    if (!again.LoadXML(text, file) || again.ToXML() != text) std::abort();
    return 0;
}
