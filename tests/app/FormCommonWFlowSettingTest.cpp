/*
 * Drives the common workflow setup form without a real user, for several solver families. It
 * covers step count limits, task choice, continuing from earlier steps, parameter scans and
 * generating runs into a project. It also covers presets kept in a preferences folder, hand-edited
 * detail text, and continuing from earlier runs of a project. The helpers in the anonymous
 * namespace read the step tasks and combo box items and fill scan table rows. EditDetails answers
 * the modal details editor from a zero-delay timer. ScopedRecording answers questions and input
 * prompts from its queues, consumed in order, and records every message shown.
 */
#include "app/FormCommonWFlowSetting.h"
#include "app/FormWFlowPresetList.h"
#include "fileio/ModelFile.h"
#include "jobs/ProjJob.h"
#include "jobs/ProjOpen.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "support/LocalJobSetting.h"
#include "support/RecordingInteraction.h"
#include "support/SmallModels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>

namespace {

// Returns each step's TASK value, in step order.
std::vector<std::string> Tasks(const TFormCommonWFlowSetting& form)
{
    std::vector<std::string> tasks;
    for (const TCommonWFlowParam& step : form.Steps()) tasks.push_back(step.GetValStr("TASK"));
    return tasks;
}

// Returns the item texts in index order; an empty box gives an empty vector.
std::vector<std::string> Items(const QComboBox* box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

// The table grows when the row is past its end. Column 0 takes the keyword and column 1 the
// newline-separated values, and the table takes ownership of both new items.
void SetScanRow(QTableWidget* table, int row, const QString& keyword, const QString& values)
{
    if (table->rowCount() <= row) table->setRowCount(row + 1);
    table->setItem(row, 0, new QTableWidgetItem(keyword));
    table->setItem(row, 1, new QTableWidgetItem(values));
}

// Opens Details, lets edit turn the text shown into the new one, presses OK;
// the text the editor opened on.
QString EditDetails(TFormCommonWFlowSetting& form, const std::function<QString(const QString&)>& edit)
{
    // The timer must be set before the click, because clicking Details opens a modal editor and
    // does not return until it closes. The zero-delay callback then runs inside the editor's event
    // loop. It finds the editor as the active modal widget, records its text, puts in the edited
    // text and queues accept, so the dialog closes only after the callback has returned.
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* editor = QApplication::activeModalWidget();
        auto* text = editor->findChild<QPlainTextEdit*>();
        shown = text->toPlainText();
        text->setPlainText(edit(shown));
        QMetaObject::invokeMethod(editor, "accept", Qt::QueuedConnection);
    });
    QTest::mouseClick(form.DetailButton(), Qt::LeftButton);
    // shown was filled by the callback before the click returned.
    return shown;
}

} // namespace

class FormCommonWFlowSettingTest : public QObject {
    Q_OBJECT
private slots:
    // Checks that the step count stays between one and GetNumJobMax. Then it sets a task and a
    // continuation on a step and expands a scan range into values.
    void StepsStayBetweenOneAndTheMaximum()
    {
        const TMainModel model = WaterModel();
        TFormCommonWFlowSetting form(MopacWFlowFamily(), model);
        QCOMPARE(form.windowTitle(), QString("MOPAC Workflow Setup"));
        ScopedRecording recording;
        // Deleting the only step is refused, with a message saying why.
        QVERIFY(!form.DelJobAt(0));
        QCOMPARE(recording.messages.back().text, std::string("At least one job is required."));
        while (form.GetNumJob() < form.GetNumJobMax()) QVERIFY(form.AddJobAt(form.GetNumJob()));
        // At the maximum, adding a step is refused at any position, including the front. The
        // message names the maximum.
        QVERIFY(!form.AddJobAt(0));
        QCOMPARE(recording.messages.back().text, "The number of jobs reached the maximum (" +
                                                     std::to_string(form.GetNumJobMax()) + ")");
        while (form.GetNumJob() > 3) QVERIFY(form.DelJobAt(form.GetNumJob() - 1));

        // The third step continues from the first.
        form.StepList()->setCurrentRow(2);
        // ExtendFromEdit holds the step number to continue from. setText alone does not emit
        // textEdited in Qt, so the signal is emitted by hand to make the form react as if the user
        // had typed it.
        form.TaskBox()->setCurrentText("IR");
        form.ExtendFromEdit()->setText("1");
        emit form.ExtendFromEdit()->textEdited("1");
        QCOMPARE(form.StepList()->item(2)->text(), QString("Step 3: IR (Continue from Step 1)"));
        QCOMPARE(form.Steps()[2].GetValStr("TASK"), std::string("IR"));
        form.StepList()->setCurrentRow(0);
        // Step 1 continues from nothing, which the edit shows as "0".
        QCOMPARE(form.ExtendFromEdit()->text(), QString("0"));

        form.ScanBox()->setChecked(true);
        // Scan values are newline-separated, so HAMILTO gets the two values AM1 and PM3. The GNORM
        // row starts empty.
        SetScanRow(form.ScanTable(), 0, "HAMILTO", "AM1\nPM3\n");
        SetScanRow(form.ScanTable(), 1, "GNORM", "");
        form.ScanTable()->setCurrentCell(1, 1);
        // With the current cell in GNORM's value column, EnterStep asks for a start, a step and a
        // count. The answers 0.01, 0.02 and 3 expand to 0.01, 0.03 and 0.05.
        recording.values = {"0.01", "0.02", "3"};
        form.EnterStep();
        QCOMPARE(form.Scans()[1].GetValues(), (std::vector<std::string>{"0.01", "0.03", "0.05"}));
        // 2 HAMILTO values × 3 GNORM values give 6 conditions, and 6 conditions × 3 steps give 18
        // jobs.
        QCOMPARE(form.ConditionsLabel()->text(), QString("# Conditions: 6, # Jobs: 18"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The screenshot only checks that the form renders and can be saved. It is written to
        // /tmp.
        QVERIFY(form.grab().save("/tmp/wflowsetting.png"));
    }

    void GeneratesIntoTheProjectAndImportsItsLatestSettings()
    {
        QTemporaryDir dir;
        const TMainModel model = WaterModel();
        TProj proj;
        // CreateNewProj builds project "P" inside the temporary directory.
        QVERIFY(CreateNewProj(dir.path().toStdString(), "P", model, proj));
        RSpotJobSetting setting;
        setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
        ScopedRecording recording;
        {
            TFormCommonWFlowSetting form(MopacWFlowFamily(), model);
            // A new project holds no earlier settings, so ImportLatest fails.
            QVERIFY(!form.ImportLatest(proj));
            QVERIFY(form.AddJobAt(1));
            form.StepList()->setCurrentRow(1);
            form.TaskBox()->setCurrentText("IR");
            form.ScanBox()->setChecked(true);
            SetScanRow(form.ScanTable(), 0, "CHARGE", "");
            // A scan row with no values makes Generate fail, with a message about the invalid scan
            // settings.
            QVERIFY(!form.Generate(proj, setting));
            QVERIFY(recording.messages.back().text.find("Settings for parameter scan are invalid") != std::string::npos);
            // Two CHARGE values make Generate succeed. The test expects the setting file name
            // work1-4.zvpsmop and two jobs.
            SetScanRow(form.ScanTable(), 0, "CHARGE", "0\n2\n");
            const std::optional<RWFlowGenerated> made = form.Generate(proj, setting);
            QVERIFY(made);
            QCOMPARE(std::filesystem::path(made->m_settingFile).filename().string(), std::string("work1-4.zvpsmop"));
            QCOMPARE(made->m_jobs.size(), size_t(2));
        }
        // The first form has been destroyed by now, so everything this form imports must come from
        // what Generate left in the project.
        TFormCommonWFlowSetting again(MopacWFlowFamily(), model);
        // ImportLatest brings back the step count, the IR task, the scan check box and the scan
        // values.
        QVERIFY(again.ImportLatest(proj));
        QCOMPARE(again.GetNumJob(), 2);
        QCOMPARE(again.Steps()[1].GetValStr("TASK"), std::string("IR"));
        QVERIFY(again.ScanBox()->isChecked());
        QCOMPARE(again.Scans()[0].GetValues(), (std::vector<std::string>{"0", "2"}));
    }

    void PresetsFillTheStepsAndAreAddedEditedAndReset()
    {
        QTemporaryDir prefs;
        const TMainModel model = WaterModel();
        // Passing a preferences folder keeps the preset file inside the temporary directory.
        TFormCommonWFlowSetting form(MopacWFlowFamily(), model, nullptr, prefs.path().toStdString());
        const std::vector<std::string> builtIn{"Optimize+IR", "Optimize(TS)+IR", "Optimize(TS)+IRC"};
        QCOMPARE(Items(form.PresetBox()), builtIn);
        // No preset is selected at first, so the index is -1.
        QCOMPARE(form.PresetBox()->currentIndex(), -1);

        // activated is emitted directly because only a user choice emits it, and setCurrentIndex
        // would not. Preset 2 makes step 3 continue from step 1.
        emit form.PresetBox()->activated(2);
        QCOMPARE(Tasks(form), (std::vector<std::string>{"Optimize(TS)", "IRC(Forward)", "IRC(Reverse)"}));
        QCOMPARE(form.StepList()->item(2)->text(), QString("Step 3: IRC(Reverse) (Continue from Step 1)"));
        QCOMPARE(form.PresetName(), std::string("Optimize(TS)+IRC"));

        ScopedRecording recording;
        // Deleting step 2 leaves Optimize(TS) then IRC(Reverse). These are the steps saved in the
        // new preset.
        QVERIFY(form.DelJobAt(1));
        // AddPreset asks for a name, proposing the current preset's name. It reports success and
        // selects the new entry.
        recording.values = {"TS then IRC back"};
        QVERIFY(form.AddPreset());
        QCOMPARE(recording.asked.back().defaultValue, std::string("Optimize(TS)+IRC"));
        QCOMPARE(recording.messages.back().text, std::string("Successfully added preset \"TS then IRC back\""));
        QCOMPARE(form.PresetBox()->currentText(), QString("TS then IRC back"));
        // An empty optional as the answer to the name prompt makes AddPreset return false.
        recording.values = {std::nullopt};
        QVERIFY(!form.AddPreset());

        // The list editor: the new preset moved first and renamed, the
        // second built-in one deleted.
        TFormWFlowPresetList list(form.PresetFile().Names());
        // The new preset is at row 3, after the three built-ins, and four upward moves bring it to
        // row 0. The test expects the fourth move, made at the top, to leave the order as it is.
        // Deleting row 2 then removes Optimize(TS)+IR.
        list.List()->setCurrentRow(3);
        for (int i = 0; i < 4; ++i) list.MoveCurrent(-1);
        list.List()->item(0)->setText("Back");
        list.List()->setCurrentRow(2);
        list.DeleteCurrent();
        // ApplyPresetList stores the edited list. The renamed entry stays the current one.
        QVERIFY(form.ApplyPresetList(list.Entries()));
        QCOMPARE(Items(form.PresetBox()), (std::vector<std::string>{"Back", "Optimize+IR", "Optimize(TS)+IRC"}));
        QCOMPARE(form.PresetBox()->currentText(), QString("Back"));

        // Another window of the same user sees the kept list.
        TFormCommonWFlowSetting other(MopacWFlowFamily(), model, nullptr, prefs.path().toStdString());
        // A second form on the same preferences folder reads the stored list. Its preset 0 holds
        // the two steps saved earlier.
        QVERIFY(other.SelectPreset(0));
        QCOMPARE(Tasks(other), (std::vector<std::string>{"Optimize(TS)", "IRC(Reverse)"}));

        // ResetPreset asks first. No keeps the three current presets and returns false, while Yes
        // restores the built-ins and clears the selection and the preset name.
        recording.answers = {EMsgResult::No};
        QVERIFY(!form.ResetPreset());
        QCOMPARE(form.PresetBox()->count(), 3);
        recording.answers = {EMsgResult::Yes};
        QVERIFY(form.ResetPreset());
        QCOMPARE(Items(form.PresetBox()), builtIn);
        QCOMPARE(form.PresetBox()->currentIndex(), -1);
        QCOMPARE(form.PresetName(), std::string());
    }

    void DetailEditsShowAsModifiedAndAreDiscardedOnlyWhenAgreed()
    {
        QTemporaryDir prefs;
        const TMainModel model = WaterModel();
        TFormCommonWFlowSetting form(MopacWFlowFamily(), model, nullptr, prefs.path().toStdString());
        // The form is shown so that the Details button can open its modal editor.
        QVERIFY(form.SelectPreset(0));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.DetailButton()->text(), QString("Details..."));

        // The editor opens on the step's keyword text; OK keeps the edit.
        const QString shown = EditDetails(form, [](const QString&) { return QString("PM7 EF\nby hand\n\n"); });
        QVERIFY(shown.contains("EF"));
        QCOMPARE(shown.toStdString(), form.SimpleText(0));
        // rfind with position 0 checks that the raw text begins with the edited lines.
        QCOMPARE(form.Steps()[0].RawParamText().rfind("PM7 EF\nby hand\n", 0), size_t(0));
        QCOMPARE(form.DetailButton()->text(), QString("Details... (modified)"));
        QVERIFY(form.grab().save("/tmp/wflowdetail.png"));

        // The state belongs to the step shown.
        form.StepList()->setCurrentRow(1);
        // The modified mark follows the step shown: it is absent on step 2 and back on step 1.
        QCOMPARE(form.DetailButton()->text(), QString("Details..."));
        form.StepList()->setCurrentRow(0);
        QCOMPARE(form.DetailButton()->text(), QString("Details... (modified)"));

        ScopedRecording recording;
        const std::string discard = "Changes in Detail will be discarded. Are you sure you want to continue?";
        // Each case gives the answer to the discard question, the task expected afterwards, and
        // whether the hand edit survives.
        struct Case {
            EMsgResult answer;
            std::string task;
            bool modified;
        };
        // No keeps Optimize and the edit. Yes switches to Energy and drops the edit.
        for (const Case& c : {Case{EMsgResult::No, "Optimize", true}, Case{EMsgResult::Yes, "Energy", false}}) {
            recording.answers = {c.answer};
            form.TaskBox()->setCurrentText("Energy");
            QCOMPARE(recording.messages.back().text, discard);
            QCOMPARE(form.TaskBox()->currentText().toStdString(), c.task);
            QCOMPARE(form.Steps()[0].GetValStr("TASK"), c.task);
            QCOMPARE(form.Steps()[0].IsRawModified(), c.modified);
        }
        // With no hand edit left, changing the task asks nothing.
        const size_t asked = recording.messages.size();
        form.TaskBox()->setCurrentText("IR");
        QCOMPARE(recording.messages.size(), asked);

        // Closing the editor on the text it opened with is no edit.
        form.ApplyDetail(form.SimpleText(0));
        // Applying text equal to the form's own generated text leaves the step unmodified.
        QVERIFY(!form.Steps()[0].IsRawModified());

        // A preset replaces hand edits only when the user agrees.
        form.ApplyDetail("AM1 1SCF\n\n\n");
        // Choosing preset 1 over a hand edit asks first. No keeps the IR step, the edit and preset
        // 0, while Yes loads preset 1 and clears the modified mark.
        for (const Case& c : {Case{EMsgResult::No, "IR", true}, Case{EMsgResult::Yes, "Optimize(TS)", false}}) {
            recording.answers = {c.answer};
            emit form.PresetBox()->activated(1);
            QCOMPARE(recording.messages.back().text, discard);
            QCOMPARE(form.Steps()[0].GetValStr("TASK"), c.task);
            QCOMPARE(form.PresetBox()->currentIndex(), c.modified ? 0 : 1);
            QCOMPARE(form.DetailButton()->text(), QString(c.modified ? "Details... (modified)" : "Details..."));
        }
    }

    // Each solver with a keyword text offers its step's text for editing.
    void DetailsEditAStepOfEverySolverWithKeywords()
    {
        QTemporaryDir prefs;
        const TMainModel silicon = SiliconModel();
        // expected must appear in the text the editor opens on for the given task.
        struct Case {
            const RWFlowFamily* family;
            QString task;
            QString expected; // in the text the editor opens on
        };
        // Each family gets its own form built on the silicon model. The same preferences folder is
        // reused for both.
        for (const Case& c : {Case{&QEWFlowFamily(), "Optimize(Atom)", "calculation   = 'relax'"},
                              Case{&GaussianWFlowFamily(), "IR+Raman", "freq=raman"}}) {
            TFormCommonWFlowSetting form(*c.family, silicon, nullptr, prefs.path().toStdString());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.TaskBox()->setCurrentText(c.task);
            QVERIFY(form.DetailButton()->isEnabled());
            QCOMPARE(form.DetailButton()->text(), QString("Details..."));
            // The edit keeps the generated text and appends a marker line. The test then looks for
            // that marker in the raw text.
            const QString shown = EditDetails(form, [](const QString& text) { return text + "\n! by hand\n"; });
            QVERIFY2(shown.contains(c.expected), qPrintable(shown));
            QVERIFY(form.Steps()[0].IsRawModified());
            QVERIFY(form.Steps()[0].RawParamText().find("! by hand") != std::string::npos);
            QCOMPARE(form.DetailButton()->text(), QString("Details... (modified)"));
        }
    }

    void ContinuesFromAnEarlierRunWhenTheUserSaysSo()
    {
        QTemporaryDir dir, prefs;
        const TMainModel water = WaterModel();
        TProj proj;
        QVERIFY(CreateNewProj(dir.path().toStdString(), "P", water, proj));
        ScopedRecording recording;
        {
            TFormCommonWFlowSetting form(MopacWFlowFamily(), water, nullptr, prefs.path().toStdString());
            // A project with no runs makes AskContinue return false without asking anything.
            QVERIFY(!form.AskContinue(proj, ""));
            QVERIFY(recording.messages.empty());
        }
        // Ammonia has 4 atoms and water 3, so the atom count shows which model the form ended up
        // with.
        TMainModel ammonia;
        ammonia.m_Atoms.Add(RAtom::Create("N", {0, 0, 0}));
        for (const RVector3& h : {RVector3{1.0, 0, -0.3}, RVector3{-0.5, 0.87, -0.3}, RVector3{-0.5, -0.87, -0.3}})
            ammonia.m_Atoms.Add(RAtom::Create("H", h));
        // Two local MOPAC jobs are created. The first saves ammonia as its input model and the
        // second saves water, each next to a trivial run.sh script.
        for (const char* name : {"first", "second"})
            QVERIFY(CreateProjJob(proj, ERemoteSolver::SOLVER_MOPAC, "EF", LocalSetting(),
                                  [&](const std::string& folder, RSaveProjResult& files) {
                                      std::string error;
                                      files.m_sJobScript = "run.sh";
                                      // The callback fails if either the script or the model file
                                      // cannot be written.
                                      return WriteFileAtomically(folder + "/run.sh", "true\n") &&
                                             SaveModelFile(folder + "/input.zvm", std::string(name) == "first" ? ammonia : water,
                                                           error);
                                  }));
        // The test relies on folders[0] being the first, ammonia, job and folders[1] the second,
        // water, job.
        const std::vector<std::string> folders = proj.GetListWorkDir();
        struct Case {
            EMsgResult answer;
            std::string selected;
            int atoms;
            std::string from; // empty: from nothing
        };
        // Without a selection the latest folder is the one.
        for (const Case& c : {Case{EMsgResult::Yes, "", 3, folders[1]}, Case{EMsgResult::No, folders[0], 3, ""},
                              Case{EMsgResult::Yes, folders[0], 4, folders[0]}}) {
            // Yes with no selection continues from the latest folder, which holds water, so 3
            // atoms. No with the first folder keeps the form's water, again 3 atoms. Yes with the
            // first folder loads ammonia, 4 atoms.
            TFormCommonWFlowSetting form(MopacWFlowFamily(), water, nullptr, prefs.path().toStdString());
            recording.answers = {c.answer};
            // AskContinue and DoExtend are both true exactly when a continuation was chosen. Step
            // 1's label then names the folder it continues from.
            QCOMPARE(form.AskContinue(proj, c.selected), !c.from.empty());
            QCOMPARE(recording.messages.back().text, std::string("Do you want to continue from previous run?"));
            QCOMPARE(form.Model().GetAtomCount(), c.atoms);
            QCOMPARE(form.DoExtend(), !c.from.empty());
            const QString first = form.StepList()->item(0)->text();
            QCOMPARE(first, c.from.empty() ? QString("Step 1: Energy")
                                           : QString::fromStdString("Step 1: Energy (Continue from " + c.from + ")"));
            // Generation is checked only when a folder was selected.
            if (c.selected.empty()) continue;
            const std::optional<RWFlowGenerated> made = form.Generate(proj, LocalSetting());
            QVERIFY(made);
            TProj onDisk;
            QVERIFY(onDisk.ReadFile(proj.GetFileProj()));
            const std::string made0 = std::filesystem::path(made->m_folders[0][0]).filename().string();
            // The project file on disk records, as the parent of the first generated folder, the
            // folder continued from. It records an empty string when no continuation was chosen.
            QCOMPARE(onDisk.GetDictParent().at(made0), c.from);
            if (c.from.empty()) continue;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.grab().save("/tmp/wflowcontinue.png"));
        }
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed for the Q_OBJECT class in this file.
QTEST_MAIN(FormCommonWFlowSettingTest)
#include "FormCommonWFlowSettingTest.moc"
