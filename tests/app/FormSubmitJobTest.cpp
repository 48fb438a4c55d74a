/*
 * Each test builds a fresh window on one loopback profile and one job, whose remote folder
 * initTestCase seeds with an output file, the job's standard output and a scratch file. The tests
 * drive the window's commands, such as listing, kill, submit, fetch, finalization, restart,
 * monitoring and the connection test. They check the console text, the files on both sides and the
 * recorded messages, with ScopedRecording supplying answers and typed values. Tests that change
 * the remote folder put it back, because later tests expect the seeded contents.
 */
#include "app/FormSubmitJob.h"
#include "app/FormTailf.h"
#include "jobs/ProcessRunner.h"
#include "support/RecordingInteraction.h"
#include "support/SshServer.h"
#include "support/TempDir.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The controller window against a private sshd on this machine: the
// "remote" job folder is a local folder reached through ssh.
class FormSubmitJobTest : public QObject {
    Q_OBJECT
    TempDir m_tmp;
    // The server keeps its files under m_tmp, which is declared first and so is built first.
    TSshServer m_server{(m_tmp.Path() / "sshd").string()};
    std::string m_remote, m_local;

    TRemoteProfile Profile() const
    {
        TRemoteProfile p = m_server.LoopbackProfile();
        // A known password that the console must never show.
        p.sPasswd = "Never-Shown-7";
        p.sSolver = "mopac";
        p.sRemoteDirProj = (m_tmp.Path() / "root").string();
        return p;
    }

    std::unique_ptr<TFormSubmitJob> Window() const
    {
        auto window = std::make_unique<TFormSubmitJob>(std::vector<TRemoteProfile>{Profile()}, m_server.KnownHosts());
        // The job arguments are the remote folder, the local folder and the prefix "h2o", so the
        // job's output is h2o.out.
        window->SetJob("loopback", {m_remote, m_local, "h2o"});
        return window;
    }

    static QString Console(const TFormSubmitJob& window) { return window.Console()->toPlainText(); }

    static bool HasMessage(const RecordingInteraction& user, const std::string& text)
    {
        for (const RUserMessage& m : user.messages)
            if (m.text == text) return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.Start(), m_server.Error().c_str());
        // The folder name contains a space and an apostrophe, so every remote command here has to
        // handle such a path.
        m_remote = (m_tmp.Path() / "remote job's dir").string() + "/";
        m_local = (m_tmp.Path() / "local").string();
        fs::create_directories(m_remote);
        WriteText(m_remote + "h2o.out", "line 1\n TOTAL ENERGY = -322.1\n");
        WriteText(m_remote + "remotejob_stdout.txt", "stdout of the job\n");
        // scratch.tmp is seeded but must not come back with Get All Files.
        WriteText(m_remote + "scratch.tmp", "not fetched\n");
    }

    void commandAndOutputShowInTheConsole()
    {
        ScopedRecording user;
        auto window = Window();
        QAction* ls = nullptr;
        // The ls action is found by its text in the first menu.
        for (QAction* a : window->MenuBar()->actions().front()->menu()->actions())
            if (a->text() == "ls") ls = a;
        QVERIFY(ls);
        ls->trigger();
        const QString text = Console(*window);
        // The console echoes each command after "> ", then its output.
        QVERIFY2(text.startsWith("> ls -lt *\n"), qPrintable(text));
        QVERIFY(text.contains("h2o.out"));
        QVERIFY(text.contains("scratch.tmp"));
        QVERIFY(!text.contains("Never-Shown-7"));
        // ZV_SCREENSHOT=file.png keeps a picture of the window for a look.
        const QByteArray shot = qgetenv("ZV_SCREENSHOT");
        if (!shot.isEmpty()) window->grab().save(QString::fromLocal8Bit(shot));
    }

    // A malformed ID never reaches the server; a good one kills the whole group.
    void killTakesTheWholeProcessGroup()
    {
        RProcessOutput out;
        int exitCode = -1;
        // setsid starts the shell in a new process group with two sleeps; echo $! prints the
        // leader's PID, which is also the group ID.
        const std::string group = "setsid bash -c 'sleep 300 & sleep 300 & wait' </dev/null >/dev/null 2>&1 & echo $!";
        RunProcessCapture({"bash", "-c", group}, 10000, out, exitCode);
        const std::string pid = QString::fromStdString(out.out).trimmed().toStdString();
        QVERIFY(!pid.empty());
        const auto groupAlive = [&pid] {
            RProcessOutput ps;
            int code = -1;
            // Killed members may linger as zombies until something reaps them.
            RunProcessCapture({"bash", "-c", "ps -o stat= -g " + pid + " | grep -v '^Z'"}, 10000, ps, code);
            return !QString::fromStdString(ps.out).trimmed().isEmpty();
        };
        // Polls until the group has members that are not zombies.
        QTRY_VERIFY(groupAlive());

        ScopedRecording user;
        // The first answer has shell syntax after the ID and is refused; the second is the bare
        // PID.
        user.values = {pid + "; touch gotcha", pid};
        auto window = Window();
        window->RunOp(ERemoteOp::Bkill);
        QVERIFY(HasMessage(user, "ERROR: Invalid format for Job ID (" + pid + "; touch gotcha)"));
        // The refused ID sends no kill command.
        QVERIFY(!Console(*window).contains("> kill"));
        window->RunOp(ERemoteOp::Bkill);
        QCOMPARE(user.asked.back().prompt, std::string("Enter Process ID :"));
        // The kill targets the negative process-group ID looked up from the PID, so every member
        // of the group ends.
        QVERIFY(Console(*window).contains(QString::fromStdString("> kill -- -$(ps -o pgid= " + pid)));
        QTRY_VERIFY(!groupAlive());
    }

    // "Run" asks for the job name; one a shell would read as syntax never leaves.
    void submitRunsTheNamedScript()
    {
        WriteText(m_remote + "sub.sh", "#!/bin/bash\necho submitted-ok\n");
        // The script must be executable to run as ./sub.sh.
        fs::permissions(m_remote + "sub.sh", fs::perms::owner_exec, fs::perm_options::add);
        ScopedRecording user;
        user.values = {"sub;touch gotcha", "sub"};
        auto window = Window();
        window->SubmitC();
        QVERIFY(HasMessage(user, "ERROR: Invalid job name (sub;touch gotcha)"));
        window->SubmitC();
        QCOMPARE(user.asked.back().prompt, std::string("Job Name :"));
        QVERIFY2(Console(*window).startsWith("> nohup ./sub.sh 1> remotejob_stdout.txt"), qPrintable(Console(*window)));
        // The script runs in the background under nohup, so its output is polled until it appears.
        QTRY_COMPARE(ReadText(m_remote + "remotejob_stdout.txt"), std::string("submitted-ok\n"));
        QVERIFY(!fs::exists(m_remote + "gotcha"));
        fs::remove(m_remote + "sub.sh");
        fs::remove(m_remote + "remotejob_stderr.txt");
        fs::remove(m_remote + "submit_stdout.txt");
        // The seeded standard output is put back for the later tests.
        WriteText(m_remote + "remotejob_stdout.txt", "stdout of the job\n");
    }

    void getAllFilesBringsTheJobFiles()
    {
        fs::remove_all(m_local);
        RProcessOutput out;
        int exitCode = -1;
        const std::string packed = (m_tmp.Path() / "packed").string();
        fs::create_directories(packed);
        WriteText(packed + "/inner.txt", "from the archive\n");
        // -j stores inner.txt without its folder; Get All Files unpacks h2o_after.zip into the
        // local folder.
        RunProcessCapture({"zip", "-q", "-j", m_remote + "h2o_after.zip", packed + "/inner.txt"}, 10000, out, exitCode);
        QCOMPARE(exitCode, 0);

        ScopedRecording user;
        auto window = Window();
        window->GetAllFilesC();
        // The archive is removed right away, so the finalization test starts without it.
        fs::remove(m_remote + "h2o_after.zip");
        QVERIFY2(Console(*window).endsWith("(done.)"), qPrintable(Console(*window)));
        QCOMPARE(ReadText(m_local + "/h2o.out"), ReadText(m_remote + "h2o.out"));
        QCOMPARE(ReadText(m_local + "/remotejob_stdout.txt"), std::string("stdout of the job\n"));
        QCOMPARE(ReadText(m_local + "/inner.txt"), std::string("from the archive\n"));
        // Only the job files come back: h2o.out, the standard output and the unpacked archive
        // content, but not scratch.tmp.
        QVERIFY(!fs::exists(m_local + "/scratch.tmp"));

        // Declining to overwrite the local standard output keeps it.
        WriteText(m_local + "/remotejob_stdout.txt", "mine\n");
        // No declines overwriting the local standard output that already exists.
        user.answers = {EMsgResult::No};
        window->GetAllFilesC();
        QCOMPARE(ReadText(m_local + "/remotejob_stdout.txt"), std::string("mine\n"));
        QVERIFY(HasMessage(user, "Are you sure you want to overwrite remotejob_stdout.txt on local computer?"));
    }

    void missingLogPointsAtForcedFinalization()
    {
        ScopedRecording user;
        auto window = Window();
        // With the prefix "absent", the expected absent.out is missing on the server.
        window->Prefix()->setText("absent");
        window->GetAllFilesC();
        QVERIFY(HasMessage(user, "ERROR: Failed to get absent.out from the remote server. If the job has been already "
                                 "aborted, go to [Job]-[Force Job Finalization] and try again."));
    }

    void forcedFinalizationPacksAndEndsTheJob()
    {
        ScopedRecording user;
        auto window = Window();
        // A declined confirmation writes no .STATUS file.
        user.answers = {EMsgResult::No};
        window->ForceFinalizeC();
        QVERIFY(!fs::exists(m_remote + ".STATUS"));
        user.answers = {EMsgResult::Yes};
        window->ForceFinalizeC();
        // An accepted finalization writes END to .STATUS and packs the job files into
        // h2o_after.zip, leaving the archive out of itself.
        QCOMPARE(ReadText(m_remote + ".STATUS"), std::string("END\n"));
        RProcessOutput out;
        int exitCode = -1;
        RunProcessCapture({"zipinfo", "-1", m_remote + "h2o_after.zip"}, 10000, out, exitCode);
        QCOMPARE(exitCode, 0);
        const QStringList packed = QString::fromStdString(out.out).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(packed.contains("h2o.out"), qPrintable(packed.join(' ')));
        QVERIFY(!packed.contains("h2o_after.zip"));
        fs::remove(m_remote + ".STATUS");
        fs::remove(m_remote + "h2o_after.zip");
    }

    // A declined restart runs nothing; an accepted one submits the restart
    // script under the name the queue submits; without one it says so.
    void restartSubmitsTheRestartScript()
    {
        ScopedRecording user;
        auto window = Window();
        QAction* restart = window->findChild<QAction*>("MenuItemRestart");
        QVERIFY(restart);
        user.answers = {EMsgResult::Yes};
        restart->trigger();
        // Without a restart file, the Yes leads only to this error.
        QVERIFY(HasMessage(user, "ERROR: Failed to obtain restart was not found on remote server."));

        WriteText(m_remote + "restart", "#!/bin/bash\necho restarted-ok\n");
        user.answers = {EMsgResult::No};
        restart->trigger();
        QVERIFY(HasMessage(user, "Are you sure you want to restart terminated job?"));
        // The declined restart copies nothing.
        QVERIFY(!fs::exists(m_remote + "restart.sh"));
        user.answers = {EMsgResult::Yes};
        restart->trigger();
        // The accepted restart copies the file to restart.sh, makes it executable and runs it
        // under nohup.
        QVERIFY2(Console(*window).contains("> cp restart restart.sh && chmod u+x restart.sh && nohup ./restart.sh "),
                 qPrintable(Console(*window)));
        QTRY_COMPARE(ReadText(m_remote + "remotejob_stdout.txt"), std::string("restarted-ok\n"));
        for (const char* name : {"restart", "restart.sh", "remotejob_stderr.txt", "submit_stdout.txt"})
            fs::remove(m_remote + name);
        WriteText(m_remote + "remotejob_stdout.txt", "stdout of the job\n");
    }

    void monitorFetchesThenHandsOverTheFile()
    {
        ScopedRecording user;
        auto window = Window();
        QSignalSpy fetched(window.get(), &TFormSubmitJob::MonitorFetched);
        QAction* openLog = window->findChild<QAction*>("MenuItemMonitor_0");
        QVERIFY(openLog);
        // In a QAction text "&&" shows one "&".
        QVERIFY(openLog->text().startsWith("Get && "));
        openLog->trigger();
        QCOMPARE(fetched.count(), 1);
        QCOMPARE(fetched.front().at(0).toInt(), int(EMonitorProgress::mpOpenLog));
        // The signal carries the progress kind and the local path that the log was fetched to.
        QCOMPARE(fetched.front().at(1).toString(), QString::fromStdString(m_local + "/h2o.out"));

        // The remote log followed in a log viewer grows with the job.
        window->FollowRemoteLogC();
        auto* viewer = window->findChild<TFormTailf*>();
        QVERIFY(viewer);
        // A line is appended to the remote log; ReadNew then picks it up, and the view ends with
        // it.
        std::ofstream(m_remote + "h2o.out", std::ios::app) << "CYCLE 2\n";
        viewer->ReadNew();
        QVERIFY(viewer->View()->toPlainText().endsWith("CYCLE 2"));
    }

    void connectionTestReportsItsSteps()
    {
        ScopedRecording user;
        auto window = Window();
        // No declines the optional scheduler step, so only the four connection steps run.
        user.answers = {EMsgResult::No};
        window->TestConnectionC();
        const QString text = Console(*window);
        for (const char* step : {"(1/4) Connecting to server...", "(2/4) Creating a directory...",
                                 "(3/4) Sending data...", "(4/4) Receiving data...", "Connection test succeeded"})
            QVERIFY2(text.contains(step), qPrintable(text));
        QVERIFY(HasMessage(user, "Successfully connected."));

        // A server that is gone fails at the first step.
        TRemoteProfile gone = Profile();
        // Nothing listens on port 1, so the test fails at the first step.
        gone.sSSHPort = "1";
        TFormSubmitJob other({gone}, m_server.KnownHosts());
        user.answers = {EMsgResult::No};
        other.TestConnectionC();
        QVERIFY(HasMessage(user, "Connection test failed (Failed to connect to the remote server.). "
                                 "Please review your settings."));
    }

    // The scheduler step submits a short script through the "Run" queue and reads its output.
    void schedulerTestRunsAJob()
    {
        ScopedRecording user;
        auto window = Window();
        user.answers = {EMsgResult::Yes};
        // Yes accepts the scheduler step, which asks for a number; "x" is refused with a message.
        user.values = {"x"};
        window->TestConnectionC();
        QVERIFY(HasMessage(user, "Enter valid integer value"));
        user.answers = {EMsgResult::Yes};
        user.values = {"20"};
        window->TestConnectionC();
        const QString text = Console(*window);
        QVERIFY2(text.contains("(5/5) Scheduling test"), qPrintable(text));
        QVERIFY2(text.contains("Scheduling test succeeded"), qPrintable(text));
        // The scheduler step runs remote_test.sh through the same nohup path that Run uses.
        QVERIFY(text.contains("nohup ./remote_test.sh"));
        QVERIFY(HasMessage(user, "Successfully finished"));
    }
};

QTEST_MAIN(FormSubmitJobTest)
#include "FormSubmitJobTest.moc"
