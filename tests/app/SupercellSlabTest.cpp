// The supercell dialog and the slab builder driven like a user on a crystal
// fixture: previews, OK into the window's structure, and undo.
#include "app/FormMain.h"
#include "app/FormPartialOccupancy.h"
#include "app/FormSlabBuilder.h"
#include "app/FormSupercell.h"
#include "jobs/Env.h"
#include "jobs/ProgramPath.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kCrystal = ZELVANE_TEST_DATA_DIR "/cif/cod_1011031.cif"; // SiC, 8 atoms
// 73 atoms and 90 bonds, 8 of them leaving the cell.
const QString kBonded = ZELVANE_TEST_DATA_DIR "/xsd/graphdiyne_sc_triple_images_crlf.xsd";

void ClickOk(QDialog* form) { form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

} // namespace

class SupercellSlabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(StartInHome(m_home));
        TProgramPath::Init(RProgramPathSettings{}, TEnv::GetBinPath());
    }

    void supercellPreviewOkAndUndo()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(kBonded));
        const int atoms = window.Model().GetAtomCount();
        const int bonds = window.Model().GetBondCount();
        QVERIFY(bonds > 0);
        window.findChild<QAction*>("SupercellC")->trigger();
        auto* form = window.findChild<TFormSupercell*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->Count(0)->setText("2");
        form->Count(1)->setText("x"); // counts as 1
        form->Count(2)->setText("3");
        QCOMPARE(form->Preview().GetAtomCount(), atoms * 6);
        QVERIFY2(form->PreviewText().contains(QString("%1 atoms, %2 bonds").arg(atoms * 6).arg(bonds * 6)),
                 qPrintable(form->PreviewText()));
        form->RegenerateBonds()->setChecked(true);
        QCOMPARE(form->Preview().GetBondCount(), bonds * 6); // perceived afresh: the same bonds
        QVERIFY(form->grab().save(QDir::tempPath() + "/zelvane_supercell_dialog.png"));
        ClickOk(form);
        QCOMPARE(window.Model().GetAtomCount(), atoms * 6);
        QCOMPARE(window.Model().GetBondCount(), bonds * 6);
        QVERIFY(window.Model().IsModified());
        QVERIFY(window.grab().save(QDir::tempPath() + "/zelvane_supercell_window.png"));
        window.findChild<QAction*>("UndoC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), atoms);
        QCOMPARE(window.Model().GetBondCount(), bonds);
    }

    void slabBuilderEndToEnd()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(kCrystal));
        const int atoms = window.Model().GetAtomCount();
        window.findChild<QAction*>("SlabBuilderC")->trigger();
        auto* form = window.findChild<TFormSlabBuilder*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->Miller(0)->setText("1");
        form->Miller(1)->setText("1");
        form->Miller(2)->setText("1");
        form->Super(0)->setText("2");
        {
            ScopedRecording user; // the wait text
            form->findChild<QPushButton*>("GenerateC")->click();
        }
        QCOMPARE(form->Candidates()->count(), 2);
        QVERIFY(form->grab().save(QDir::tempPath() + "/zelvane_slab_dialog.png"));
        form->Total()->setText("35");
        form->Placement()->setCurrentIndex(1);
        ClickOk(form);
        const TMainModel& slab = window.Model();
        QCOMPARE(slab.GetAtomCount(), 8); // 4 per termination, twice in the plane
        QCOMPARE(slab.m_Cell.m_vector[2].Norm(), 35.0);
        QVERIFY(slab.GetBondCount() > 0);
        double lowest = 1e300;
        const RMatrix33 toFrac = slab.m_Cell.GetMatrixAbsToFrac();
        for (const RAtom& a : slab.m_Atoms) lowest = std::min(lowest, (toFrac * a.GetPosition()).z);
        QVERIFY2(std::abs(lowest) < 1e-9, qPrintable(QString::number(lowest))); // at the bottom
        QVERIFY(window.grab().save(QDir::tempPath() + "/zelvane_slab_window.png"));
        window.findChild<QAction*>("UndoC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), atoms);
    }

    void partialOccupancyWritesOrderedStructures()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(ZELVANE_TEST_DATA_DIR "/cif/cod_4003024.cif")); // Sn 0.9 and In 0.067 share a site
        window.findChild<QAction*>("PartialOccupancyC")->trigger();
        auto* form = window.findChild<TFormPartialOccupancy*>();
        QVERIFY(form);
        QVERIFY(form->Sites()->rowCount() >= 5);
        form->Repeat(0)->setValue(2);
        form->Repeat(1)->setValue(2);
        QVERIFY2(form->EstimateText().startsWith("About"), qPrintable(form->EstimateText()));
        QTemporaryDir out;
        {
            ScopedRecording user;
            form->Limit()->setText("many");
            QVERIFY(!form->Generate(out.path()));
            QCOMPARE(QString::fromStdString(user.messages.at(0).text), QString("Invalid limit number of structures"));
        }
        ScopedRecording user;
        form->Limit()->setText("3");
        form->Kind()->setCurrentIndex(1);
        QVERIFY(form->Generate(out.path()));
        QCOMPARE(QString::fromStdString(user.messages.back().text), QString("NOTE: Files are generated successfully."));
        QVERIFY(QFile::exists(out.filePath("descriptors.txt")));
        QVERIFY(!QDir(out.path()).entryList({"*_POSCAR"}).isEmpty());
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(SupercellSlabTest)
#include "SupercellSlabTest.moc"
