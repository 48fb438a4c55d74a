// The pw.x summary window on real outputs: the step table, the offered
// histories and their plots, and opening it from the main window's menu.
// A screenshot goes to the build folder.
#include "app/FormMain.h"
#include "app/FormQESummary.h"
#include "app/SpectrumChart.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QChart>
#include <QComboBox>
#include <QLineSeries>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Resolves a pw.x output fixture under the source tree's tests/data/qe folder.
QString Fixture(const char* name) { return QString(ZELVANE_SOURCE_DIR) + "/tests/data/qe/" + name; }

// The chart's first series as a line series. value(0) yields null when the chart has no series,
// and qobject_cast yields null when the series is of another type.
QLineSeries* Curve(const TFormQESummary& window)
{
    return qobject_cast<QLineSeries*>(window.Chart()->Chart()->series().value(0));
}

// Searches every QAction child of parent recursively, not just one menu, and matches the exact
// caption including the & mnemonic. Returns the first match, or null.
QAction* MenuAction(QWidget* parent, const QString& text)
{
    for (QAction* action : parent->findChildren<QAction*>())
        if (action->text() == text) return action;
    return nullptr;
}

} // namespace

// Each test builds its own window; only the temporary home is shared.
class QESummaryWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // Every test runs against the temporary home, not the real user's settings.
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    void relaxationListsItsStepsAndPlotsEachHistory()
    {
        TFormQESummary window;
        // Setup returns false when the file is not usable output; this variable-cell relaxation
        // fixture has 19 ionic steps.
        QVERIFY(window.Setup(Fixture("pw_vc-relax1.out").toStdString()));
        QCOMPARE(window.windowTitle(), QString("pw.x Summary (pw_vc-relax1.out)"));
        QVERIFY(window.Report()->toPlainText().contains("Final total energy: -25.49953628 Ry"));

        const QTableWidget* steps = window.Steps();
        // One row per step. Column 1 holds the total energy in Ry and column 3 the pressure;
        // column 4 is checked only on the last step.
        QCOMPARE(steps->rowCount(), 19);
        QCOMPARE(steps->item(0, 1)->text(), QString("-25.44016736"));
        QCOMPARE(steps->item(18, 1)->text(), QString("-25.49953628"));
        QCOMPARE(steps->item(0, 3)->text(), QString("217.54"));
        QCOMPARE(steps->item(18, 3)->text(), QString("-0.15"));
        QCOMPARE(steps->item(18, 4)->text(), QString("8.1774"));

        // Per-step histories come first; the energy of the last step is the curve's end.
        QCOMPARE(window.Quantity()->itemText(0), QString("Total energy per step"));
        // One point per step, and the last y matches the final energy within 1e-4.
        QCOMPARE(Curve(window)->count(), 19);
        QVERIFY(std::abs(Curve(window)->at(18).y() - (-25.49953628)) < 1e-4);

        // Changing the combo text alone redraws the chart, with no extra call needed.
        window.Quantity()->setCurrentText("Pressure per step");
        QCOMPARE(Curve(window)->count(), 19);
        QVERIFY(std::abs(Curve(window)->at(0).y() - 217.54) < 0.01);

        // SCF accuracy as its logarithm: every point below zero for this run.
        window.Quantity()->setCurrentText("SCF accuracy per iteration");
        // setCurrentText does nothing when no item matches, so this confirms the item is offered
        // before its curve is checked.
        QVERIFY(window.Quantity()->currentText() == "SCF accuracy per iteration");
        // Each SCF iteration of every step adds a point, hence more than 19. Negative logarithms
        // mean every accuracy is below 1.
        QVERIFY(Curve(window)->count() > 19);
        for (const QPointF& p : Curve(window)->points()) QVERIFY(p.y() < 0);

        window.Quantity()->setCurrentText("Total energy per step");
        // The window must be shown and exposed before grab, or the screenshot would lack the
        // rendered chart.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(QString(ZELVANE_BINARY_DIR) + "/qe_summary.png"));
    }

    void offersOnlyWhatTheOutputHolds()
    {
        TFormQESummary window;
        QVERIFY(window.Setup(Fixture("pw_md.out").toStdString()));
        QStringList offered;
        // Gathers every offered history so the checks below can look for presence and absence.
        for (int i = 0; i < window.Quantity()->count(); ++i) offered << window.Quantity()->itemText(i);
        QVERIFY(offered.contains("Temperature per MD step"));
        QVERIFY(!offered.contains("Pressure per step")); // no stress block
        // Without a stress block the pressure cell exists but is empty.
        QCOMPARE(window.Steps()->item(0, 3)->text(), QString()); // an empty pressure cell

        // A single SCF: one step, its flat energy still drawn.
        QVERIFY(window.Setup(Fixture("pw_scf.out").toStdString()));
        QCOMPARE(window.Steps()->rowCount(), 1);
        QCOMPARE(Curve(window)->count(), 1);
    }

    void refusesWhatIsNoOutput()
    {
        // A file with no pw.x content, written into the temporary home.
        const QString junk = m_home.filePath("junk.out");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nothing to see\n");
        file.close();
        TFormQESummary window;
        // The recorder captures messages instead of showing them; the refusal must produce exactly
        // one, naming the file.
        ScopedRecording recorder;
        QVERIFY(!window.Setup(junk.toStdString()));
        QCOMPARE(recorder.messages.size(), size_t{1});
        QVERIFY(QString::fromStdString(recorder.messages[0].text).contains("junk.out"));
    }

    void opensFromTheMenuForTheLoadedOutput()
    {
        TFormMain main;
        // Loads a relaxation output with 5 steps, so the menu action has something to summarise.
        QVERIFY(main.OpenFile(Fixture("pw_relax.out")));
        QAction* action = MenuAction(&main, "Output S&ummary...");
        QVERIFY(action);
        action->trigger();
        // The summary window is found as a child of the main window, so it is created with the
        // main window as its parent.
        auto* window = main.findChild<TFormQESummary*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->Steps()->rowCount(), 5);
    }
};

QTEST_MAIN(QESummaryWindowTest)
#include "QESummaryWindowTest.moc"
