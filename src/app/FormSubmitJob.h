#pragma once
#include "jobs/RemoteController.h"
#include "jobs/RemoteProfile.h"

#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

// The Job/Server controller: runs the queue commands of the chosen server
// profile in a job's remote folder, shows them and their output in a console,
// fetches the job's files and hands them to the analysis windows.
class TFormSubmitJob : public QWidget {
    Q_OBJECT
public:
    TFormSubmitJob(std::vector<TRemoteProfile> profiles, std::string knownHostsFile, QWidget* parent = nullptr);
    ~TFormSubmitJob() override;

    // Points the window at one job (a project's remote working folder).
    void SetJob(const std::string& profileName, const RJobPlace& job);
    RJobPlace Job() const;

    QComboBox* Profiles() const { return m_profiles; }
    QLineEdit* RemoteDir() const { return m_remoteDir; }
    QLineEdit* LocalDir() const { return m_localDir; }
    QLineEdit* Prefix() const { return m_prefix; }
    QPlainTextEdit* Console() const { return m_console; }
    QMenuBar* MenuBar() const { return m_menuBar; }

    // The queue command op on the chosen profile; asks for a job ID or a file when op needs one.
    void RunOp(ERemoteOp op);
    // Submits the job script named after the prefix ("Run" asks for the job name) in the remote folder.
    void SubmitC();
    void GetAllFilesC();
    void ForceFinalizeC();
    // Asks, then submits the job's restart script.
    void RestartC();
    // Asks, then removes the job's remote folder with everything in it.
    void DeleteRemoteFolderC();
    void TestConnectionC();
    void MonitorC(EMonitorProgress action);
    // A log viewer on the job's log, fetched again at each of its reads.
    void FollowRemoteLogC();

signals:
    // A monitor action fetched file: open it as action says.
    void MonitorFetched(int action, const QString& file);

private:
    void ProfileChanged();
    void RebuildMenus();
    void Print(const std::string& text);
    // The chosen profile's controller; nullptr after a message when there is none.
    TRemoteController* Controller();
    // The submission of scriptBase (also the job's name) through the chosen profile's queue.
    RSubmitInput SubmitInput(const std::string& scriptBase) const;
    // A job ID typed by the user, checked; empty when cancelled or malformed.
    std::string AskJobID();

    std::vector<TRemoteProfile> m_profileList;
    std::string m_knownHostsFile;
    // Shared with the log viewers, which outlive a change of profile.
    std::shared_ptr<TRemoteSession> m_session;
    std::unique_ptr<TRemoteController> m_controller;
    QMenuBar* m_menuBar;
    QMenu* m_jobMenu;
    QMenu* m_monitorMenu;
    QComboBox* m_profiles;
    QLineEdit* m_remoteDir;
    QLineEdit* m_localDir;
    QLineEdit* m_prefix;
    QPlainTextEdit* m_console;
};
