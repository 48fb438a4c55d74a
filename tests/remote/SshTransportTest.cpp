/*
 * Drives TRemoteSession against a real local sshd started by the TSshServer fixture, covering
 * command execution, host-key checks, password failure, file transfer, pattern fetches, transfer
 * scripts, cancellation, reconnection and port forwarding through a gateway. Each test builds its
 * own session from the server's loopback profile and a writable copy of the server's known_hosts
 * file, so tests may delete or extend that file freely. Several tests use kNastyName and then look
 * for a "canary" file, which would only appear if a name reached a shell unquoted. Success is
 * judged through the local filesystem, because the server runs on the same machine and its paths
 * are ordinary local paths.
 */
#include "jobs/RemoteSession.h"
#include "jobs/ShellQuote.h"
#include "jobs/ProcessRunner.h"
#include "support/SshServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A name that runs something in any shell that sees it unquoted.
const std::string kNastyName = "a b $(touch canary);'q\"`touch canary`.dat";

class SshTransportTest : public ::testing::Test {
protected:
    // The server must be running before any session is made, and the known_hosts copy lets a test
    // remove or append lines without changing the server's own file.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start()) << m_server.Error();
        m_knownHosts = m_tmp.File("known_hosts");
        fs::copy_file(m_server.KnownHosts(), m_knownHosts);
    }

    TRemoteProfile Profile() const { return m_server.LoopbackProfile(); }

    // Runs ssh-keygen on the server's public host key and cuts the "SHA256:..." token out of its
    // output, from the prefix up to the next space, to match the fingerprint a session reports
    // when it asks about an unknown host.
    std::string Fingerprint() const
    {
        RProcessOutput out;
        int exitCode = -1;
        RunProcessCapture({"ssh-keygen", "-l", "-E", "sha256", "-f", m_server.HostPublicKey()}, 10000, out, exitCode);
        return out.out.substr(out.out.find("SHA256:"), out.out.find(' ', out.out.find("SHA256:")) - out.out.find("SHA256:"));
    }

    // Declared before m_server, so it is built first and destroyed last: the server's working
    // directory lives inside it and is taken from m_tmp.Path() at construction.
    TempDir m_tmp;
    TSshServer m_server{(m_tmp.Path() / "sshd").string()};
    std::string m_knownHosts;
};

// A fixed seed gives the same bytes on every call, and the values cover the whole char range
// including NULs, so transfers are checked against binary data rather than text.
std::string RandomBytes(size_t size)
{
    std::mt19937 random(7);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    return data;
}

TEST_F(SshTransportTest, RunsCommandsWithTheirTextIntact)
{
    TRemoteSession session(Profile(), m_knownHosts);
    ASSERT_TRUE(session.SCP_Init()) << session.GetLastError();
    // SCP_Exec returns the command's output with its trailing newline kept.
    EXPECT_EQ(session.SCP_Exec("echo hello"), "hello\n");
    const std::string dir = m_tmp.File("with 'quote' dir");
    fs::create_directories(dir);
    // Quotes, backslashes and "$" reach the server's bash as written.
    const std::optional<std::string> out =
        session.ExecCommandOnDir("printf '%s|' \"a'b\\\\c\" '$HOME' && pwd", dir, ERedirect::Merge);
    EXPECT_EQ(out, "a'b\\c|$HOME|" + dir + "\n");
    int status = 0;
    // The optional status pointer receives the remote command's exit code even though no output is
    // asked for.
    session.ExecCommandOnDir("exit 3", dir, ERedirect::None, &status);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(session.DirectoryExistsOnRootDir(dir + "//"));
    EXPECT_FALSE(session.FileExistsRemote(dir));
}

TEST_F(SshTransportTest, UnknownHostIsAskedAboutAndRememberedOnlyWhenAccepted)
{
    // Without a known_hosts file the server's key is unknown, so SCP_Init has to ask the decision
    // callback.
    fs::remove(m_knownHosts);
    std::vector<RHostKeyQuery> asked;
    {
        TRemoteSession refused(Profile(), m_knownHosts);
        refused.SetHostKeyDecision([&](const RHostKeyQuery& q) {
            asked.push_back(q);
            return false;
        });
        // A refused key fails the connection, counts as permanent so no retry follows, and writes
        // no known_hosts file at all.
        EXPECT_FALSE(refused.SCP_Init());
        EXPECT_NE(refused.GetLastError().find("not accepted"), std::string::npos) << refused.GetLastError();
        EXPECT_TRUE(refused.LastErrorIsPermanent());
        EXPECT_FALSE(fs::exists(m_knownHosts));
    }
    ASSERT_EQ(asked.size(), 1u);
    // With a non-default port the host is given in the bracketed "[host]:port" form that OpenSSH
    // known_hosts lines use.
    EXPECT_EQ(asked[0].m_host, "[127.0.0.1]:" + std::to_string(m_server.Port()));
    EXPECT_EQ(asked[0].m_keyType, "ssh-ed25519");
    EXPECT_EQ(asked[0].m_fingerprint, Fingerprint());

    TRemoteSession accepted(Profile(), m_knownHosts);
    accepted.SetHostKeyDecision([&](const RHostKeyQuery& q) {
        asked.push_back(q);
        return true;
    });
    ASSERT_TRUE(accepted.SCP_Init()) << accepted.GetLastError();
    // OpenSSH itself now knows the server from the line written.
    RProcessOutput out;
    int exitCode = -1;
    // ssh-keygen -F exits 0 only when it finds an entry for the host, which proves the line the
    // session wrote is in a form OpenSSH reads.
    RunProcessCapture({"ssh-keygen", "-F", "[127.0.0.1]:" + std::to_string(m_server.Port()), "-f", m_knownHosts},
                      10000, out, exitCode);
    EXPECT_EQ(exitCode, 0) << out.out << out.err;

    TRemoteSession again(Profile(), m_knownHosts);
    again.SetHostKeyDecision([&](const RHostKeyQuery& q) {
        asked.push_back(q);
        return true;
    });
    EXPECT_TRUE(again.SCP_Init()) << again.GetLastError();
    // The third session finds the key already remembered and never calls its callback, so the
    // count stays at two.
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(SshTransportTest, ChangedHostKeyIsRefusedAndKnownHostsKept)
{
    m_server.Stop();
    // Stop, Rekey and Start give the same address a new host key, so the known_hosts entry written
    // in SetUp now mismatches.
    m_server.Rekey();
    ASSERT_TRUE(m_server.Start()) << m_server.Error();
    const std::string before = ReadText(m_knownHosts);
    TRemoteSession session(Profile(), m_knownHosts);
    bool asked = false;
    session.SetHostKeyDecision([&](const RHostKeyQuery&) { return asked = true; });
    EXPECT_FALSE(session.SCP_Init());
    EXPECT_FALSE(asked);
    EXPECT_NE(session.GetLastError().find("has changed"), std::string::npos) << session.GetLastError();
    EXPECT_TRUE(session.LastErrorIsPermanent());
    EXPECT_EQ(ReadText(m_knownHosts), before);
}

TEST_F(SshTransportTest, WrongPasswordFailsWithoutShowingIt)
{
    TRemoteProfile p = Profile();
    // Clearing the key leaves password authentication as the only way in.
    p.sKey.clear();
    p.sPasswd = "Wr0ng-Secret";
    TRemoteSession session(p, m_knownHosts);
    EXPECT_FALSE(session.SCP_Init());
    EXPECT_NE(session.GetLastError().find("Authentication failed"), std::string::npos) << session.GetLastError();
    // The error text must not echo the password that was tried.
    EXPECT_EQ(session.GetLastError().find("Wr0ng-Secret"), std::string::npos);
    EXPECT_TRUE(session.LastErrorIsPermanent());
}

TEST_F(SshTransportTest, FilesWithHostileNamesTravelBothWaysIntact)
{
    // A size just over 3 MiB so the transfer spans many chunks and ends on a partial one.
    const std::string data = RandomBytes(3 * 1024 * 1024 + 17);
    const std::string local = m_tmp.File(kNastyName);
    WriteText(local, data);
    const std::string remoteDir = m_tmp.File("remote side") + "/";
    fs::create_directories(remoteDir);
    TRemoteSession session(Profile(), m_knownHosts);
    long long last = 0;
    // The callback records the last "done" value; it must reach the full size, so the final
    // progress report is always delivered.
    ASSERT_TRUE(session.SCP_Send(local, remoteDir, [&](long long done, long long) { last = done; }))
        << session.GetLastError();
    EXPECT_EQ(last, static_cast<long long>(data.size()));
    EXPECT_EQ(ReadText(remoteDir + kNastyName), data);

    // The target directory does not exist yet, so SCP_Recv has to create both levels.
    const std::string back = m_tmp.File("back/deeper") + "/";
    ASSERT_TRUE(session.SCP_Recv(remoteDir + kNastyName, back)) << session.GetLastError();
    EXPECT_EQ(ReadText(back + kNastyName), data);
    // Receiving copies and leaves the remote file in place.
    EXPECT_TRUE(session.FileExistsRemote(remoteDir + kNastyName));
    // Any canary file anywhere in the test tree or the current directory would mean a name was run
    // by a shell.
    for (const auto& entry : fs::recursive_directory_iterator(m_tmp.Path()))
        EXPECT_NE(entry.path().filename(), "canary");
    EXPECT_FALSE(fs::exists(fs::current_path() / "canary"));
}

TEST_F(SshTransportTest, MissingFileLeavesNothingBehind)
{
    TRemoteSession session(Profile(), m_knownHosts);
    const std::string local = m_tmp.File("got.txt");
    EXPECT_FALSE(session.SCP_Recv(m_tmp.File("no such file"), local));
    EXPECT_NE(session.GetLastError().find("File was not found on remote server"), std::string::npos)
        << session.GetLastError();
    EXPECT_FALSE(session.LastErrorIsPermanent());
    EXPECT_TRUE(fs::is_empty(m_tmp.Path() / "sshd") || !fs::exists(local));
    // No partial download file with the ".zvpart" suffix may remain after a failed receive.
    for (const auto& entry : fs::directory_iterator(m_tmp.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".zvpart"), std::string::npos);
    // The session is still usable after the failure.
    EXPECT_EQ(session.SCP_Exec("echo ok"), "ok\n");
}

TEST_F(SshTransportTest, MGetTakesOnlyMatchingRegularFiles)
{
    const fs::path remote = m_tmp.Path() / "many";
    // A directory whose name matches "*.log" must be skipped, as only regular files are fetched.
    fs::create_directories(remote / "sub.log");
    for (int i = 0; i < 40; ++i) WriteText((remote / ("f" + std::to_string(i) + ".log")).string(), std::to_string(i));
    WriteText((remote / "keep.out").string(), "out");
    WriteText((remote / kNastyName).string(), "nasty");
    TRemoteSession session(Profile(), m_knownHosts);
    const std::string local = m_tmp.File("fetched");
    // "*.log" matches the forty numbered files and "a b*" matches kNastyName, so 40 + 1 = 41 files
    // arrive while "sub.log" and "keep.out" stay behind.
    ASSERT_TRUE(session.SCP_MGet(remote.string(), local, {"*.log", "a b*"})) << session.GetLastError();
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(local)) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 41u);
    EXPECT_EQ(ReadText(local + "/f39.log"), "39");
    EXPECT_EQ(ReadText(local + "/" + kNastyName), "nasty");
    EXPECT_FALSE(fs::exists(local + "/keep.out"));
    // No match is no failure.
    EXPECT_TRUE(session.SCP_MGet(remote.string(), local, {"*.none"}));
}

// Files travel over SFTP where the server has it and over scp where it does
// not: the same bytes either way, empty and multi-chunk files included.
TEST_F(SshTransportTest, FilesTravelWithAndWithoutSftpOnTheServer)
{
    const fs::path remote = m_tmp.Path() / "results";
    fs::create_directories(remote);
    const std::string big = RandomBytes(5 * 1024 * 1024 + 3);
    WriteText((remote / kNastyName).string(), big);
    WriteText((remote / "empty.log").string(), "");
    WriteText((remote / "run.log").string(), "done\n");
    WriteText((remote / ".hidden.log").string(), "hidden");
    // The same checks run twice, first against the normal server, then after restarting it with
    // TEST_SSHD_NO_SFTP set, so both transfer paths see identical data.
    for (const bool withSftp : {true, false}) {
        SCOPED_TRACE(withSftp ? "with SFTP" : "without SFTP");
        if (!withSftp) {
            m_server.Stop();
            // The variable is set only for the duration of Start and removed straight after,
            // leaving later starts in the process unaffected.
            setenv("TEST_SSHD_NO_SFTP", "1", 1);
            const bool started = m_server.Start();
            unsetenv("TEST_SSHD_NO_SFTP");
            ASSERT_TRUE(started) << m_server.Error();
        }
        TRemoteSession session(Profile(), m_knownHosts);
        const std::string local = m_tmp.File(withSftp ? "sftp" : "scp");
        ASSERT_TRUE(session.SCP_Recv((remote / kNastyName).string(), local + "/")) << session.GetLastError();
        EXPECT_EQ(ReadText(local + "/" + kNastyName), big);
        const std::string sentBack = (remote / (withSftp ? "sent.sftp" : "sent.scp")).string();
        ASSERT_TRUE(session.SCP_Send(local + "/" + kNastyName, sentBack)) << session.GetLastError();
        EXPECT_EQ(ReadText(sentBack), big);
        ASSERT_TRUE(session.SCP_MGet(remote.string(), local, {"*.log"})) << session.GetLastError();
        EXPECT_EQ(ReadText(local + "/run.log"), "done\n");
        EXPECT_TRUE(fs::exists(local + "/empty.log"));
        EXPECT_EQ(fs::file_size(local + "/empty.log"), 0u);
        // "*.log" does not pick up the dot file ".hidden.log" on either path.
        EXPECT_FALSE(fs::exists(local + "/.hidden.log"));
        EXPECT_FALSE(session.SCP_Recv((remote / "absent.log").string(), local + "/absent.log"));
        EXPECT_NE(session.GetLastError().find("File was not found on remote server"), std::string::npos);
    }
}

TEST_F(SshTransportTest, CancelStopsATransferAndTheNextOperationReconnects)
{
    const std::string local = m_tmp.File("big.bin");
    // 64 MiB is large enough that the transfer is still running when the cancel arrives just after
    // the first MiB.
    WriteText(local, RandomBytes(64 * 1024 * 1024));
    TRemoteSession session(Profile(), m_knownHosts);
    ASSERT_TRUE(session.SCP_Init());
    bool cancelled = false;
    const bool sent = session.SCP_Send(local, m_tmp.File("big.copy"), [&](long long done, long long) {
        // The guard fires the cancel only once, on the first progress report past 1 MiB.
        if (done > 1024 * 1024 && !cancelled) {
            cancelled = true;
            // Cancel is called from another thread while the transfer thread is blocked in the
            // callback, and join keeps the reference to session valid until Cancel returns.
            std::thread([&session] { session.Cancel(); }).join();
        }
    });
    EXPECT_FALSE(sent);
    // After a cancelled transfer the next operation has to open a fresh connection by itself.
    EXPECT_EQ(session.SCP_Exec("echo again"), "again\n") << session.GetLastError();
}

TEST_F(SshTransportTest, DroppedServerIsNoticedAndReplacedWhenBack)
{
    TRemoteSession session(Profile(), m_knownHosts);
    ASSERT_TRUE(session.SCP_Init());
    m_server.Stop();
    // With the server gone, SCP_Exec returns no value rather than empty output, and the failure is
    // marked as temporary so a later call may retry.
    EXPECT_FALSE(session.SCP_Exec("echo lost").has_value());
    EXPECT_FALSE(session.LastErrorIsPermanent());
    ASSERT_TRUE(m_server.Start()) << m_server.Error();
    EXPECT_EQ(session.SCP_Exec("echo back"), "back\n") << session.GetLastError();
}

// One word of a transfer script, whatever quotes the name holds.
std::string ScriptWord(const std::string& name)
{
    // Wraps the name in single quotes and turns each single quote into '"'"' (close, a quoted
    // quote, reopen); for example a'b becomes 'a'"'"'b'.
    std::string word = "'";
    for (char c : name) word += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return word + "'";
}

TEST_F(SshTransportTest, TransferScriptMovesHostileNamesIntactAndRunsNothing)
{
    const fs::path local = m_tmp.Path() / "local side";
    const fs::path remote = m_tmp.Path() / "remote side";
    fs::create_directories(local);
    fs::create_directories(remote);
    WriteText((local / kNastyName).string(), "nasty");
    WriteText((local / "job.sh").string(), "#!/bin/sh\necho ran\n");
    WriteText((remote / "x 1.log").string(), "one");
    WriteText((remote / "x;2.log").string(), "two");
    // "cd /" followed by the path without its leading slash tests a relative cd; "lcd back" is
    // relative to the local directory; the mget words mix quoted and unquoted parts, so 'x *.log'
    // matches "x 1.log" and 'x;'*.log matches "x;2.log"; the put after quit must never run.
    const std::string script = "cd /\n"
                               "cd " + ScriptWord(remote.string().substr(1)) + "\n"
                               "lcd " + ScriptWord(local.string()) + "\n"
                               "put " + ScriptWord(kNastyName) + "\n"
                               "put job.sh \"run me.sh\"\n"
                               "chmod a+x 'run me.sh'\n"
                               "get " + ScriptWord(kNastyName) + " " + ScriptWord("back/" + kNastyName) + "\n"
                               "lcd back\n"
                               "mget 'x *.log' 'x;'*.log\n"
                               "quit\n"
                               "put job.sh after-quit.sh\n";
    TRemoteSession session(Profile(), m_knownHosts);
    std::vector<std::string> statuses;
    ASSERT_TRUE(session.SCP_SFTP(script, [&](const std::string& s, long long, long long) { statuses.push_back(s); }))
        << session.GetLastError();
    EXPECT_EQ(ReadText((remote / kNastyName).string()), "nasty");
    EXPECT_EQ(ReadText((remote / "run me.sh").string()), "#!/bin/sh\necho ran\n");
    // The script's chmod must set the execute bit for others on the uploaded file.
    EXPECT_NE(fs::status(remote / "run me.sh").permissions() & fs::perms::others_exec, fs::perms::none);
    EXPECT_EQ(ReadText((local / "back" / kNastyName).string()), "nasty");
    EXPECT_EQ(ReadText((local / "back" / "x 1.log").string()), "one");
    EXPECT_EQ(ReadText((local / "back" / "x;2.log").string()), "two");
    EXPECT_FALSE(fs::exists(remote / "after-quit.sh"));
    // Status lines reported during a put name the local file being sent.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Transferring... job.sh"), statuses.end());
    for (const auto& entry : fs::recursive_directory_iterator(m_tmp.Path()))
        EXPECT_NE(entry.path().filename(), "canary");
}

TEST_F(SshTransportTest, TransferScriptStopsAtTheFirstFailingLine)
{
    const fs::path remote = m_tmp.Path() / "remote";
    fs::create_directories(remote);
    WriteText(m_tmp.File("a.inp"), "a");
    TRemoteSession session(Profile(), m_knownHosts);
    const std::string intro = "cd " + ScriptWord(remote.string()) + "\nlcd " + ScriptWord(m_tmp.Path().string()) + "\n";
    // A line that cannot be understood: nothing runs, not even the lines before it.
    EXPECT_FALSE(session.SCP_SFTP(intro + "put a.inp\nsend a.inp\n"));
    EXPECT_EQ(session.GetLastError(), "ERROR: Line 4 of the transfer script: unknown command \"send\".");
    EXPECT_FALSE(fs::exists(remote / "a.inp"));

    EXPECT_FALSE(session.SCP_SFTP(intro + "get missing.log\nput a.inp\n"));
    EXPECT_TRUE(session.GetLastError().starts_with("ERROR: Line 3 of the transfer script: File was not found on remote server"))
        << session.GetLastError();
    EXPECT_FALSE(fs::exists(remote / "a.inp"));

    EXPECT_FALSE(session.SCP_SFTP(intro + "chmod a+x nothing.sh\n"));
    EXPECT_TRUE(session.GetLastError().starts_with("ERROR: Line 3 of the transfer script: chmod a+x nothing.sh failed"))
        << session.GetLastError();
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort()
{
    // Binding to port 0 lets the system pick a free loopback port, getsockname reads which one,
    // and the socket is closed without listening, so connections to that port are refused.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

TEST_F(SshTransportTest, PortForwardReachesTheTargetThroughTheGateway)
{
    // The same client key logs in on both hops.
    const fs::path targetDir = m_tmp.Path() / "target_sshd";
    // The client key pair is copied into the target server's directory before that server is
    // created, so one key logs in on both hops.
    fs::create_directories(targetDir);
    fs::copy_file(m_server.ClientKey(), targetDir / "client_ed25519");
    fs::copy_file(m_server.ClientKey() + ".pub", targetDir / "client_ed25519.pub");
    TSshServer target(targetDir.string());
    ASSERT_TRUE(target.Start()) << target.Error();
    {
        // The target's host key is appended to the known_hosts copy, so neither hop triggers a
        // host-key question.
        std::ofstream known(m_knownHosts, std::ios::app);
        known << ReadText(target.KnownHosts());
    }
    TRemoteProfile p = Profile();
    // With PortForward on, the profile's own address is the gateway and sRemoteHost/sRemotePort
    // name the target reached through it.
    p.PortForward = true;
    p.sRemoteHost = "127.0.0.1";
    p.sRemotePort = std::to_string(target.Port());
    TRemoteSession session(p, m_knownHosts);
    ASSERT_TRUE(session.SCP_Init()) << session.GetLastError();
    EXPECT_EQ(session.SCP_Exec("echo through"), "through\n");
    // Enough data both ways to fill every buffer of the tunnel several times.
    const std::string data = RandomBytes(8 * 1024 * 1024 + 5);
    WriteText(m_tmp.File("out.bin"), data);
    ASSERT_TRUE(session.SCP_Send(m_tmp.File("out.bin"), m_tmp.File("there.bin"))) << session.GetLastError();
    ASSERT_TRUE(session.SCP_Recv(m_tmp.File("there.bin"), m_tmp.File("back.bin"))) << session.GetLastError();
    EXPECT_EQ(ReadText(m_tmp.File("back.bin")), data);

    // The traffic goes through the gateway: without it the target is lost,
    // and it is reached again once the gateway is back.
    m_server.Stop();
    EXPECT_FALSE(session.SCP_Exec("echo lost").has_value());
    ASSERT_TRUE(m_server.Start()) << m_server.Error();
    EXPECT_EQ(session.SCP_Exec("echo again"), "again\n") << session.GetLastError();
}

TEST_F(SshTransportTest, PortForwardToARefusedTargetSaysWhichHop)
{
    TRemoteProfile p = Profile();
    // A password is set only to check that it does not appear in the tunnel error.
    p.sPasswd = "Tunnel-Secret";
    p.PortForward = true;
    p.sRemoteHost = "127.0.0.1";
    p.sRemotePort = std::to_string(ClosedPort());
    TRemoteSession session(p, m_knownHosts);
    EXPECT_FALSE(session.SCP_Init());
    // The error names both the gateway's address and the unreachable target, so the user can tell
    // which hop failed.
    const std::string expected = "ERROR: The gateway 127.0.0.1:" + std::to_string(m_server.Port()) +
                                 " could not connect to 127.0.0.1:" + p.sRemotePort;
    EXPECT_TRUE(session.GetLastError().starts_with(expected)) << session.GetLastError();
    EXPECT_EQ(session.GetLastError().find("Tunnel-Secret"), std::string::npos);
    // A refused target is treated as temporary, and the session is left not connected.
    EXPECT_FALSE(session.LastErrorIsPermanent());
    EXPECT_FALSE(session.Connected());

    // With forwarding on but no target host, SCP_Init fails with a fixed message.
    p.sRemoteHost.clear();
    TRemoteSession noTarget(p, m_knownHosts);
    EXPECT_FALSE(noTarget.SCP_Init());
    EXPECT_EQ(noTarget.GetLastError(), "ERROR: Port forwarding needs the remote host behind the gateway.");
}

} // namespace
