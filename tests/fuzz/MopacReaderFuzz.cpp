// MOPAC .out, .arc and .mgf readers, and the job-manager request parser, on
// arbitrary bytes.
#include "FuzzSupport.h"
#include "jobs/JMQueue.h"
#include "solvers/MopacOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".out");
    const std::string& file = input.Write(data, size);
    RMopacResults prop;
    (void)ReadMopacOut(file, prop);
    (void)ReadMopacArc(file, prop);
    (void)ReadMopacMgf(file, prop);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const std::optional<RJMRequest> request = ParseJMRequest(text, error))
        if (ParseJMRequest(FormatJMRequest(*request), error) != request) std::abort();
    (void)ParseJMStopLine(text);
    return 0;
}
