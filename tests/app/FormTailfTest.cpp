/*
 * Checks the TFormTailf log viewer. Following a file shows its complete lines, and its timer picks
 * up text appended later. A file written anew is shown from its start, and an optional fetch
 * callback runs before each read. With no file given, the viewer waits as a drop target.
 */
#include "app/FormTailf.h"
#include "support/TempDir.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>

class FormTailfTest : public QObject {
    Q_OBJECT

    static void Append(const std::string& file, const std::string& text)
    {
        // Append and binary mode put the text after what the viewer has already read, with no
        // newline translation; the temporary stream flushes and closes when the statement ends.
        std::ofstream(file, std::ios::app | std::ios::binary) << text;
    }

private slots:
    void followsAGrowingFile()
    {
        TempDir tmp;
        const std::string file = tmp.File("run.log");
        // Written before Follow so the first read shows "start" at once; the trailing newline does
        // not appear in the view, as the comparison shows.
        std::ofstream(file) << "start\n";
        TFormTailf viewer;
        viewer.Follow(file);
        QCOMPARE(viewer.windowTitle(), QString::fromStdString("Log Viewer (" + file + ")"));
        QCOMPARE(viewer.View()->toPlainText(), QString("start"));
        QVERIFY(viewer.Timer()->isActive());

        // Lines appended later arrive with the timer; a line still being
        // written waits for its end.
        Append(file, "step 1\nstep 2\nhalf");
        // QTRY_COMPARE runs the event loop until a timer read lands; "half" has no newline yet, so
        // it is held back.
        QTRY_COMPARE(viewer.View()->toPlainText(), QString("start\nstep 1\nstep 2"));
        Append(file, " done\n");
        QTRY_COMPARE(viewer.View()->toPlainText(), QString("start\nstep 1\nstep 2\nhalf done"));

        // A file written anew is shown from its start.
        std::ofstream(file) << "again\n";
        // ReadNew is called directly instead of waiting for the timer, so the shorter rewritten
        // file is handled before the check.
        viewer.ReadNew();
        QCOMPARE(viewer.View()->toPlainText(), QString("again"));

        // The check after closing expects the polling timer to have stopped with the window.
        viewer.close();
        QVERIFY(!viewer.Timer()->isActive());
    }

    // A remote file comes through the fetch routine before each read.
    void fetchBringsTheCopyItReads()
    {
        TempDir tmp;
        const std::string remote = tmp.File("remote.log");
        const std::string local = tmp.File("local.log");
        std::ofstream(remote) << "a\n";
        int fetches = 0;
        TFormTailf viewer;
        viewer.Follow(local, [&] {
            ++fetches;
            std::filesystem::copy_file(remote, local, std::filesystem::copy_options::overwrite_existing);
            return true;
        });
        Append(remote, "b\n");
        // Follow itself and this ReadNew each call the fetch lambda once, which gives the count of
        // 2, and the view shows the copy made on the second call.
        viewer.ReadNew();
        QCOMPARE(viewer.View()->toPlainText(), QString("a\nb"));
        QCOMPARE(fetches, 2);
    }

    void waitsForAFileToBeDropped()
    {
        TFormTailf viewer;
        QCOMPARE(viewer.windowTitle(), QString("Log Viewer"));
        QCOMPARE(viewer.View()->placeholderText(), QString("(Drop text file here)"));
        QVERIFY(viewer.acceptDrops());
        // With nothing followed, a read leaves the view empty.
        viewer.ReadNew();
        QVERIFY(viewer.View()->toPlainText().isEmpty());
    }
};

QTEST_MAIN(FormTailfTest)
#include "FormTailfTest.moc"
