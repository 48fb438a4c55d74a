// A MOPAC job from the window: set-up dialog, job dialog, the project tree
// following the job to its end, and its result read back. Runs Debian's mopac.
#include "app/FormMain.h"
#include "app/FormMopacSetting.h"
#include "app/FormSpotJobSetting.h"
#include "app/FrameProjTree.h"
#include "jobs/Env.h"
#include "jobs/Proj.h"
#include "jobs/ProjJob.h"
#include "jobs/ProjPaths.h"
#include "support/GuiTestHome.h"
#include "support/NextDialog.h"
#include "support/RecordingInteraction.h"
#include "support/TriggerAction.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

class MopacJobWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    void setupDialogKeepsTheKeywordText()
    {
        // Built with no stored keywords, the preview shows the default keyword line, the title
        // Zelvane, a blank line and a %ZV_ZMAT% line.
        TFormMopacSetting dialog({});
        QCOMPARE(dialog.Preview()->toPlainText(),
                 QString("AM1 EF PRECISE GNORM=0.05 NOINTER GRAPHF VECTORS MMOK\nZelvane\n\n%ZV_ZMAT%\n"));
        dialog.HamiltonianBox()->setCurrentText("PM7");
        dialog.MethodBox()->setCurrentText("1SCF");
        QVERIFY(dialog.Preview()->toPlainText().startsWith("PM7 1SCF PRECISE"));
        // A non-numeric charge makes accept refuse: the result stays Rejected and exactly one
        // message is recorded.
        dialog.ChargeEdit()->setText("x");
        ScopedRecording recorder;
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // stays open
        QCOMPARE(recorder.messages.size(), size_t(1));
    }

    void jobFromTheWindowRunsEndsAndOpensItsResult()
    {
        // The whole scenario runs twice, once through the job manager and once running MOPAC
        // directly.
        for (const bool viaJM : {true, false}) {
            TEnv::Settings().Values().m_calculation.m_mopacRunWithJM = viaJM;
            TEnv::Settings().Values().m_calculation.m_jmIdleSeconds = 1;
            // Saving must happen before the window starts the job, since the job manager reads its
            // own copy of these settings.
            TEnv::SaveSettings(); // the job manager reads its own copy
            // The job-manager location holds spaces, a command substitution and a lone quote; the
            // canary checks at the end expect no canary file in either folder, so the path was
            // never run by a shell.
            const QString loc = m_home.filePath(viaJM ? "jm a b $(touch canary);'q" : "direct a b");
            fs::create_directories(loc.toStdString());
            const std::string xyz = loc.toStdString() + "/water.xyz";
            std::ofstream(xyz) << "3\nwater\nO 0 0 0\nH 1.0 0 0\nH -0.3 0.9 0\n";

            TFormMain window;
            QVERIFY(window.OpenFile(QString::fromStdString(xyz)));
            const std::string projFile = ProjFileOf(loc.toStdString(), "W");
            QVERIFY(window.CreateProject(QString::fromStdString(projFile)));

            // The handler must be registered before TriggerAction, because it answers the next
            // modal dialog that opens.
            OnNextModalDialog([](QDialog* dialog) {
                auto* form = qobject_cast<TFormMopacSetting*>(dialog);
                QVERIFY(form);
                form->HamiltonianBox()->setCurrentText("PM7");
                form->accept();
            });
            TriggerAction(window, "&MOPAC Setup...");
            // The model's first keyword line now starts with the chosen PM7 followed by EF.
            QCOMPARE(QString::fromStdString(window.Model().m_strList1.front()).left(7), QString("PM7 EF "));

            ScopedRecording recorder;
            OnNextModalDialog([](QDialog* dialog) {
                auto* form = qobject_cast<TFormSpotJobSetting*>(dialog);
                QVERIFY(form);
                form->PrefixEdit()->setText("work2");
                // A prefix ending in a digit is refused and the dialog stays visible; the second
                // accept with "work" goes through, which leaves just the one recorded error.
                form->accept(); // refused: stays open
                QVERIFY(form->isVisible());
                form->PrefixEdit()->setText("work");
                form->accept();
            });
            TriggerAction(window, "&Run MOPAC Job...");
            QCOMPARE(Texts(recorder),
                     QStringList{"ERROR: The last character of the prefix must be a non-numeric character."});

            QTreeWidget* tree = window.ProjTree()->Tree();
            // Waits up to 5 s for the job row, then up to 30 s for MOPAC to finish and the row to
            // read END.
            QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(TFrameProjTree::ColStatus), QString("END"), 30000);
            tree->setCurrentItem(tree->topLevelItem(0));
            QVERIFY(window.ProjTree()->OpenResultAction()->isEnabled());
            window.ProjTree()->OpenResultAction()->trigger();

            // What MOPAC printed, read here without the program's reader.
            const std::string folder = fs::path(projFile).parent_path().string() + "/work1_MOP_EF";
            std::ifstream out(folder + "/mop_tmp.out");
            const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
            std::smatch heat;
            // The heat is the first run of non-space characters after the label; it must equal,
            // exactly, the value the window parsed.
            QVERIFY(std::regex_search(text, heat, std::regex("FINAL HEAT OF FORMATION =\\s+(\\S+)")));
            QVERIFY(window.Results().has_value());
            QCOMPARE(*window.Results()->m_heatOfFormation, std::stod(heat[1]));
            // Reading starts just past the last "CARTESIAN COORDINATES" heading, which is 21
            // characters long, so the final geometry is used; each row gives index, element and x,
            // y, z.
            std::istringstream final(text.substr(text.rfind("CARTESIAN COORDINATES") + 21));
            for (int i = 0; i < 3; ++i) {
                int n;
                std::string element;
                double x, y, z;
                // z is read on every row to keep the stream aligned for the next atom, even though
                // only x and y are compared.
                final >> n >> element >> x >> y >> z;
                QCOMPARE(window.Model().m_Atoms[i].GetPosition().x, x);
                QCOMPARE(window.Model().m_Atoms[i].GetPosition().y, y);
            }
            QVERIFY(window.Model().m_bHasChargeMulliken);
            QVERIFY(!fs::exists(loc.toStdString() + "/canary"));
            QVERIFY(!fs::exists(folder + "/canary"));
        }
    }

    void stopFromTheTreeEndsARunningJob()
    {
        // As in the previous test, the idle time is saved before the job manager starts so that it
        // reads the new value.
        TEnv::Settings().Values().m_calculation.m_jmIdleSeconds = 1;
        TEnv::SaveSettings();
        const QString loc = m_home.filePath("stop");
        fs::create_directories(loc.toStdString());
        TFormMain window;
        QVERIFY(window.CreateProject(loc + "/S.zvpjdata/S.zvpj"));
        TProj proj;
        QVERIFY(proj.ReadFile(window.Proj().GetFileProj()));
        RSpotJobSetting setting = GetSpotJobSettingInit("mopac");
        const std::optional<RProjJob> job =
            CreateProjJob(proj, ERemoteSolver::SOLVER_MOPAC, "EF", setting, [](const std::string& folder, RSaveProjResult& files) {
                std::ofstream(folder + "/run.sh") << "sleep 60 &\nwait\n";
                files.m_sJobScript = "run.sh";
                return true;
            });
        QVERIFY(job);
        QVERIFY(StartProjJob(proj, *job, 1, true));

        QTreeWidget* tree = window.ProjTree()->Tree();
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(TFrameProjTree::ColStatus), QString("RUN"), 10000);
        tree->setCurrentItem(tree->topLevelItem(0));
        QVERIFY(window.ProjTree()->StopAction()->isEnabled());
        ScopedRecording recorder;
        // The Yes answer goes to the single stop confirmation; the row must then reach ABORT
        // within 8 s.
        recorder.answers = {EMsgResult::Yes};
        window.ProjTree()->StopAction()->trigger();
        QCOMPARE(Texts(recorder), QStringList{"Do you want to stop the job?"});
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(TFrameProjTree::ColStatus), QString("ABORT"), 8000);
    }

private:
    // Collects each recorded message's text in order, for whole-list comparisons.
    static QStringList Texts(const RecordingInteraction& recorder)
    {
        QStringList texts;
        for (const RUserMessage& m : recorder.messages) texts << QString::fromStdString(m.text);
        return texts;
    }

    QTemporaryDir m_home;
};

QTEST_MAIN(MopacJobWindowTest)
#include "MopacJobWindowTest.moc"
