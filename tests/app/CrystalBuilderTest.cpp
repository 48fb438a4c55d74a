// The crystal builder and the Crystal menu driven like a user: rock salt from
// its two asymmetric atoms, built into the window's structure and undone;
// then the group found, the primitive cell made and undone.
#include "app/FormCrystalBuilder.h"
#include "app/FormMain.h"
#include "model/EditHistory.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// QtTest runs the private slots in the order they are declared. initTestCase runs once, before the
// other slots, and the whole run stops if StartInHome fails for m_home.
class CrystalBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    // Typing a symbol and calling FindSymbol fills the group, setting and system boxes. "P 21/c"
    // gives group 14, setting 0 and system index 1. "F d -3 m :2" gives group 227 and setting 1.
    // An unknown symbol makes FindSymbol return false and produce exactly one user message.
    void symbolsSelectGroupAndSetting()
    {
        TFormCrystalBuilder form;
        form.SymbolEdit()->setText("P 21/c");
        QVERIFY(form.FindSymbol());
        QCOMPARE(form.GroupBox()->value(), 14);
        QCOMPARE(form.SettingBox()->currentIndex(), 0);
        QCOMPARE(form.SystemBox()->currentIndex(), 1); // monoclinic
        form.SymbolEdit()->setText("F d -3 m :2");
        QVERIFY(form.FindSymbol());
        QCOMPARE(form.GroupBox()->value(), 227);
        QCOMPARE(form.SettingBox()->currentIndex(), 1);
        // The recorder starts only here, so the two lookups above that succeed add nothing to the
        // message count.
        ScopedRecording user;
        form.SymbolEdit()->setText("Q 7");
        QVERIFY(!form.FindSymbol());
        QCOMPARE(user.messages.size(), size_t(1));
    }

    void buildsRockSaltAndUndoes()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int before = window.Model().GetAtomCount();
        // The builder is opened through its menu action and then found as a child of the window.
        // The findChild call only works if the form is parented to the window.
        window.findChild<QAction*>("CrystalBuilderC")->trigger();
        auto* form = window.findChild<TFormCrystalBuilder*>();
        QVERIFY(form);
        // Group 225 with a = b = c = 5.64, Na at the origin and Cl at the body centre fills the
        // conventional cell with 4 Na and 4 Cl. That is why the preview reports 8 atoms, Cl4Na4.
        form->GroupBox()->setValue(225);
        for (int i = 0; i < 3; ++i) form->Constant(i)->setValue(5.64);
        form->AddAtomRow("Na", 0, 0, 0);
        form->AddAtomRow("Cl", 0.5, 0.5, 0.5);
        QVERIFY2(form->PreviewText().contains("8 atoms Cl4Na4"), qPrintable(form->PreviewText()));
        // Turning on boundary copies raises the count to 27. Repeating twice along the first axis
        // gives 2 × 8 = 16. Each option is reset afterwards, so the build below yields the plain
        // 8-atom cell.
        form->BoundaryCopies()->setChecked(true);
        QVERIFY2(form->PreviewText().contains("27 atoms"), qPrintable(form->PreviewText()));
        form->BoundaryCopies()->setChecked(false);
        form->Repeat(0)->setValue(2);
        QVERIFY2(form->PreviewText().contains("16 atoms"), qPrintable(form->PreviewText()));
        form->Repeat(0)->setValue(1);

        // Build writes into the window's model. The model must then hold 8 atoms and a cell whose
        // first vector has x equal to 5.64.
        form->findChild<QPushButton*>("BuildC")->click();
        QCOMPARE(window.Model().GetAtomCount(), 8);
        QVERIFY(window.Model().m_Cell.m_bExist);
        QCOMPARE(window.Model().m_Cell.m_vector[0].x, 5.64);

        // Recording starts just before SpaceGroupC, so the single message checked is the one that
        // command produced.
        ScopedRecording user;
        window.findChild<QAction*>("SpaceGroupC")->trigger();
        QCOMPARE(user.messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(user.messages[0].text), QString("Space group 225 (Fm-3m)"));

        // The primitive cell of this lattice holds 1 Na and 1 Cl, giving 2 atoms, and
        // MakeConventional returns to 8. The first undo goes back to 2 and the second back to 8,
        // so the count checked is 8. The third undo removes the built crystal.
        window.findChild<QAction*>("MakePrimitiveC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), 2);
        window.findChild<QAction*>("MakeConventionalC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), 8);
        window.findChild<QAction*>("UndoC")->trigger();
        window.findChild<QAction*>("UndoC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), 8);
        window.findChild<QAction*>("UndoC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), before);
    }

    // A deuterium atom can be built, but MakePrimitive then refuses. The model stays unchanged and
    // exactly one message explains why.
    void refusesDeuterium()
    {
        TFormMain window;
        TFormCrystalBuilder* form = nullptr;
        window.findChild<QAction*>("CrystalBuilderC")->trigger();
        form = window.findChild<TFormCrystalBuilder*>();
        form->AddAtomRow("D", 0, 0, 0);
        form->findChild<QPushButton*>("BuildC")->click();
        const int atoms = window.Model().GetAtomCount();
        ScopedRecording user;
        window.findChild<QAction*>("MakePrimitiveC")->trigger();
        QCOMPARE(window.Model().GetAtomCount(), atoms);
        QCOMPARE(user.messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(user.messages[0].text),
                 QString("Deuterium (heavy hydrogen) must be replaced with hydrogen."));
    }

private:
    // QTemporaryDir deletes its directory when it is destroyed, so the home exists for as long as
    // the test object does.
    QTemporaryDir m_home;
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(CrystalBuilderTest)
#include "CrystalBuilderTest.moc"
