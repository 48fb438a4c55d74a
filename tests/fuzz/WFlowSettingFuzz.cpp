// The workflow setting file reader on arbitrary bytes: steps and scans or a
// refusal, never a crash; what was read saves to a file that reads back to
// as many steps and scans.
#include "FuzzSupport.h"
#include "solvers/MopacParam.h"
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".zvpsmop");
    static const TFuzzInputFile output("_again.zvpsmop");
    static const TCommonWFlowParam prototype(TMopacParam(), MopacWFlowFamily().TaskNames());
    std::vector<TCommonWFlowParam> steps;
    std::vector<TWFlowParamScan> scans;
    bool scanOn = false;
    if (!LoadWFlowFile(input.Write(data, size), prototype, steps, scans, scanOn)) return 0;
    (void)CheckWFlowScans(scans);
    (void)WFlowNumPoints(scans);
    const std::string& againFile = output.Write(nullptr, 0);
    if (!SaveWFlowFile(againFile, steps, scans, scanOn)) std::abort();
    std::vector<TCommonWFlowParam> again;
    std::vector<TWFlowParamScan> againScans;
    bool againOn = !scanOn;
    if (!LoadWFlowFile(againFile, prototype, again, againScans, againOn)) std::abort();
    if (again.size() != steps.size() || againScans.size() != scans.size() || againOn != scanOn) std::abort();
    return 0;
}
