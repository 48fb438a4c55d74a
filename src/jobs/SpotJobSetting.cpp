/*
 * Builds a local job setting from the given counts, solver and program path; all other fields keep
 * their defaults.
 */
#include "jobs/SpotJobSetting.h"

RSpotJobSetting RSpotJobSetting::ForFileMode(int32_t nProc, int32_t nThread, const std::string& sSolver,
                                             const std::string& sProgPath, bool bWaitJobEnd)
{
    RSpotJobSetting setting;
    setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
    setting.m_nProc = nProc;
    setting.m_nThread = nThread;
    setting.m_sSolver = sSolver;
    setting.m_sProgPath = sProgPath;
    setting.m_bWaitJobEnd = bWaitJobEnd;
    // Clearing the default "work" prefix leaves a file-mode job with no folder prefix.
    setting.m_sPrefix.clear();
    return setting;
}
