#pragma once
#include "animation/AnimationModel.h"
#include "app/QtUserInteraction.h"
#include "jobs/Proj.h"
#include "jobs/ProjJob.h"
#include "model/MainModel.h"
#include "solvers/MopacResults.h"

#include <functional>
#include <optional>

#include <QMainWindow>
#include <QPointer>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QDockWidget;
class QMenu;
class QSplitter;
class QTableWidget;
class TElementSelector;
class TFrameAnimationPanel;
class TFrameProjTree;
class TFrameRecentProj;
class QToolBar;
class TThreeView3D;
class TFormSpectrumIR;
class TFormSpectrumUV;
class TFormSpectrumNMR;
class TFormQESummary;
class TFormSubmitJob;
struct RJobPlace;
struct RWFlowFamily;
class QTimer;

// The main window: owns the current structure and the current project, lists
// the atoms and the project's working folders, opens, appends and saves
// files, and asks before unsaved changes are lost.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Replaces the current structure with the file's; the old one stays on failure.
    bool OpenFile(const QString& path);
    // Input file or SMILES, then the options, on the window's structure.
    void RunCommandLine(const std::vector<std::string>& args);
    bool AppendFile(const QString& path);
    // Saves through the writer of the extension; the structure takes the new path.
    bool SaveFile(const QString& path);

    // Opens the project and its initial structure; false after a message.
    bool OpenProject(const QString& projFile);
    // Creates a project holding the current structure, then opens it.
    bool CreateProject(const QString& projFile);

    const TMainModel& Model() const { return m_model; }
    const TProj& Proj() const { return m_proj; }
    // What the last result opened from a job holds; nullopt when none was.
    const std::optional<RMopacResults>& Results() const { return m_results; }
    TFrameProjTree* ProjTree() const { return m_projTree; }
    TFrameRecentProj* RecentProjects() const { return m_recentProjs; }
    QTableWidget* CoordinateList() const { return m_coordinates; }
    TElementSelector* ElementSelector() const { return m_elements; }
    TThreeView3D* View() const { return m_view; }
    TFrameAnimationPanel* AnimationPanel() const { return m_animPanel; }
    const TAnimationModel& Animation() const { return m_anim; }
    QComboBox* FragmentSelector() const { return m_fragments; }
    // The Job/Server controller, shown on job when given (FormMainRemote.cpp).
    TFormSubmitJob* OpenJobController(const std::string& profileName = {}, const RJobPlace* job = nullptr);
    // The controller on a project folder's remote job; nullptr after a message when it has none.
    TFormSubmitJob* OpenWorkDirController(const QString& workDir);
    // Opens a file a monitor action of the controller fetched.
    void OpenMonitorFile(int action, const QString& file);
    // The close question; true when closing may go ahead.
    bool AskSaveChanges();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateMenus();
    void NewC();
    void OpenC();
    void AppendC();
    bool SaveC();
    bool SaveAsC();
    void CloseC();
    // Project commands and panes (FormMainProj.cpp).
    void CreateProjectPanes();
    void NewProjectC();
    void OpenProjectC();
    // Makes proj the window's project. A project just created already holds the
    // current structure (bLoadStructure false); an opened one brings its own.
    void ShowProject(TProj&& proj, bool bLoadStructure);
    void RememberProject(const std::string& projFile);
    void DeleteWorkDirC(const QString& workDir);
    void ConnectRemoteProjActions();
    void ProjectDeleted(const QString& projFile);
    bool OpenStructureC(const QString& path);
    // Calculation menu (FormMainJobs.cpp).
    void CreateCalculationMenu();
    void MopacSetupC();
    void RunMopacJobC();
    // The workflow window of the solver, then the chain's jobs.
    void WorkflowC(const RWFlowFamily& family);
    void RunKeywordJobC();
    void NWChemSetupC();
    void RunLammpsJobC();
    // A project job of solver for the structure: the job setting dialog, then
    // generate makes the job, which is started (through the job manager when
    // viaJM) unless the setting only writes the files.
    // Whether a project job can be made now (a project and a structure); says why not.
    bool CanRunProjJob();
    using TGenerateProjJob = std::function<std::optional<RProjJob>(const RSpotJobSetting&)>;
    void RunProjJob(const std::string& solver, const TGenerateProjJob& generate, bool viaJM);
    void OpenResultC(const QString& workDir);
    // Edit menu and its tool bar entries (EditMenuActions.cpp).
    void CreateEditMenu();
    void AddEditToolBar(QToolBar* tools);
    void AttachEditCommands();
    void DetachEditCommands();
    // The Delete key: the multi-selection when there is one, else the marked atom.
    void DeleteC();
    void ReplacePartC();
    void RefreshUndoRedo();
    // Crystal builder, space group and standard cells (CrystalMenuActions.cpp).
    void CreateCrystalMenu();
    void ColorSetC(int set);
    void AboutC();
    void ExportImageC();
    void AtomPicked(int index);
    // Solver menu, Gaussian results (FormMainGaussian.cpp).
    void CreateSolverMenu();
    // "Gaussian Keyword Setup" on the structure's keyword text.
    void GaussianKeywordC();
    // The Gaussian output behind the structure, else one the user picks; "" on Cancel.
    std::string GaussianOutputFile();
    void IrSpectrumC();
    void UvVisSpectrumC();
    void NmrSpectrumC();
    void QESummaryC();
    void ExtractedLogC();
    void ImportFchkC();
    void FormChkC();
    // Shows mode of the IR window's store on the structure: arrows of its
    // displacements times magnitude, and with animate the vibration; -1 stops
    // and restores.
    void ShowMode(int mode, double magnitude, bool animate);
    // Opens (or reuses) the IR window on a store read from file.
    void ShowIrWindow(const TQMProp& prop, const std::string& file);
    // The IR window on the vibrations of an output; a message when it has none.
    void ShowIrOfFile(const std::string& file);
    void ShowQESummary(const std::string& file);

    void StructureChanged();
    // The animation panel and its dock (FormMainAnimation.cpp).
    void CreateAnimationPane();
    // A frame was loaded into the model: the view follows, the atom list too unless playing.
    void FrameShown(bool zoom);
    // The sequence was replaced: the panel shows it, or hides for a single structure.
    void SequenceReplaced();
    // A structure other than the edited one is now shown: new history, remembered file, camera reset.
    void StructureReplaced();
    void RefreshCoordinateList();
    void RefreshTitle();
    void RefreshRecentFiles();
    void RememberFile(const QString& path);
    void RestoreGeometry();
    void StoreGeometry();

    TMainModel m_model;
    TAnimationModel m_anim; // the frames of a multi-frame file; empty for a single structure
    TProj m_proj;
    std::optional<RMopacResults> m_results;
    TQtUserInteraction m_interaction;
    QSplitter* m_splitter;
    TThreeView3D* m_view;
    QTableWidget* m_coordinates;
    TElementSelector* m_elements;
    QMenu* m_recentMenu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QComboBox* m_fragments = nullptr;
    QAction* m_replacePart = nullptr;
    QDockWidget* m_projDock = nullptr;
    TFrameProjTree* m_projTree = nullptr;
    TFrameRecentProj* m_recentProjs = nullptr;
    QDockWidget* m_animDock = nullptr;
    TFrameAnimationPanel* m_animPanel = nullptr;
    QPointer<TFormSpectrumIR> m_irWindow;
    QPointer<TFormSpectrumUV> m_uvWindow;
    QPointer<TFormSpectrumNMR> m_nmrWindow;
    QPointer<TFormQESummary> m_qeSummaryWindow;
    QPointer<TFormSubmitJob> m_jobController;
    QTimer* m_vibrationTimer = nullptr;
    TGroup<RVector3> m_vibrationBase;
    std::vector<RVector3> m_vibrationDisplacement;
    int m_vibrationStep = 0;
};
