// The Job/Server controller of the main window and what its monitor actions open.
#include "app/FormMain.h"
#include "app/FormSubmitJob.h"
#include "app/FormTextEditor.h"
#include "app/FrameProjTree.h"
#include "jobs/RemoteProfileFile.h"
#include "jobs/RemoteProjJob.h"
#include "model/Message.h"

#include <filesystem>

TFormSubmitJob* TFormMain::OpenJobController(const std::string& profileName, const RJobPlace* job)
{
    // One controller is made on first use and then reused. Profiles are read only at that moment,
    // so an existing controller keeps the profiles it started with. A missing profile file name or
    // a failed read returns nullptr before any window exists.
    if (!m_jobController) {
        const std::string file = GetUserProfileFile();
        std::optional<std::vector<TRemoteProfile>> profiles = file.empty() ? std::nullopt : ReadProfiles(file);
        if (!profiles) return nullptr;
        m_jobController = new TFormSubmitJob(std::move(*profiles), {}, this);
        connect(m_jobController, &TFormSubmitJob::MonitorFetched, this, &TFormMain::OpenMonitorFile);
    }
    // With no job the controller is only shown and brought to the front. With a job, SetJob is
    // called first with the profile name.
    if (job) m_jobController->SetJob(profileName, *job);
    m_jobController->show();
    m_jobController->raise();
    return m_jobController;
}

void TFormMain::OpenMonitorFile(int action, const QString& file)
{
    using enum EMonitorProgress;
    // The int from MonitorFetched is cast back to EMonitorProgress. Any value without its own case
    // opens the file as text in a viewer that deletes itself on close.
    switch (static_cast<EMonitorProgress>(action)) {
    case mpPlotEnergy: ShowQESummary(file.toStdString()); return;
    case mpViewAnim:
    case mpViewAnimOpt:
        // Opening an animation replaces the structure, so it waits for AskSaveChanges.
        if (AskSaveChanges()) OpenFile(file);
        return;
    case mpViewFreq: ShowIrOfFile(file.toStdString()); return;
    default: {
        auto* viewer = new TFormTextEditor(file.toStdString(), this);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
    }
    }
}

TFormSubmitJob* TFormMain::OpenWorkDirController(const QString& workDir)
{
    const TWorkDirNode* node = m_proj.GetWorkDirNode(workDir.toStdString());
    const std::string file = GetUserProfileFile();
    const std::optional<std::vector<TRemoteProfile>> profiles = file.empty() ? std::nullopt : ReadProfiles(file);
    std::string error;
    // A plan is made only when the folder is found in the project, has a job and the profiles were
    // read. Any miss gives the same message below.
    const std::optional<RRemoteJobPlan> plan =
        node && node->HasJob() && profiles ? PlanRemoteProjJob(m_proj.GetFileProj(), node->m_sJobName, *profiles, error)
                                           : std::nullopt;
    if (!plan) {
        ShowMessage("Failed to open Job/Server Controller because selected working folder was not configured as "
                    "remote job.",
                    EMsgType::Error);
        return nullptr;
    }
    // The job name is the input file's stem: job1.in gives job1.
    const RJobPlace job{plan->m_remoteDir, plan->m_localDir,
                        std::filesystem::path(plan->m_submit.m_inputFile).stem().string()};
    return OpenJobController(plan->m_profile.sName, &job);
}

void TFormMain::ConnectRemoteProjActions()
{
    connect(m_projTree, &TFrameProjTree::ControllerRequested, this, &TFormMain::OpenWorkDirController);
    // Both actions open the controller for the folder first and act on it only when that
    // succeeded.
    connect(m_projTree, &TFrameProjTree::ReceiveAllRequested, this, [this](const QString& workDir) {
        if (TFormSubmitJob* controller = OpenWorkDirController(workDir)) controller->GetAllFilesC();
    });
    connect(m_projTree, &TFrameProjTree::DeleteRemoteRequested, this, [this](const QString& workDir) {
        if (TFormSubmitJob* controller = OpenWorkDirController(workDir)) controller->DeleteRemoteFolderC();
    });
}
