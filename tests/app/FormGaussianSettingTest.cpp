// "Gaussian Keyword Setup": a structure's keyword text into the controls,
// an edit, and the keyword text committed; the default file saved and cleared.
#include "app/FormGaussianEasySetup.h"
#include "app/FormGaussianSetting.h"
#include "solvers/GaussianParam.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

// The tests share one temporary home folder, set up once in initTestCase, so a default file saved
// by one dialog is seen by any dialog built later in the same run.
class FormGaussianSettingTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // StartInHome must succeed before any dialog is built, because the default-file test
        // expects its saved file under m_home's UserPref folder.
        QVERIFY(StartInHome(m_home));
    }

    void keywordTextThroughTheControls()
    {
        TFormGaussianSetting dialog;
        // The third line is the route: "hf/3-21g" fills the method and basis combos and
        // "opt(maxcyc=50)" fills OPTCYC with 50, while "--Link1--" after the last blank line lands
        // in TEXT2.
        dialog.SetKeyword({"%nproc=2", "%chk=a.chk", "#p hf/3-21g opt(maxcyc=50) freq", "", "water", "", "0 1",
                           "%ZV_XYZ%", "", "--Link1--"});
        auto* method = qobject_cast<QComboBox*>(dialog.Control("HAMILTO"));
        auto* basis = qobject_cast<QComboBox*>(dialog.Control("BASIS"));
        QCOMPARE(method->currentText(), QString("hf"));
        QCOMPARE(basis->currentText(), QString("3-21g"));
        QCOMPARE(qobject_cast<QComboBox*>(dialog.Control("OPTCYC"))->currentText(), QString("50"));
        QCOMPARE(qobject_cast<QPlainTextEdit*>(dialog.Control("TEXT2"))->toPlainText(), QString("--Link1--"));
        // Two edits before OK: the basis is replaced and nosymm is switched on, so the rebuilt
        // route must carry both.
        basis->setCurrentText("6-31G*");
        qobject_cast<QCheckBox*>(dialog.Control("NOSYMM"))->click();
        dialog.accept();
        const std::vector<std::string> keyword = dialog.GetKeyword();
        // The route is rebuilt from the controls rather than patched: opt(maxcyc=50) comes back as
        // opt=(maxcyc=50), and nosymm is added after freq.
        QCOMPARE(QString::fromStdString(keyword[2]), QString("#p hf/6-31G* opt=(maxcyc=50) freq nosymm"));
        // TEXT2's content comes back as the last keyword line.
        QCOMPARE(QString::fromStdString(keyword.back()), QString("--Link1--"));
    }

    void easySetupFillsTheKeywordSet()
    {
        TFormGaussianSetting dialog;
        dialog.SetKeyword({"%nproc=2", "#p hf/3-21g opt freq", "", "water", "", "0 1", "%ZV_XYZ%"});
        // The easy setup writes into dialog.Param() directly; the picked atoms {0, 2} are used
        // later by the bond scan.
        TFormGaussianEasySetup easy(dialog.Param(), {0, 2});
        auto* calc = qobject_cast<QComboBox*>(easy.Control("CALCTYPE"));
        auto* property = qobject_cast<QComboBox*>(easy.Control("PROPERTY"));
        QCOMPARE(property->itemText(2), QString("IR&Raman"));
        calc->setCurrentIndex(calc->findText("Energy"));
        property->setCurrentIndex(property->findText("TDDFT"));
        QVERIFY(easy.Apply());
        // Reset first: the default text's title, then the preset.
        QCOMPARE(QString::fromStdString(dialog.Param().GetRoute()),
                 QString("# B3LYP/6-31G*  pop=full gfprint td=(nstates=10) "));
        QCOMPARE(dialog.Param().GetSample(), std::string("Zelvane"));

        // A bond scan over the picked atoms, without the reset: the title stays.
        dialog.SetKeyword({"%nproc=2", "#p hf/3-21g opt freq", "", "water", "", "0 1", "%ZV_XYZ%"});
        // With ResetFirst unchecked, the title "water" from the SetKeyword just above is kept.
        easy.ResetFirst()->setChecked(false);
        calc->setCurrentIndex(calc->findText("Optimize"));
        property->setCurrentIndex(property->findText("None"));
        qobject_cast<QCheckBox*>(easy.Control("SCAN"))->setChecked(true);
        QVERIFY(easy.Apply());
        // The picked atoms are written one-based, so {0, 2} becomes "B 1 3" in the scan line.
        QCOMPARE(dialog.Param().GetValSL("TEXT2"), std::vector<std::string>{"B 1 3 S 10 0.1"});
        QCOMPARE(dialog.Param().GetSample(), std::string("water"));
    }

    void defaultFileSavedAndCleared()
    {
        // ScopedRecording stands in for message boxes: it records the save message and later hands
        // back the queued Yes for the clear question.
        ScopedRecording user;
        TFormGaussianSetting dialog;
        // An empty keyword list falls back to the built-in defaults, whose method is b3lyp while
        // no default file exists.
        dialog.SetKeyword({});
        QCOMPARE(qobject_cast<QComboBox*>(dialog.Control("HAMILTO"))->currentText(), QString("b3lyp"));
        qobject_cast<QComboBox*>(dialog.Control("HAMILTO"))->setCurrentText("pm7");
        dialog.SaveDefaultC();
        QVERIFY(!user.messages.empty());
        QCOMPARE(QString::fromStdString(user.messages.back().text),
                 QString("gauss_default.zvx has been successfully saved."));
        const QString file = m_home.filePath("UserPref/gauss_default.zvx");
        QVERIFY(QFile::exists(file));
        // A fresh dialog given an empty keyword now shows pm7, so SetKeyword({}) reads the saved
        // default file.
        TFormGaussianSetting second;
        second.SetKeyword({});
        QCOMPARE(qobject_cast<QComboBox*>(second.Control("HAMILTO"))->currentText(), QString("pm7"));
        // ClearDefaultC asks first; the queued Yes lets it delete the file and put the controls
        // back to b3lyp.
        user.answers = {EMsgResult::Yes};
        second.ClearDefaultC();
        QVERIFY(!QFile::exists(file));
        QCOMPARE(qobject_cast<QComboBox*>(second.Control("HAMILTO"))->currentText(), QString("b3lyp"));
    }
};

QTEST_MAIN(FormGaussianSettingTest)
#include "FormGaussianSettingTest.moc"
