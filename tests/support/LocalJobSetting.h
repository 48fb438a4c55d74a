#pragma once
#include "jobs/SpotJobSetting.h"

// A job setting that runs the job on this machine.
inline RSpotJobSetting LocalSetting()
{
    RSpotJobSetting setting;
    setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
    return setting;
}
