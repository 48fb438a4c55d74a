#include "app/FormCommonWFlowSetting.h"
#include "jobs/ProjOpen.h"
#include "model/MainModel.h"
#include "support/RecordingInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

namespace {

TMainModel Water()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O", {0, 0, 0}));
    model.m_Atoms.Add(RAtom::Create("H", {0.96, 0, 0}));
    model.m_Atoms.Add(RAtom::Create("H", {-0.24, 0.93, 0}));
    return model;
}

void SetScanRow(QTableWidget* table, int row, const QString& keyword, const QString& values)
{
    if (table->rowCount() <= row) table->setRowCount(row + 1);
    table->setItem(row, 0, new QTableWidgetItem(keyword));
    table->setItem(row, 1, new QTableWidgetItem(values));
}

} // namespace

class FormCommonWFlowSettingTest : public QObject {
    Q_OBJECT
private slots:
    void StepsStayBetweenOneAndTheMaximum()
    {
        const TMainModel model = Water();
        TFormCommonWFlowSetting form(MopacWFlowFamily(), model);
        QCOMPARE(form.windowTitle(), QString("MOPAC Workflow Setup"));
        ScopedRecording recording;
        QVERIFY(!form.DelJobAt(0));
        QCOMPARE(recording.messages.back().text, std::string("At least one job is required."));
        while (form.GetNumJob() < form.GetNumJobMax()) QVERIFY(form.AddJobAt(form.GetNumJob()));
        QVERIFY(!form.AddJobAt(0));
        QCOMPARE(recording.messages.back().text, "The number of jobs reached the maximum (" +
                                                     std::to_string(form.GetNumJobMax()) + ")");
        while (form.GetNumJob() > 3) QVERIFY(form.DelJobAt(form.GetNumJob() - 1));

        // The third step continues from the first.
        form.StepList()->setCurrentRow(2);
        form.TaskBox()->setCurrentText("IR");
        form.ExtendFromEdit()->setText("1");
        emit form.ExtendFromEdit()->textEdited("1");
        QCOMPARE(form.StepList()->item(2)->text(), QString("Step 3: IR (Continue from Step 1)"));
        QCOMPARE(form.Steps()[2].GetValStr("TASK"), std::string("IR"));
        form.StepList()->setCurrentRow(0);
        QCOMPARE(form.ExtendFromEdit()->text(), QString("0"));

        form.ScanBox()->setChecked(true);
        SetScanRow(form.ScanTable(), 0, "HAMILTO", "AM1\nPM3\n");
        SetScanRow(form.ScanTable(), 1, "GNORM", "");
        form.ScanTable()->setCurrentCell(1, 1);
        recording.values = {"0.01", "0.02", "3"};
        form.EnterStep();
        QCOMPARE(form.Scans()[1].GetValues(), (std::vector<std::string>{"0.01", "0.03", "0.05"}));
        QCOMPARE(form.ConditionsLabel()->text(), QString("# Conditions: 6, # Jobs: 18"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save("/tmp/wflowsetting.png"));
    }

    void GeneratesIntoTheProjectAndImportsItsLatestSettings()
    {
        QTemporaryDir dir;
        const TMainModel model = Water();
        TProj proj;
        QVERIFY(CreateNewProj(dir.path().toStdString(), "P", model, proj));
        RSpotJobSetting setting;
        setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
        ScopedRecording recording;
        {
            TFormCommonWFlowSetting form(MopacWFlowFamily(), model);
            QVERIFY(!form.ImportLatest(proj));
            QVERIFY(form.AddJobAt(1));
            form.StepList()->setCurrentRow(1);
            form.TaskBox()->setCurrentText("IR");
            form.ScanBox()->setChecked(true);
            SetScanRow(form.ScanTable(), 0, "CHARGE", "");
            QVERIFY(!form.Generate(proj, setting));
            QVERIFY(recording.messages.back().text.find("Settings for parameter scan are invalid") != std::string::npos);
            SetScanRow(form.ScanTable(), 0, "CHARGE", "0\n2\n");
            const std::optional<RWFlowGenerated> made = form.Generate(proj, setting);
            QVERIFY(made);
            QCOMPARE(std::filesystem::path(made->m_settingFile).filename().string(), std::string("work1-4.zvpsmop"));
            QCOMPARE(made->m_jobs.size(), size_t(2));
        }
        TFormCommonWFlowSetting again(MopacWFlowFamily(), model);
        QVERIFY(again.ImportLatest(proj));
        QCOMPARE(again.GetNumJob(), 2);
        QCOMPARE(again.Steps()[1].GetValStr("TASK"), std::string("IR"));
        QVERIFY(again.ScanBox()->isChecked());
        QCOMPARE(again.Scans()[0].GetValues(), (std::vector<std::string>{"0", "2"}));
    }
};

QTEST_MAIN(FormCommonWFlowSettingTest)
#include "FormCommonWFlowSettingTest.moc"
