// The Calculation menu of the main window: MOPAC, NWChem and LAMMPS set-up, their project jobs,
// server profiles and reading a job's results back.
#include "app/FormMain.h"
#include "app/FormCommonWFlowSetting.h"
#include "app/FormKeywordSetting.h"
#include "app/FormMopacSetting.h"
#include "app/FormRemoteProfile.h"
#include "app/FormSpotJobSetting.h"
#include "app/FormTailf.h"
#include "app/FrameProjTree.h"
#include "app/PasswordKeyring.h"
#include "app/QuietMessages.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "jobs/ProjJob.h"
#include "jobs/RemoteProfileFile.h"
#include "model/Message.h"
#include "solvers/LammpsJob.h"
#include "solvers/LammpsParam.h"
#include "solvers/MopacJob.h"
#include "solvers/NWChemJob.h"
#include "solvers/NWChemParam.h"

#include <QMenuBar>
#include <QStatusBar>

#include <filesystem>

namespace fs = std::filesystem;

// Each entry's handler runs only when chosen. The three workflow entries differ only in the family
// object handed to WorkflowC. The NWChem job entry always passes true, so it goes through the job
// manager, while RunMopacJobC reads that choice from the settings.
void TFormMain::CreateCalculationMenu()
{
    QMenu* calc = menuBar()->addMenu(tr("&Calculation"));
    calc->addAction(tr("&MOPAC Setup..."), this, &TFormMain::MopacSetupC);
    calc->addAction(tr("&Run MOPAC Job..."), this, &TFormMain::RunMopacJobC);
    calc->addAction(tr("MOPAC &Workflow..."), this, [this] { WorkflowC(MopacWFlowFamily()); });
    calc->addAction(tr("Quantum ESPRESSO Workflow..."), this, [this] { WorkflowC(QEWFlowFamily()); });
    calc->addAction(tr("Gaussian Workflow..."), this, [this] { WorkflowC(GaussianWFlowFamily()); });
    calc->addAction(tr("&NWChem Setup..."), this, &TFormMain::NWChemSetupC);
    calc->addAction(tr("Run &LAMMPS Job..."), this, &TFormMain::RunLammpsJobC);
    calc->addAction(tr("Run NWChem &Job..."), this, [this] {
        RunProjJob(
            "nwchem",
            [this](const RSpotJobSetting& setting) { return GenerateNWChemProjJob(m_proj, m_model, setting); }, true);
    });
    calc->addAction(tr("&Keyword Text Job..."), this, &TFormMain::RunKeywordJobC);
    calc->addSeparator();
    calc->addAction(tr("Server &Profiles..."), this, [this] {
        const std::string file = GetUserProfileFile();
        // An empty profile file name is handled like a failed read: nothing is opened and no
        // message is shown here.
        const std::optional<std::vector<TRemoteProfile>> profiles = file.empty() ? std::nullopt : ReadProfiles(file);
        if (!profiles) return;
        // The keyring store lives only for the modal exec below, and the profile dialog is given
        // this store.
        TKeyringPasswordStore keyring;
        TFormRemoteProfile(*profiles, file, keyring, this).exec();
    });
    calc->addAction(tr("Job/Server &Controller..."), this, [this] { OpenJobController(); });
    calc->addAction(tr("Log &Viewer..."), this, [this] {
        // The viewer is not modal, so each click opens another one. WA_DeleteOnClose frees it when
        // the user closes it, since nothing else keeps the pointer.
        auto* viewer = new TFormTailf(this);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
    });
}

void TFormMain::MopacSetupC()
{
    // The dialog starts from the structure's current keyword list. Cancel leaves that list as it
    // was; OK replaces it, and StructureChanged announces the edit.
    TFormMopacSetting dialog(m_model.m_strList1, this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_model.m_strList1 = dialog.Keyword();
    StructureChanged();
}

// Shared guard for the project jobs: a job needs a saved project for its working folders and at
// least one atom. Each failure reports its own error and returns false.
bool TFormMain::CanRunProjJob()
{
    if (m_proj.GetFileProj().empty()) {
        ShowMessage("Create or open a project first: jobs run in its working folders.", EMsgType::Error);
        return false;
    }
    if (m_model.GetAtomCount() == 0) {
        ShowMessage("There is no structure to calculate.", EMsgType::Error);
        return false;
    }
    return true;
}

// The steps run in a fixed order: guard, job settings dialog initialised for the solver key,
// generation by the caller's callback, tree rebuild, then either stop after saving the inputs or
// start the job with the chosen process count. viaJM is passed on to StartProjJob to choose the
// job-manager route.
void TFormMain::RunProjJob(const std::string& solver, const TGenerateProjJob& generate, bool viaJM)
{
    if (!CanRunProjJob()) return;
    TFormSpotJobSetting dialog(GetSpotJobSettingInit(solver), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // This is a reference into the dialog, valid because the dialog lives until the function
    // returns.
    const RSpotJobSetting& setting = dialog.Setting();
    statusBar()->showMessage(tr("Starting job..."));
    const std::optional<RProjJob> job = generate(setting);
    // The tree is rebuilt before the result is checked, so it shows whatever the generator left on
    // disk even when no job came back.
    m_projTree->Rebuild();
    if (!job) return;
    if (setting.m_bDoNotRun) {
        statusBar()->showMessage(tr("Saved input files"));
        return;
    }
    // The status line changes only when the start succeeds; on failure it keeps showing "Starting
    // job...".
    if (StartProjJob(m_proj, *job, setting.m_nProc, viaJM))
        statusBar()->showMessage(tr("Started %1").arg(QString::fromStdString(job->m_jobName)));
}

void TFormMain::RunMopacJobC()
{
    RunProjJob(
        "mopac", [this](const RSpotJobSetting& setting) { return GenerateMopacProjJob(m_proj, m_model, setting); },
        TEnv::Settings().Values().m_calculation.m_mopacRunWithJM);
}

void TFormMain::RunLammpsJobC()
{
    if (!CanRunProjJob()) return;
    // param is a local shared by reference with the setup dialog's callbacks and with the
    // generator lambda. All of them run inside this call, so param outlives them.
    TLammpsParam param;
    // The input shown follows every change; an element without built-in
    // parameters is reported once, when the job is made.
    const auto input = [this, &param] {
        // A failed GetInput yields an empty preview instead of an error box.
        ScopedQuietMessages quiet;
        return param.GetInput(m_model).value_or(std::vector<std::string>{});
    };
    TFormKeywordSetting dialog(tr("LAMMPS Setup"), param, input, [&param] { return param.IsValid(); }, this);
    if (dialog.exec() != QDialog::Accepted) return;
    RunProjJob(
        "lammps",
        [this, &param](const RSpotJobSetting& setting) {
            return GenerateLammpsProjJob(m_proj, m_model, param, setting);
        },
        true);
}

void TFormMain::NWChemSetupC()
{
    TNWChemParam param;
    // A keyword list is taken over only when IsNWChemKeyword accepts it; anything else, such as a
    // MOPAC list, starts from the initial NWChem keywords. OK then overwrites the structure's
    // list.
    param.SetFromKeyword(IsNWChemKeyword(m_model.m_strList1) ? m_model.m_strList1 : GetNWChemInitialKeyword());
    TFormKeywordSetting dialog(
        tr("NWChem Setup"), param, [&param] { return param.GetKeyword(); }, [&param] { return param.IsValid(); },
        this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_model.m_strList1 = param.GetKeyword();
    StructureChanged();
}

void TFormMain::WorkflowC(const RWFlowFamily& family)
{
    // This is the same guard as CanRunProjJob, but with its own message for a missing project.
    if (m_proj.GetFileProj().empty()) {
        ShowMessage("This function is only for project mode", EMsgType::Error);
        return;
    }
    if (m_model.GetAtomCount() == 0) {
        ShowMessage("There is no structure to calculate.", EMsgType::Error);
        return;
    }
    TFormCommonWFlowSetting form(family, m_model, this);
    // The form is prepared against the project before it is shown. AskContinue gets the folder
    // selected in the tree, and ImportLatest then reads from the project.
    form.AskContinue(m_proj, m_projTree->SelectedWorkDir().toStdString());
    form.ImportLatest(m_proj);
    if (form.exec() != QDialog::Accepted) return;
    // Job settings are initialised from the family's key, the same way RunProjJob uses the solver
    // name.
    TFormSpotJobSetting dialog(GetSpotJobSettingInit(family.m_key), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const RSpotJobSetting& setting = dialog.Setting();
    statusBar()->showMessage(tr("Generating files..."));
    const std::optional<RWFlowGenerated> generated = form.Generate(m_proj, setting);
    m_projTree->Rebuild();
    if (!generated) return;
    if (setting.m_bDoNotRun) {
        statusBar()->showMessage(tr("Saved input files"));
        return;
    }
    // MOPAC may run at once; the other solvers' chains go through the job manager.
    const bool viaJM =
        &family != &MopacWFlowFamily() || TEnv::Settings().Values().m_calculation.m_mopacRunWithJM;
    if (StartWFlow(m_proj, *generated, setting, viaJM))
        statusBar()->showMessage(tr("Started %1 jobs").arg(generated->m_jobs.size()));
}

// Results are read before AskSaveChanges, so the user is asked only when there is something to
// open. The job's saved input structure is loaded into a fresh model and the results are applied
// to it. m_model is replaced only after every step succeeds, so any failure leaves the open
// structure untouched.
void TFormMain::OpenResultC(const QString& workDir)
{
    const std::string folder = m_proj.GetAbsPathWorkDir(workDir.toStdString());
    RMopacResults prop;
    if (!ReadMopacJobResults(folder, prop)) return;
    if (!AskSaveChanges()) return;
    TMainModel model;
    if (!LoadStructure((fs::path(folder) / kJobInputStructure).string(), model)) return;
    if (!prop.ApplyTo(model)) {
        ShowMessage("The atoms of the result do not match the job's input structure.", EMsgType::Error);
        return;
    }
    // The model gets its own converted result, while m_results keeps the MOPAC results as read.
    model.m_pCalcResult = std::make_shared<RCalcResult>(prop.ToCalcResult());
    m_model = std::move(model);
    m_results = prop;
    StructureReplaced();
    // The heat of formation is shown with five decimals: -12.3456789 becomes -12.34568.
    if (prop.m_heatOfFormation)
        statusBar()->showMessage(tr("%1: heat of formation %2 kcal/mol")
                                     .arg(workDir)
                                     .arg(*prop.m_heatOfFormation, 0, 'f', 5));
    // The IR window opens only when vibrations were read, and it uses mop_tmp.out from the same
    // folder.
    if (!prop.m_vibrations.empty()) ShowIrWindow(prop.ToQMProp(), (fs::path(folder) / "mop_tmp.out").string());
}
