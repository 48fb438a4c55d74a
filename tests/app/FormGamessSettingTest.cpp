// "GAMESS Setup": a structure's keyword text into the controls, an edit and
// Easy Setup, and the keyword text committed; the default file saved.
#include "app/FormGamessEasySetup.h"
#include "app/FormGamessSetting.h"
#include "solvers/GamessParam.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each line gets a trailing newline, so an empty vector gives an empty string.
QString Joined(const std::vector<std::string>& lines)
{
    QString text;
    for (const std::string& line : lines) text += QString::fromStdString(line) + "\n";
    return text;
}

} // namespace

// m_home is a member, so the temporary home outlives every slot and is deleted with the test
// object.
class FormGamessSettingTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    void keywordTextThroughTheControls()
    {
        TFormGamessSetting dialog;
        // Each $CONTRL, $SCF or $DATA group runs to its $END. The %ZV_...% placeholder lines
        // inside $DATA must come back unchanged, at the end of the committed text.
        dialog.SetKeyword({" $CONTRL SCFTYP=UHF MULT=2 RUNTYP=ENERGY QMTTOL=1E-6 $END", " $SCF DAMP=.T. $END",
                           " $DATA", "%ZV_SAMPLE%", "%ZV_POINTGROUP%", "%ZV_XYZ%", " $END"});
        auto* runtyp = qobject_cast<QComboBox*>(dialog.Control("RUNTYP"));
        QCOMPARE(runtyp->currentText(), QString("ENERGY"));
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.Control("MULT"))->text(), QString("2"));
        // QMTTOL has no control of its own, so it lands in the CONTRL_OTHERS line edit.
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.Control("CONTRL_OTHERS"))->text(), QString("QMTTOL=1E-6"));
        QVERIFY(qobject_cast<QCheckBox*>(dialog.Control("DAMP"))->isChecked());
        QVERIFY(!qobject_cast<QCheckBox*>(dialog.Control("DIRSCF"))->isChecked());

        runtyp->setCurrentText("HESSIAN");
        qobject_cast<QCheckBox*>(dialog.Control("DIRSCF"))->click();
        qobject_cast<QComboBox*>(dialog.Control("SOLVNT"))->setCurrentText("WATER");
        // accept writes the controls back as keyword text. MULT now comes before SCFTYP, DIRSCF is
        // placed before DAMP in $SCF, and choosing a solvent adds a $PCM group.
        dialog.accept();
        const QString text = Joined(dialog.GetKeyword());
        QVERIFY2(text.startsWith(" $CONTRL MULT=2 SCFTYP=UHF RUNTYP=HESSIAN QMTTOL=1E-6 $END\n"), qPrintable(text));
        QVERIFY2(text.contains(" $SCF DIRSCF=.T. DAMP=.T. $END\n"), qPrintable(text));
        QVERIFY2(text.contains(" $PCM SOLVNT=WATER $END\n"), qPrintable(text));
        QVERIFY(text.endsWith(" $DATA\n%ZV_SAMPLE%\n%ZV_POINTGROUP%\n%ZV_XYZ%\n $END\n"));
    }

    void easySetupFillsTheKeywordSet()
    {
        TFormGamessSetting dialog;
        // An empty keyword list leaves every control at its built-in default.
        dialog.SetKeyword({});
        // Easy Setup changes the dialog's Param directly. SetToUI has to be called afterwards for
        // the controls to show the change.
        TFormGamessEasySetup easy(dialog.Param());
        qobject_cast<QComboBox*>(easy.Control("CALC"))->setCurrentText("IRCR");
        qobject_cast<QComboBox*>(easy.Control("BASIS"))->setCurrentText("6-31+G(d)");
        qobject_cast<QComboBox*>(easy.Control("MULT"))->setCurrentText("3");
        easy.accept();
        dialog.Param().SetToUI();
        // Calculation IRCR gives RUNTYP IRC with FORWRD=.F. and SADDLE=.T. in $IRC. The "+" basis
        // sets DIFFSP, and multiplicity 3 gives SCFTYP=UHF.
        QCOMPARE(qobject_cast<QComboBox*>(dialog.Control("RUNTYP"))->currentText(), QString("IRC"));
        QVERIFY(qobject_cast<QCheckBox*>(dialog.Control("DIFFSP"))->isChecked());
        const QString text = Joined(dialog.Param().GetKeyword());
        QVERIFY2(text.contains("SCFTYP=UHF"), qPrintable(text));
        QVERIFY2(text.contains(" $IRC FORWRD=.F. SADDLE=.T. $END"), qPrintable(text));
    }

    void defaultFileSavedAndUsed()
    {
        // The recorder answers the confirmation that ClearDefaultC asks.
        ScopedRecording user;
        TFormGamessSetting dialog;
        dialog.SetKeyword({});
        QCOMPARE(qobject_cast<QComboBox*>(dialog.Control("GBASIS"))->currentText(), QString("N31"));
        qobject_cast<QComboBox*>(dialog.Control("GBASIS"))->setCurrentText("N311");
        // SaveDefaultC writes UserPref/gamess_default.zvx under the home. A later dialog given
        // text that is not GAMESS keyword text then starts from this saved N311.
        dialog.SaveDefaultC();
        QVERIFY(QFile::exists(m_home.filePath("UserPref/gamess_default.zvx")));
        TFormGamessSetting second;
        second.SetKeyword({"not", "a GAMESS text"});
        QCOMPARE(qobject_cast<QComboBox*>(second.Control("GBASIS"))->currentText(), QString("N311"));
        user.answers = {EMsgResult::Yes};
        // After a Yes, ClearDefaultC removes the file and the controls go back to the built-in
        // N31.
        second.ClearDefaultC();
        QVERIFY(!QFile::exists(m_home.filePath("UserPref/gamess_default.zvx")));
        QCOMPARE(qobject_cast<QComboBox*>(second.Control("GBASIS"))->currentText(), QString("N31"));
    }
};

QTEST_MAIN(FormGamessSettingTest)
#include "FormGamessSettingTest.moc"
