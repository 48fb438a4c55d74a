#pragma once
#include <cstdint>
#include <string>

// Where a job runs. The ordinals are written to project files.
enum class EResultSpotJobSetting : int32_t {
    RESULT_SPOT_JOB_SETTING_CANCEL = 0,
    RESULT_SPOT_JOB_SETTING_LOCAL = 1,
    RESULT_SPOT_JOB_SETTING_REMOTE = 2,
};

// The choices a job was started with; a project keeps one per job name.
// Defaults are those of a project job.
struct RSpotJobSetting {
    EResultSpotJobSetting m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_CANCEL;
    std::string m_sProfile;      // remote server profile; empty for a local job
    int32_t m_nProc = 1;         // MPI processes
    int32_t m_nThread = 1;       // threads per process
    std::string m_sSolver;       // solver key or the profile's solver name
    std::string m_sTemplate;     // job script template name
    std::string m_sOption;       // queue options
    bool m_bDoNotRun = false;    // only write the files
    bool m_bGetArchive = false;  // fetch every file, not only the logs
    std::string m_sPrefix = "work";
    std::string m_sDescInit;
    std::string m_sSeqScript = "run_seqjob.bat";
    std::string m_sRemoteDir;
    // Not kept in the project file.
    std::string m_sWorkDirInit;
    std::string m_sProgPath;     // file mode only
    bool m_bWaitJobEnd = false;  // file mode only

    // A job started outside a project: local, no folder prefix.
    static RSpotJobSetting ForFileMode(int32_t nProc, int32_t nThread, const std::string& sSolver,
                                       const std::string& sProgPath, bool bWaitJobEnd);

    bool IsLocal() const { return m_Result == EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL; }
    bool operator==(const RSpotJobSetting&) const = default;
};
