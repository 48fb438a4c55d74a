// zelvane-jm: runs the jobs queued in the user's job-manager folder, one
// instance per folder, and exits when idle.
#include "jobs/Env.h"
#include "jobs/JobManager.h"
#include "model/Message.h"

#include <algorithm>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    TMessage::SetMode(EMsgMode::Silent);
    TEnv::LoadSettings();
    const RCalculationSettings& calc = TEnv::Settings().Values().m_calculation;
    if (argc != 2 || argv[1] != calc.m_jmAccessWord) {
        std::cerr << "zelvane-jm is started by Zelvane, with the access word of its settings.\n";
        return 2;
    }
    RJMConfig config;
    config.m_queueDir = TEnv::GetJMQueuePath();
    config.m_maxCores = std::max(1, calc.m_jmMaxCores);
    config.m_idleSeconds = std::max(0, calc.m_jmIdleSeconds);
    return TJobManager(config).Run();
}
