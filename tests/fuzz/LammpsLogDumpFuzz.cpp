// LAMMPS log and dump readers on the same arbitrary bytes, then the frame
// texts that join them.
#include "FuzzSupport.h"
#include "animation/LammpsDump.h"
#include "solvers/LammpsLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzInputFile input(".dump");
    const std::string& file = input.Write(data, size);
    RLammpsLog log;
    std::string error;
    const bool hasLog = ReadLammpsLog(file, log, error);
    if (hasLog) (void)log.FinalValues();
    TTraj traj;
    if (!ReadLammpsDump(file, traj).Ok()) return 0;
    if (hasLog) (void)LammpsFrameValues(traj, log);
    return 0;
}
