// The "Solvate/Build Cell" dialog driven like a user: a water box packed by
// Packmol around the displayed molecule, put into the window's structure as
// one undoable edit.
#include "app/FormMDCellBuilder.h"
#include "app/FormMain.h"
#include "jobs/LinuxEnv.h"
#include "jobs/ProgramPath.h"
#include "jobs/Env.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every atom-count check below rests on this file holding 22 atoms.
const QString kMolecule = ZELVANE_TEST_DATA_DIR "/pdb/00T_ideal_het.pdb"; // 22 atoms

} // namespace

class MDCellBuilderWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(StartInHome(m_home));
        TProgramPath::Init(RProgramPathSettings{}, TEnv::GetBinPath());
    }

    void solvatesTheDisplayedMoleculeAndUndoes()
    {
        // A real packmol must be on PATH; without it the test is skipped, not failed.
        if (TLinuxEnv::Which("packmol").empty()) QSKIP("no packmol");
        QTemporaryDir work;
        // The molecule is copied into a scratch directory, so opening and building never touch the
        // shared test data.
        QFile::copy(kMolecule, work.filePath("solute.pdb"));
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(work.filePath("solute.pdb")));
        QCOMPARE(window.Model().GetAtomCount(), 22);
        window.findChild<QAction*>("MDCellBuilderC")->trigger();
        auto* form = window.findChild<TFormMDCellBuilder*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->AddDisplayed(true);
        form->AddWater("350");
        QCOMPARE(form->Species()->rowCount(), 2);
        // All three edges are typed first; the density step then replaces them from the species'
        // mass.
        for (int i = 0; i < 3; ++i) form->BoxEdit(i)->setText("2.4");
        // The density box follows the formula: here 22 + 350 waters at 1 g/cm3.
        form->DensityEdit()->setText("1.0");
        QVERIFY(form->SetBoxFromDensity());
        const double edge = form->BoxEdit(0)->text().toDouble();
        // The computed edge must fall strictly between 2.2 and 2.4, below the 2.4 typed in;
        // QVERIFY2 prints the field's text on failure.
        QVERIFY2(edge > 2.2 && edge < 2.4, qPrintable(form->BoxEdit(0)->text()));
        QVERIFY(form->grab().save(QDir::tempPath() + "/zelvane_mdcell_dialog.png"));

        // Messages shown during the build are collected in rec.messages instead of reaching the
        // user.
        ScopedRecording rec;
        form->findChild<QPushButton*>("build")->click();
        QVERIFY2(!rec.messages.empty(), "no message");
        QCOMPARE(QString::fromStdString(rec.messages.back().text), QString("The system has been sucessfully built."));
        // Each water adds three atoms: 22 + 350 × 3 = 1072.
        QCOMPARE(window.Model().GetAtomCount(), 22 + 350 * 3);
        QVERIFY(window.Model().m_Cell.m_bExist);
        QVERIFY(window.Model().IsModified());
        QVERIFY(window.grab().save(QDir::tempPath() + "/zelvane_mdcell_window.png"));
        // A single undo brings back the 22 atoms, so the whole build is one undo step.
        window.findChild<QAction*>("UndoC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), 22);
    }

    void emptyListIsRefusedAndChangesNothing()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(kMolecule));
        // The dialog is built with an empty species list, so Build has nothing to pack and must
        // return false.
        TFormMDCellBuilder form(&window, {});
        ScopedRecording rec;
        QVERIFY(!form.Build());
        QCOMPARE(QString::fromStdString(rec.messages.back().text), QString("at least one molecule must be specified."));
        QCOMPARE(window.Model().GetAtomCount(), 22);
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(MDCellBuilderWindowTest)
#include "MDCellBuilderWindowTest.moc"
