/*
 * Drives the main window through opening, appending, dropping and closing structure files, using
 * the ethanol sample from the share folder and scratch files written into a temporary home. After
 * each step the test checks the coordinate table, the model's atom count and the recorded
 * messages. ScopedRecording replaces message boxes, recording each text and handing back queued
 * answers, so each case can answer the save-on-close question differently.
 */
#include "app/ElementSelector.h"
#include "app/FormMain.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QMimeData>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class FormMainTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(StartInHome(m_home));
    }

    void opensTheSampleIntoTheCoordinateList()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenFile(Sample()));
        QTableWidget* list = window.CoordinateList();
        // The ethanol sample has nine atoms, one table row each; row 2 is the oxygen, and column 2
        // holds a coordinate printed with six decimals.
        QCOMPARE(list->rowCount(), 9);
        QCOMPARE(list->item(2, 1)->text(), QString("O"));
        QCOMPARE(list->item(2, 2)->text(), QString("1.343890"));
        QCOMPARE(window.windowTitle(), QString("Zelvane - ethanol.xyz"));
        // A successful open puts the file at the front of the settings' recent-file history.
        QVERIFY(TEnv::Settings().Values().m_fileHistory.m_usedFiles.front().ends_with("ethanol.xyz"));
    }

    void aFailedOpenKeepsTheCurrentStructure()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Sample()));
        ScopedRecording recorder;
        // The second atom line has a non-numeric coordinate, so parsing fails and the message
        // names broken.xyz.
        const QString broken = WriteFile("broken.xyz", "3\ntitle\nC 0 0 0\nC 1.5 oops 0\n");
        QVERIFY(!window.OpenFile(broken));
        QVERIFY(!window.OpenFile(m_home.filePath("missing.xyz")));
        // Both failed opens leave the nine-atom model and table from the first open untouched.
        QCOMPARE(window.Model().GetAtomCount(), 9);
        QCOMPARE(window.CoordinateList()->rowCount(), 9);
        QVERIFY(!recorder.messages.empty());
        QVERIFY(QString::fromStdString(recorder.messages.front().text).contains("broken.xyz"));
        QVERIFY(QString::fromStdString(recorder.messages.back().text).endsWith("missing.xyz not found."));
    }

    void dropsOneFileAndRefusesTwo()
    {
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ScopedRecording recorder;
        // Two URLs in one drop are refused with a single message and nothing is loaded; a drop
        // with one URL then loads nine atoms.
        Drop(window, {QUrl::fromLocalFile(Sample()), QUrl::fromLocalFile(Sample())});
        QCOMPARE(window.Model().GetAtomCount(), 0);
        QCOMPARE(recorder.messages.size(), size_t{1});
        QCOMPARE(QString::fromStdString(recorder.messages[0].text), QString("Drop only one file."));

        Drop(window, {QUrl::fromLocalFile(Sample())});
        QCOMPARE(window.Model().GetAtomCount(), 9);
    }

    void closeQuestionBranches()
    {
        struct Case {
            EMsgResult answer;
            bool closes;
            bool saved;
        };
        // Cancel keeps the window open; No closes without writing; Yes closes and writes the
        // appended 18 atoms into copy.xyz.
        for (const Case& c : {Case{EMsgResult::Cancel, false, false}, Case{EMsgResult::No, true, false},
                              Case{EMsgResult::Yes, true, true}}) {
            // Each case writes a fresh copy, because the Yes case overwrites it.
            const QString copy = WriteFile("copy.xyz", ReadSample());
            TFormMain window;
            window.show();
            QVERIFY(window.OpenFile(copy));
            QVERIFY(window.AppendFile(Sample())); // now modified: 18 atoms
            QVERIFY(window.windowTitle().endsWith(" *"));

            ScopedRecording recorder;
            recorder.answers = {c.answer};
            QCOMPARE(window.close(), c.closes);
            QCOMPARE(recorder.messages.size(), size_t{1});
            QCOMPARE(QString::fromStdString(recorder.messages[0].text), QString("Do you want to save changes?"));
            QCOMPARE(recorder.messages[0].buttons, EMsgButtons::YesNoCancel);
            // Reading the file again from disk shows whether the close saved it: 18 atoms only for
            // Yes, otherwise the original 9.
            TMainModel reread;
            QVERIFY(LoadStructure(copy.toStdString(), reread));
            QCOMPARE(reread.GetAtomCount(), c.saved ? 18 : 9);
        }
    }

    void elementSelectorListsElementsWithNumbers()
    {
        TFormMain window;
        TElementSelector* selector = window.ElementSelector();
        // There are 103 entries, each a symbol padded before its atomic number; index 16 is Cl,
        // number 17.
        QCOMPARE(selector->count(), 103);
        QCOMPARE(selector->currentText(), QString("H    1"));
        QCOMPARE(selector->itemText(16), QString("Cl   17"));
    }

private:
    static QString Sample() { return QString(ZELVANE_SHARE_DIR) + "/samples/ethanol.xyz"; }
    static QByteArray ReadSample()
    {
        QFile f(Sample());
        // If the sample cannot be opened, the result is an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString WriteFile(const QString& name, const QByteArray& text)
    {
        const QString path = m_home.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        return path;
    }
    // A drag-enter is sent before the drop at the window centre, as in a real drag; both events
    // share one QMimeData holding the URLs.
    static void Drop(QWidget& target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
    }
    QTemporaryDir m_home;
};

QTEST_MAIN(FormMainTest)
#include "FormMainTest.moc"
