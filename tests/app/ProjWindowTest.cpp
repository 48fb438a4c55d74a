/*
 * Drives the main window's project features on projects made inside a temporary test home. It
 * covers the save-project dialog, the File menu and the command line, the project tree with its
 * job states, folder deletion, the workflow and job-file viewers, and the recent-projects list.
 * Helpers make a project at a named location, then write Gaussian jobs straight into its project
 * file with a chosen status and fetch state. The window is then made to reload, or left to notice
 * the change itself. Messages are captured by ScopedRecording, and modal dialogs are answered by
 * OnNextModalDialog handlers set before the action that opens them.
 */
#include "app/FormMain.h"
#include "app/FormSaveProj.h"
#include "app/FormTextEditor.h"
#include "app/FrameProjTree.h"
#include "app/FrameRecentProj.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "support/GuiTestHome.h"
#include "support/NextDialog.h"
#include "support/RecordingInteraction.h"
#include "support/TriggerAction.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The project panes of the main window on projects made in a test home.
class ProjWindowTest : public QObject {
    Q_OBJECT
private slots:
    // One home serves the whole class, so folders made by Folder outlive each test; that is why
    // every test picks its own location name.
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    void dialogProposesAFreeNameChecksItAndOverwritesOnYes()
    {
        const QString loc = Folder("dialog");
        // With "project" taken, the dialog must propose project_1; calc is set up as an existing
        // project with a job folder, to be overwritten.
        fs::create_directories(ProjDirOf(loc.toStdString(), "project"));
        const std::string old = ProjFileOf(loc.toStdString(), "calc");
        fs::create_directories(fs::path(old).parent_path() / "work1_GAU_OPT");
        std::ofstream(old) << "<zvpj/>";
        // The arbitrary location kind lets the folder box decide where the project goes.
        TEnv::Settings().Values().m_file.m_projLoc = TFormSaveProj::LocArbitrary;

        TFormSaveProj dialog(QString(), nullptr);
        dialog.FolderBox()->setCurrentText(loc);
        QCOMPARE(dialog.NameEdit()->text(), QString("project_1"));

        ScopedRecording recorder;
        dialog.NameEdit()->setText("lammps");
        // lammps is refused and the result stays Rejected, so the same dialog can be tried again.
        dialog.SaveC();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.NameEdit()->setText("calc");
        // The Yes answers the overwrite question; afterwards the old project folder is gone and
        // the dialog returns its file path.
        recorder.answers = {EMsgResult::Yes};
        dialog.SaveC();
        QCOMPARE(Texts(recorder), (QStringList{"Project name entered is not allowed.",
                                               "\"calc.zvpj\" already exists. Do you want to overwrite ?"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ProjFile(), QString::fromStdString(old));
        QVERIFY(!fs::exists(fs::path(old).parent_path()));
    }

    void dialogRemembersTheLocationKind()
    {
        TEnv::Settings().Values().m_file.m_projLoc = TFormSaveProj::LocArbitrary;
        const QString last = Folder("last");
        TFormSaveProj dialog(last, nullptr);
        // Choosing last-opened makes Location the folder passed to the constructor; saving also
        // stores this kind in the settings, and a new dialog restores it as the checked button.
        dialog.LocationKinds()->button(TFormSaveProj::LocLastOpened)->click();
        QCOMPARE(dialog.Location(), last);
        dialog.SaveC();
        QCOMPARE(dialog.ProjFile(), QString::fromStdString(ProjFileOf(last.toStdString(), "project")));
        QCOMPARE(TEnv::Settings().Values().m_file.m_projLoc, int(TFormSaveProj::LocLastOpened));

        TFormSaveProj again(last, nullptr);
        QCOMPARE(again.LocationKinds()->checkedId(), int(TFormSaveProj::LocLastOpened));
    }

    void newProjectFromTheFileMenuHoldsTheCurrentStructure()
    {
        TFormMain window;
        // The sample ethanol has 9 atoms; the new project keeps them in temp.zvm inside the
        // project folder.
        QVERIFY(window.OpenFile(Sample()));
        TEnv::Settings().Values().m_file.m_projLoc = TFormSaveProj::LocArbitrary;
        const QString loc = Folder("menu");
        OnNextModalDialog([loc](QDialog* dialog) {
            auto* form = qobject_cast<TFormSaveProj*>(dialog);
            QVERIFY(form);
            form->FolderBox()->setCurrentText(loc);
            form->SaveC();
        });
        TriggerAction(window, "New &Project...");

        const std::string projFile = ProjFileOf(loc.toStdString(), "project");
        QCOMPARE(window.Proj().GetFileProj(), projFile);
        QCOMPARE(window.Model().GetFilePath(), (fs::path(projFile).parent_path() / "temp.zvm").string());
        QCOMPARE(window.Model().GetAtomCount(), 9);
        QVERIFY(window.windowTitle().contains("project: temp.zvm"));
        // The new project goes to the front of the used-projects history and to the first row of
        // the recent pane, whose tooltip comes from GetHintMsg.
        QCOMPARE(TEnv::Settings().Values().m_fileHistory.m_usedProjects.front(), projFile);
        QTreeWidget* recent = window.RecentProjects()->List();
        QCOMPARE(recent->topLevelItem(0)->text(0), QString("project"));
        QCOMPARE(recent->topLevelItem(0)->toolTip(0), QString::fromStdString(GetHintMsg(projFile)));
        // A new project has no working folders, so the tree is empty.
        QCOMPARE(window.ProjTree()->Tree()->topLevelItemCount(), 0);

        // The project's structure was opened last, yet a new project goes beside it, not inside.
        QString lastOpened;
        OnNextModalDialog([&lastOpened](QDialog* dialog) {
            auto* form = qobject_cast<TFormSaveProj*>(dialog);
            // The handler only reads where last-opened points, then rejects, so no second project
            // is made.
            form->LocationKinds()->button(TFormSaveProj::LocLastOpened)->click();
            lastOpened = form->Location();
            form->reject();
        });
        TriggerAction(window, "New &Project...");
        QCOMPARE(lastOpened, loc);
    }

    void projectOnTheCommandLineIsCreatedThenOpened()
    {
        // "<location>/demo.zvpj" names the project demo at location, made on first use.
        const std::string named = Folder("cmdline").toStdString() + "/demo.zvpj";
        // The window must end up with ProjFileOf(location, "demo"), not the path given on the
        // command line.
        const std::string projFile = ProjFileOf(Folder("cmdline").toStdString(), "demo");
        {
            TFormMain window;
            ScopedRecording noMessages;
            // The structure given before -project goes into the new project, 9 atoms, with no
            // message.
            window.RunCommandLine({Sample().toStdString(), "-project", named});
            QCOMPARE(window.Proj().GetFileProj(), projFile);
            QCOMPARE(window.Model().GetAtomCount(), 9);
            QCOMPARE(Texts(noMessages), QStringList());
        }
        // The first window is in its own block, so it is destroyed before this one opens the
        // project made above.
        TFormMain window;
        ScopedRecording noMessages;
        // Ethanol's 9 atoms drop to 3, the count left once its 6 hydrogens are gone.
        window.RunCommandLine({"-project", named, "-hdel"});
        QCOMPARE(Texts(noMessages), QStringList());
        QCOMPARE(window.Proj().GetFileProj(), projFile);
        QCOMPARE(window.Model().GetFilePath(), (fs::path(projFile).parent_path() / "temp.zvm").string());
        QCOMPARE(window.Model().GetAtomCount(), 3); // the options after it act on the project's structure
    }

    void closingWithAProjectAsksToOverwriteItsStructure()
    {
        TFormMain window;
        NewProject(window, "close");
        // Appending a structure leaves changes to save, so closing asks; Cancel keeps the window
        // open and close returns false.
        QVERIFY(window.AppendFile(Sample()));
        ScopedRecording recorder;
        recorder.answers = {EMsgResult::Cancel};
        QVERIFY(!window.close());
        QCOMPARE(Texts(recorder), QStringList{"Do you want to overwrite and save changes?"});
    }

    void treeShowsEachFolderWithItsStatusAndColour()
    {
        TFormMain window;
        ScopedRecording noMessages;
        const std::string projFile = NewProject(window, "tree");
        TProj jobs = Reread(projFile);
        // Two folders under opt and a top-level aborted one follow; all four appear as top-level
        // rows, in GetStrWorkDirTree order.
        const std::string opt = AddJob(jobs, "", "end", "local", true);
        AddJob(jobs, opt, "run", "local", true);
        AddJob(jobs, opt, "calc_end", "no", false);
        AddJob(jobs, "", "abort", "local", true);
        window.ProjTree()->ReloadC();

        QTreeWidget* tree = window.ProjTree()->Tree();
        QCOMPARE(tree->topLevelItemCount(), 4);
        // Row 3, calc_end with a remote setting, reads END(Rem) and Remote; row 2, run with local
        // fetch, shows RUN with an empty output cell.
        QCOMPARE(Column(tree, TFrameProjTree::ColStatus), (QStringList{"END", "RUN", "END(Rem)", "ABORT"}));
        QCOMPARE(Column(tree, TFrameProjTree::ColOutput), (QStringList{"Local", "", "Remote", "Local"}));
        const std::vector<std::string> lines = jobs.GetStrWorkDirTree();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(tree->topLevelItem(row)->text(TFrameProjTree::ColFolder), QString::fromStdString(lines[row]));
        // Row 2's description is the text given to InitForJob, "step", followed by " (1)".
        QCOMPARE(tree->topLevelItem(1)->text(TFrameProjTree::ColSolver), QString("Gaussian"));
        QCOMPARE(tree->topLevelItem(1)->text(TFrameProjTree::ColDesc), QString("step (1)"));
        QCOMPARE(tree->topLevelItem(2)->toolTip(TFrameProjTree::ColStatus),
                 QString("END (All output files left on remote server)"));

        // Each state its own tint, the same over the whole row.
        QSet<QRgb> tints;
        for (int row = 0; row < 4; ++row) {
            const QColor tint = tree->topLevelItem(row)->background(TFrameProjTree::ColDesc).color();
            QCOMPARE(tree->topLevelItem(row)->background(TFrameProjTree::ColFolder).color(), tint);
            tints.insert(tint.rgb());
        }
        // Four rows but three distinct tints, so exactly two rows share a colour.
        QCOMPARE(tints.size(), 3);
        // The header counts running jobs: one RUN row gives RUN(1).
        QVERIFY(window.ProjTree()->Header()->text().contains("RUN(1)"));
        QCOMPARE(Texts(noMessages), QStringList());
    }

    void treeFollowsTheFileAndKeepsTheSelection()
    {
        TFormMain window;
        ScopedRecording noMessages;
        window.show();
        const std::string projFile = NewProject(window, "follow");
        TProj jobs = Reread(projFile);
        AddJob(jobs, "", "end", "local", true);
        const std::string second = AddJob(jobs, "", "run", "local", true);
        AddJob(jobs, "", "new", "local", true);
        QTreeWidget* tree = window.ProjTree()->Tree();
        // The jobs were written to the file by hand, not through the window; the shown window's
        // tree must pick them up on its own within 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 3, 2000);

        tree->setCurrentItem(tree->topLevelItem(1));
        // Item pointers are kept to check that a reload updates the existing rows instead of
        // rebuilding them.
        const QList<QTreeWidgetItem*> before = Rows(tree);
        window.ProjTree()->ReloadC();
        QTest::qWait(1200); // and a tick of the timer
        QCOMPARE(Rows(tree), before);

        // The job manager's view: another instance ends the running job.
        TProj outside = Reread(projFile);
        // A separate TProj edits and saves the file; the tree must show END while the selection
        // stays on the same folder.
        outside.GetWorkDirNode(second)->m_sJobStatus = "end";
        QVERIFY(outside.SaveFile());
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(1)->text(TFrameProjTree::ColStatus), QString("END"), 2000);
        QCOMPARE(window.ProjTree()->SelectedWorkDir(), QString::fromStdString(second));
        QCOMPARE(Texts(noMessages), QStringList());
    }

    void deletesAWorkingFolderWithItsContinuations()
    {
        TFormMain window;
        const std::string projFile = NewProject(window, "delete");
        const fs::path projDir = fs::path(projFile).parent_path();
        TProj jobs = Reread(projFile);
        const std::string keep = AddJob(jobs, "", "end", "local", true);
        const std::string gone = AddJob(jobs, "", "end", "local", true);
        const std::string child = AddJob(jobs, gone, "run", "local", true);
        std::ofstream(projDir / "canary.txt") << "stays";
        window.ProjTree()->ReloadC();
        QTreeWidget* tree = window.ProjTree()->Tree();
        tree->setCurrentItem(tree->topLevelItem(1));
        // Opening the middle folder's input makes it the window's current file, so deleting that
        // folder must switch the window to temp.zvm.
        window.ProjTree()->OpenInputAction()->trigger();
        QCOMPARE(window.Model().GetFilePath(), (projDir / gone / "input.zvm").string());

        ScopedRecording recorder;
        recorder.answers = {EMsgResult::Yes};
        window.ProjTree()->DeleteAction()->trigger();
        const QString folder = QString::fromStdString((projDir / gone).string());
        // Three messages in order: the confirmation answered Yes, a note that the current file
        // changes, then success.
        QCOMPARE(Texts(recorder),
                 (QStringList{"Are you sure you want to delete all files and folders under " + folder + "?",
                              "NOTE: Current file will be changed to " +
                                  QString::fromStdString((projDir / "temp.zvm").string()) + ".",
                              "Successfully deleted."}));
        QVERIFY(!fs::exists(projDir / gone));
        // The child folder goes with its parent, while the sibling and the canary file stay.
        QVERIFY(!fs::exists(projDir / child));
        QVERIFY(fs::exists(projDir / keep));
        QVERIFY(fs::exists(projDir / "canary.txt"));
        QCOMPARE(window.Model().GetFilePath(), (projDir / "temp.zvm").string());
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(Reread(projFile).GetListWorkDir(), std::vector<std::string>{keep});
        // The job settings were written by another instance; the window's save keeps them.
        QCOMPARE(Reread(projFile).GetJobNames().size(), size_t{3});
    }

    void deletesTheNodeOfAFolderGoneByHand()
    {
        TFormMain window;
        const std::string projFile = NewProject(window, "byhand");
        TProj jobs = Reread(projFile);
        const std::string gone = AddJob(jobs, "", "abort", "local", true);
        // The folder is removed from disk first; deleting from the tree must still drop its node
        // from the project file.
        fs::remove_all(fs::path(projFile).parent_path() / gone);
        window.ProjTree()->ReloadC();
        window.ProjTree()->Tree()->setCurrentItem(window.ProjTree()->Tree()->topLevelItem(0));
        ScopedRecording recorder;
        recorder.answers = {EMsgResult::Yes};
        window.ProjTree()->DeleteAction()->trigger();
        QCOMPARE(Texts(recorder).back(), QString("Successfully deleted."));
        QCOMPARE(window.ProjTree()->Tree()->topLevelItemCount(), 0);
        QCOMPARE(Reread(projFile).GetNumWorkDir(), 0);
    }

    void declinedDeleteKeepsEverything()
    {
        TFormMain window;
        const std::string projFile = NewProject(window, "decline");
        TProj jobs = Reread(projFile);
        const std::string only = AddJob(jobs, "", "end", "local", true);
        window.ProjTree()->ReloadC();
        window.ProjTree()->Tree()->setCurrentItem(window.ProjTree()->Tree()->topLevelItem(0));
        ScopedRecording recorder;
        recorder.answers = {EMsgResult::No};
        window.ProjTree()->DeleteAction()->trigger();
        // No stops after the single confirmation: no success message, and the folder and row stay.
        QCOMPARE(recorder.messages.size(), size_t{1});
        QVERIFY(fs::exists(fs::path(projFile).parent_path() / only));
        QCOMPARE(window.ProjTree()->Tree()->topLevelItemCount(), 1);
    }

    void workingFolderShowsTheWorkflowThatMadeIt()
    {
        TFormMain window;
        const std::string projFile = NewProject(window, "wflow");
        TProj jobs = Reread(projFile);
        const std::string first = AddJob(jobs, "", "end", "local", true);
        const std::string second = AddJob(jobs, first, "end", "local", true);
        // Row 1's workflow viewer must show exactly this file's text, while row 0 finds no
        // workflow and reports failure.
        std::ofstream(jobs.GetAbsPathWorkDir("work2-3.zvpsgau")) << "#STEP_BEGIN\nTASK = IR\n#STEP_END\n";
        window.ProjTree()->ReloadC();
        QTreeWidget* tree = window.ProjTree()->Tree();
        QString shown;
        tree->setCurrentItem(tree->topLevelItem(1));
        OnNextModalDialog([&](QDialog* dialog) {
            // The text is copied inside the handler, while the dialog still exists, before it is
            // rejected.
            if (auto* editor = qobject_cast<TFormTextEditor*>(dialog)) shown = editor->Text()->toPlainText();
            dialog->reject();
        });
        window.ProjTree()->ShowWorkflowAction()->trigger();
        QCOMPARE(shown, QString("#STEP_BEGIN\nTASK = IR\n#STEP_END\n"));

        ScopedRecording recorder;
        tree->setCurrentItem(tree->topLevelItem(0));
        window.ProjTree()->ShowWorkflowAction()->trigger();
        QCOMPARE(Texts(recorder), QStringList{"Failed to obtain proper working folders."});
    }

    // The job files of a folder open in the text viewer; a local job has no controller.
    void localFolderShowsJobFilesButNoController()
    {
        TFormMain window;
        const std::string projFile = NewProject(window, "jobfiles");
        TProj jobs = Reread(projFile);
        const std::string only = AddJob(jobs, "", "end", "local", true);
        std::ofstream(fs::path(jobs.GetAbsPathWorkDir(only)) / "submit_command.txt") << "qsub job.pbs\n";
        window.ProjTree()->ReloadC();
        window.ProjTree()->Tree()->setCurrentItem(window.ProjTree()->Tree()->topLevelItem(0));
        QString shown;
        OnNextModalDialog([&](QDialog* dialog) {
            if (auto* editor = qobject_cast<TFormTextEditor*>(dialog)) shown = editor->Text()->toPlainText();
            dialog->reject();
        });
        // The first job-file action shows submit_command.txt; the last looks for
        // remotejob_stderr.txt, which this local folder lacks.
        window.ProjTree()->JobFileActions().front()->trigger();
        QCOMPARE(shown, QString("qsub job.pbs\n"));

        ScopedRecording recorder;
        window.ProjTree()->JobFileActions().back()->trigger();
        QVERIFY(Texts(recorder).back().endsWith("remotejob_stderr.txt was not found."));
        // All three remote-only actions give the same refusal for a local folder.
        for (QAction* action : {window.ProjTree()->ControllerAction(), window.ProjTree()->ReceiveAllAction(),
                                window.ProjTree()->DeleteRemoteAction()}) {
            action->trigger();
            QCOMPARE(Texts(recorder).back(), QString("Failed to open Job/Server Controller because selected "
                                                     "working folder was not configured as remote job."));
        }
    }

    void recentListFollowsStatusOpensAndDeletesAProject()
    {
        TFormMain window;
        const std::string projFile = NewProject(window, "recent");
        TProj jobs = Reread(projFile);
        AddJob(jobs, "", "abort", "local", true);
        // A second project pushes the first to row 1 of the recent list; after Refresh it shows
        // the ABORT(1/1) summary and a tint.
        NewProject(window, "recent2");
        TFrameRecentProj* pane = window.RecentProjects();
        pane->Refresh();
        QTreeWidgetItem* row = pane->List()->topLevelItem(1);
        QCOMPARE(row->data(0, Qt::UserRole).toString().toStdString(), projFile);
        QCOMPARE(row->text(1), QString("ABORT(1/1)"));
        QVERIFY(row->background(0).color() != QColor());

        // Emitting the double-click signal opens that project in the window, with its one folder
        // in the tree.
        emit pane->List()->itemDoubleClicked(row, 0);
        QCOMPARE(window.Proj().GetFileProj(), projFile);
        QCOMPARE(window.ProjTree()->Tree()->topLevelItemCount(), 1);
        // Once opened, the project is back at row 0, and that is the row deleted next.
        row = pane->List()->topLevelItem(0);
        std::ofstream(Folder("recent").toStdString() + "/canary.txt") << "stays";
        pane->List()->setCurrentItem(row);
        ScopedRecording recorder;
        recorder.answers = {EMsgResult::Yes};
        pane->DeleteAction()->trigger();
        QCOMPARE(Texts(recorder).front(), QString("Are you sure you want to delete all files of project?"));
        // Only the project folder goes: the canary beside it stays, the window drops the project,
        // and no row keeps its path.
        QVERIFY(!fs::exists(fs::path(projFile).parent_path()));
        QVERIFY(fs::exists(Folder("recent").toStdString() + "/canary.txt"));
        QVERIFY(window.Proj().GetFileProj().empty());
        for (int i = 0; i < pane->List()->topLevelItemCount(); ++i)
            QVERIFY(pane->List()->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() != projFile);
    }

    void screenshotOfNestedJobs()
    {
        TFormMain window;
        ScopedRecording noMessages;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(Sample()));
        const std::string projFile = NewProject(window, "shot");
        TProj jobs = Reread(projFile);
        const std::string opt = AddJob(jobs, "", "end", "local", true);
        // Remote jobs with fetch states "part" and "no" mix the states shown in the nested
        // screenshot.
        const std::string freq = AddJob(jobs, opt, "end", "part", false);
        AddJob(jobs, freq, "run", "no", false);
        AddJob(jobs, opt, "calc_end", "no", false);
        const std::string scan = AddJob(jobs, "", "abort", "local", true);
        AddJob(jobs, scan, "new", "local", true);
        AddJob(jobs, "", "pend", "no", false);
        window.ProjTree()->ReloadC();
        window.RecentProjects()->Refresh();
        window.ProjTree()->Tree()->setCurrentItem(window.ProjTree()->Tree()->topLevelItem(1));
        QTest::qWait(200);
        // Saved to a fixed path for viewing; only the success of the save is checked.
        QVERIFY(window.grab().save("/tmp/projtree.png"));
        QCOMPARE(Texts(noMessages), QStringList());
    }

private:
    static QString Sample() { return QString(ZELVANE_SHARE_DIR) + "/samples/ethanol.xyz"; }

    // Each name gets its own folder under locations/ in the test home, made if missing.
    QString Folder(const QString& name)
    {
        const QString path = m_home.filePath("locations/" + name);
        fs::create_directories(path.toStdString());
        return path;
    }

    // A project "project" at a location of its own, open in the window.
    std::string NewProject(TFormMain& window, const QString& location)
    {
        const std::string projFile = ProjFileOf(Folder(location).toStdString(), "project");
        // An empty string tells the caller the project could not be made.
        if (!window.CreateProject(QString::fromStdString(projFile))) return {};
        return projFile;
    }

    static TProj Reread(const std::string& projFile)
    {
        TProj proj;
        // Reads the file afresh, so tests see what is on disk, not the window's copy.
        proj.ReadFile(projFile);
        return proj;
    }

    // Starts a Gaussian job as a solver's set-up does and saves the project
    // with the job in the given state; the new folder's name.
    static std::string AddJob(TProj& proj, const std::string& parent, const std::string& status,
                              const std::string& fetch, bool local)
    {
        // A new working folder with the prefix work is chosen and made, then filled with the
        // sample as input.zvm.
        const std::string dir = proj.GetWorkDirNew(ERemoteSolver::SOLVER_G16, "OPT", "work");
        fs::create_directories(dir);
        TMainModel model;
        if (!LoadStructure(Sample().toStdString(), model) || !SaveStructure(dir + "/input.zvm", model)) return {};
        // The parent is passed as an absolute path, or as empty for a top-level folder.
        if (!proj.UpdateProjFile(dir, parent.empty() ? "" : proj.GetAbsPathWorkDir(parent), "OPT",
                                 ERemoteSolver::SOLVER_G16))
            return {};
        const std::string job = proj.GetNextJobName();
        RSpotJobSetting setting;
        setting.m_Result = local ? EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL
                                 : EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE;
        setting.m_sProfile = local ? "" : "cluster";
        TWorkDirNode* node = proj.GetWorkDirNode(dir);
        // The node becomes a job with run.bat, input.zvm and gau.log and the description "step",
        // then takes the requested status and fetch state.
        node->InitForJob(local, job, 0, RSaveProjResult{"run.bat", "", "input.zvm", "gau.log", "", ""}, {}, {},
                         "step");
        node->m_sJobStatus = status;
        node->m_sFetchStatus = fetch;
        // The setting is stored under the job's name; local=false with profile cluster is what the
        // tree shows as Remote.
        proj.SetSpotJobSetting(job, setting);
        proj.SaveFile();
        // Only the folder's name is returned; callers join it to the project folder or pass it to
        // GetWorkDirNode.
        return fs::path(dir).filename().string();
    }

    static QStringList Texts(const RecordingInteraction& recorder)
    {
        QStringList texts;
        for (const RUserMessage& m : recorder.messages) texts << QString::fromStdString(m.text);
        return texts;
    }
    // One column's text for each top-level row, top to bottom.
    static QStringList Column(QTreeWidget* tree, int column)
    {
        QStringList cells;
        for (int row = 0; row < tree->topLevelItemCount(); ++row) cells << tree->topLevelItem(row)->text(column);
        return cells;
    }
    // Item pointers, compared to tell whether a reload kept the same items.
    static QList<QTreeWidgetItem*> Rows(QTreeWidget* tree)
    {
        QList<QTreeWidgetItem*> rows;
        for (int row = 0; row < tree->topLevelItemCount(); ++row) rows << tree->topLevelItem(row);
        return rows;
    }

    QTemporaryDir m_home;
};

QTEST_MAIN(ProjWindowTest)
#include "ProjWindowTest.moc"
