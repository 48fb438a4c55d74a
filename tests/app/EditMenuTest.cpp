// The Edit menu driven like a user: a real file, several commands with their
// input boxes answered, then every step undone.
#include "app/ElementSelector.h"
#include "app/FormMain.h"
#include "model/EditHistory.h"
#include "support/Fixtures.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"
#include "view/ThreeView3D.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Each slot builds its own TFormMain. All of them work on the same fixture, whose coordinate list
// has 20 rows when opened.
class EditMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(StartInHome(m_home));
        // A missing fixture fails once here, with its path in the message, instead of in every
        // test.
        QVERIFY2(QFile::exists(kFixture), qPrintable(kFixture));
    }

    void editsThroughTheMenusAndUndoesBackToTheFile()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(kFixture));
        // This byte snapshot, taken right after opening, is what undoing every edit must reproduce
        // exactly.
        const QByteArray original = Snapshot(window.Model());
        QAction* undo = Action(window, "UndoC");
        QAction* redo = Action(window, "RedoC");
        // A freshly opened file has nothing to undo.
        QVERIFY(!undo->isEnabled());

        ScopedRecording user;
        int edits = 0;
        // run checks that each command adds exactly one undo step. The counter it keeps is
        // compared with the redo count after everything has been undone.
        auto run = [&](const char* command) {
            Action(window, command)->trigger();
            ++edits;
            QCOMPARE(TEditHistory::GetUndoCount(), edits);
        };
        run("SwapAxesXY");
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        Pick(window, {11, 10}); // the vinyl C=C, atom 10 moving
        // The recorder hands these queued strings, in order, to the next input boxes as the user's
        // answers.
        user.values = {"1.5"};
        run("SetLengthC");
        QCOMPARE(window.Model().GetAtomDistance(10, 11), 1.5);
        Pick(window, {11, 10, 12});
        user.values = {"115"};
        run("SetAngleC");
        // Angle and dihedral are compared within a tolerance. Only the length is compared exactly.
        QVERIFY(std::abs(window.Model().GetAtomAngle(12, 10, 11) - 115.0) < 1e-9);
        Pick(window, {2, 3, 10, 11});
        user.values = {"30"};
        run("SetDihedralC");
        QVERIFY(std::abs(window.Model().GetAtomDihedral(11, 10, 3, 2) - 30.0) < 1e-9);
        // Three input boxes were asked, one per geometry command: index 1 is the angle box and
        // index 2 the dihedral box.
        QCOMPARE(user.asked.size(), size_t{3});
        QCOMPARE(QString::fromStdString(user.asked[1].caption), QString("Change Angle"));
        QCOMPARE(QString::fromStdString(user.asked[2].prompt), QString("Enter Dihedral Angle [deg]"));

        Pick(window, {13});
        // Selector index 16 is chlorine, atomic number 17, as the item text shows.
        window.ElementSelector()->setCurrentIndex(16); // "Cl   17"
        run("ChangeElementC");
        QCOMPARE(window.Model().m_Atoms[13].GetElement(), std::string("Cl"));

        Pick(window, {6});
        window.FragmentSelector()->setCurrentText("-OH");
        // Replacing one atom with the two-atom -OH fragment takes the 20 atoms to 20 − 1 + 2 = 21.
        run("ReplacePartC");
        QCOMPARE(window.Model().GetAtomCount(), 21);

        // Delete with a multi-selection asks first and removes the group.
        emit window.View()->RectangleSelected({18, 19});
        user.answers = {EMsgResult::Yes};
        run("DeleteC");
        QCOMPARE(window.Model().GetAtomCount(), 19);
        QVERIFY(QString::fromStdString(user.messages.back().text).startsWith("Are you sure"));

        while (undo->isEnabled()) undo->trigger();
        QCOMPARE(TEditHistory::GetRedoCount(), edits);
        QVERIFY(redo->isEnabled());
        QVERIFY(Snapshot(window.Model()) == original);
        QVERIFY(!window.windowTitle().endsWith(" *"));
        QCOMPARE(window.CoordinateList()->rowCount(), 20);

        // A single redo makes the document differ from the file again.
        redo->trigger();
        QVERIFY(window.windowTitle().endsWith(" *"));
        QVERIFY(Snapshot(window.Model()) != original);
    }

    // AskSaveChanges returns true when the user answers No, dropping the edit. Reopening the file
    // must then leave nothing to undo.
    void openingAnotherFileForgetsTheHistory()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(kFixture));
        Action(window, "InvertAxisZ")->trigger();
        QVERIFY(Action(window, "UndoC")->isEnabled());
        ScopedRecording user;
        user.answers = {EMsgResult::No}; // discard the change
        QVERIFY(window.AskSaveChanges());
        QVERIFY(window.OpenFile(kFixture));
        QVERIFY(!Action(window, "UndoC")->isEnabled());
        QCOMPARE(TEditHistory::GetUndoCount(), 0);
    }

    void deleteKeyDeletesTheMarkedAtomOrTheSelection()
    {
        TFormMain window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.OpenFile(kFixture));
        ScopedRecording user;
        // A single marked atom is deleted without a question, taking 20 atoms to 19.
        Pick(window, {19}); // a vinyl hydrogen: no question
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.Model().GetAtomCount(), 19);
        QVERIFY(user.messages.empty());

        emit window.View()->RectangleSelected({0, 1});
        // With two atoms selected, the key asks a Yes/No question. The No answer keeps all 19
        // atoms.
        user.answers = {EMsgResult::No};
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.Model().GetAtomCount(), 19);
        QCOMPARE(user.messages.size(), size_t{1});
        QCOMPARE(user.messages[0].buttons, EMsgButtons::YesNo);
    }

    void theInputBoxShowsTheCurrentValueAndTheMovingAtoms()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(kFixture));
        Pick(window, {11, 10});
        QString prefilled, caption;
        int highlighted = -1;
        // The click blocks in the modal input dialog, so the zero-delay timer callback runs inside
        // that dialog's event loop. There it reads the prefilled text, the caption and the
        // highlight count, then answers 1.4. If no input dialog is active, the callback does
        // nothing.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            prefilled = box->textValue();
            caption = box->windowTitle();
            highlighted = window.Model().m_iActivated.GetCount();
            box->setTextValue("1.4");
            box->accept();
        });
        Action(window, "SetLengthC")->trigger();
        QCOMPARE(caption, QString("Change Distance"));
        // The prefilled value is the current C=C distance, shown with at most four decimals.
        QCOMPARE(prefilled, QString("1.3283")); // "####0.####"
        // 17 atoms stay highlighted while the box is open, and the highlight is cleared once it
        // closes.
        QCOMPARE(highlighted, 17); // all but the far CH2 of the vinyl group
        QVERIFY(std::abs(window.Model().GetAtomDistance(10, 11) - 1.4) < 1e-12);
        QVERIFY(window.Model().m_iActivated.Empty());
    }

private:
    // qFatal ends the whole run on a misspelt action name, so no test goes on with a null pointer.
    static QAction* Action(QWidget& window, const char* name)
    {
        QAction* action = window.findChild<QAction*>(name);
        if (!action) qFatal("no action %s", name);
        return action;
    }
    // Picks in order, so the last one given becomes marked atom 0.
    static void Pick(TFormMain& window, std::initializer_list<int> atoms)
    {
        // Emitting AtomPicked for each index mimics the view reporting clicks, one after another.
        for (const int i : atoms) emit window.View()->AtomPicked(i);
    }
    static QByteArray Snapshot(const TMainModel& model)
    {
        // Serializing the whole model into bytes lets two states be compared with a single
        // equality test.
        TGroup<uint8_t> bytes;
        model.Serialize(bytes);
        return QByteArray(reinterpret_cast<const char*>(bytes.Items().data()), bytes.GetCount());
    }

    const QString kFixture = QString::fromStdString(FixturePath("xyz/xtbopt.xyz"));
    QTemporaryDir m_home;
};

QTEST_MAIN(EditMenuTest)
#include "EditMenuTest.moc"
