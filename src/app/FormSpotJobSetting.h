#pragma once
#include "jobs/SpotJobSetting.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Where and how a job runs: working-folder prefix, MPI processes, threads,
// queue options, and whether only the files are written. OK checks the
// values in order and stays open on the first that is wrong.
class TFormSpotJobSetting : public QDialog {
    Q_OBJECT
public:
    TFormSpotJobSetting(const RSpotJobSetting& init, QWidget* parent = nullptr);

    const RSpotJobSetting& Setting() const { return m_setting; }
    QLineEdit* PrefixEdit() const { return m_prefix; }
    QLineEdit* ProcEdit() const { return m_nProc; }
    QLineEdit* ThreadEdit() const { return m_nThread; }
    QCheckBox* DoNotRunBox() const { return m_doNotRun; }

    // The job is a scan (GAMESS runs its points through the job manager).
    void SetScan(bool scan) { m_bScan = scan; }
    QComboBox* TemplateBox() const { return m_template; }
    // The chosen template in the program's editor (the user's copy).
    void EditTemplateC();
    void accept() override;

private:
    RSpotJobSetting m_setting;
    bool m_bScan = false;
    QLineEdit* m_prefix;
    QLineEdit* m_nProc;
    QLineEdit* m_nThread;
    QComboBox* m_options;
    QCheckBox* m_doNotRun;
    QComboBox* m_template;
};

// The initial setting of a local job of the solver.
RSpotJobSetting GetSpotJobSettingInit(const std::string& solver);
