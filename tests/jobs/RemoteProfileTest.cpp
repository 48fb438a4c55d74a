#include "jobs/ProcessRunner.h"
#include "jobs/RemoteCommand.h"
#include "jobs/RemoteProfileFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TRemoteProfile Named(const std::string& name)
{
    TRemoteProfile p;
    p.sName = name;
    return p;
}

RJobAliases Aliases(const std::string& input)
{
    RJobAliases a;
    a.m_solver = "mopac";
    a.m_userID = "alice";
    a.m_inputFile = input;
    a.m_projName = "P";
    a.m_workDir = "work1_MOP_EF";
    return a;
}

} // namespace

TEST(RemoteProfile, NewProfileHasTheDocumentedDefaults)
{
    const TRemoteProfile p;
    EXPECT_EQ(p.sSolver, "gamess");
    EXPECT_EQ(p.sQueue, "PBS");
    EXPECT_EQ(p.sSSHPort, "22");
    EXPECT_EQ(p.GetTimeoutMS(), 15000);
    EXPECT_EQ(p.sRemoteDir, "zv_%ZV_USER_ID%/%ZV_SOLVER%/%ZV_PREFIX%/");
    EXPECT_EQ(p.sRemoteDirProj, "zv_%ZV_USER_ID%");
    EXPECT_EQ(TRemoteProfile::DefaultRemoteDirProj(false), "%ZV_USER_ID%");
    EXPECT_EQ(p.sLocalPort, "2222");
    EXPECT_FALSE(p.PortForward);
    EXPECT_TRUE(p.IsDefaultSetting());
}

TEST(RemoteProfile, IsValidNamesTheFirstProblem)
{
    TempDir tmp;
    WriteText(tmp.File("id_ed25519"), "-----BEGIN OPENSSH PRIVATE KEY-----\nxx\n");
    WriteText(tmp.File("key.ppk"), "PuTTY-User-Key-File-2: ssh-rsa\n");
    struct Case {
        const char* what;
        std::function<void(TRemoteProfile&)> change;
        std::string message; // empty: valid
    };
    const std::vector<Case> cases{
        {"complete", [](TRemoteProfile&) {}, ""},
        {"placeholder login", [](TRemoteProfile& p) { p.sLoginID = "uxxx0000"; },
         "Enter proper host name, user name and password at [Profile]-[Edit Profile]."},
        {"other placeholder", [](TRemoteProfile& p) { p.sLoginID = "User name"; },
         "Enter proper host name, user name and password at [Profile]-[Edit Profile]."},
        {"no host", [](TRemoteProfile& p) { p.sHostname = " "; },
         "Enter proper host name, user name and password at [Profile]-[Edit Profile]."},
        {"blank in password", [](TRemoteProfile& p) { p.sPasswd = "a b"; },
         "Passwd includes one or more space character(s). This password is not currently supported."},
        {"putty key", [&](TRemoteProfile& p) { p.sKey = tmp.File("key.ppk"); },
         "Putty type private keys is not supported. Specify an OpenSSH type private key."},
        {"missing key", [&](TRemoteProfile& p) { p.sKey = tmp.File("none"); }, "Private key file was not found.."},
        {"port out of range", [](TRemoteProfile& p) { p.sSSHPort = "70000"; }, "ERROR: Invalid SSH port (70000)"},
        {"port not a number", [](TRemoteProfile& p) { p.sSSHPort = "22x"; }, "ERROR: Invalid SSH port (22x)"},
        {"phonopy without folder", [](TRemoteProfile& p) { p.sSolver = "qe_phonopy"; p.sRemoteDir = ""; },
         "Remote Directory is required for qe_phonopy. Enter Remote Directory."},
    };
    for (const Case& c : cases) {
        TRemoteProfile p;
        p.sHostname = "cluster.example.org";
        p.sLoginID = "alice";
        p.sKey = tmp.File("id_ed25519");
        c.change(p);
        EXPECT_EQ(p.IsValid(), c.message) << c.what;
    }
}

TEST(RemoteProfile, KeyWarningOnlyForFilesTheLibraryCannotRead)
{
    TempDir tmp;
    for (const char* header : {"-----BEGIN OPENSSH PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----",
                               "-----BEGIN EC PRIVATE KEY-----", "-----BEGIN PRIVATE KEY-----"}) {
        WriteText(tmp.File("k"), std::string(header) + "\nAAAA\n");
        EXPECT_EQ(IsValidSSHKey(tmp.File("k")), "") << header;
    }
    WriteText(tmp.File("k"), "ssh-ed25519 AAAAC3Nza... alice@host\n");
    EXPECT_NE(IsValidSSHKey(tmp.File("k")).find("WARNING: "), std::string::npos);
    TRemoteProfile p;
    p.sOption = "-l nodes=1:ppn=$np";
    ASSERT_EQ(p.GetWarnings().size(), 1u);
    EXPECT_EQ(p.GetWarnings()[0].rfind("Warning: $0, $1, $2, $np, and $id are no longer available", 0), 0u);
}

TEST(RemoteProfile, RemoteFoldersDropHomeReplaceAliasesAndEndInASlash)
{
    TRemoteProfile p;
    p.sRemoteDir = "~/work/%ZV_PREFIX%";
    EXPECT_EQ(p.GetRemoteWorkDirFile(Aliases("a.inp")), "work/a/");
    EXPECT_EQ(TRemoteProfile().GetRemoteWorkDirFile(Aliases("b.dat")), "zv_alice/mopac/b/");
    EXPECT_EQ(p.GetRemoteRootDirProj(Aliases("a.inp")), "zv_alice/");
    EXPECT_EQ(p.GetRemoteWorkDirProj(Aliases("a.inp")), "zv_alice/P/work1_MOP_EF/");
    p.sRemoteDirProj = "/scratch/%ZV_USER_ID%/";
    EXPECT_EQ(p.GetRemoteWorkDirProj(Aliases("a.inp")), "/scratch/alice/P/work1_MOP_EF/");
    p.sOption = "-n %ZV_NUM_PARALLEL%";
    RJobAliases a = Aliases("a.inp");
    a.m_nProc = 2;
    a.m_nThread = 4;
    EXPECT_EQ(p.GetParam2nd(a), "-n 8");
}

TEST(RemoteProfile, MatchSSHComparesOnlyTheConnection)
{
    TRemoteProfile a = Named("a"), b = Named("b");
    a.sHostname = b.sHostname = "h";
    a.sLoginID = b.sLoginID = "u";
    b.sQueue = "SLURM";
    EXPECT_TRUE(a.MatchSSH(b));
    b.sSSHPort = "2022";
    EXPECT_FALSE(a.MatchSSH(b));
    EXPECT_EQ(a.GetStr().find("Passwd"), std::string::npos);
    a.sPasswd = "secret";
    EXPECT_EQ(a.GetStr().find("secret"), std::string::npos);
}

TEST(RemoteProfileFile, SavedProfilesReadBackInOrderWithoutAPlainPassword)
{
    TempDir tmp;
    TRemoteProfile a = Named("Cluster A"), b = Named("Cluster B");
    a.sHostname = "a.example.org";
    a.sPasswd = "pa$$w0rd;'\"";
    a.sScriptDict = {{"g16", "g16.sh.txt"}, {"mopac", "mop.txt"}};
    a.PortForward = true;
    b.bPasswdInKeyring = true;
    b.sPasswd = "in the keyring";
    b.sQueue = "SLURM";
    ASSERT_TRUE(SaveProfiles({a, b}, tmp.File("p.ini")));
    const std::string text = ReadText(tmp.File("p.ini"));
    EXPECT_EQ(text.find("pa$$w0rd"), std::string::npos);
    EXPECT_EQ(text.find("in the keyring"), std::string::npos);
    EXPECT_NE(text.find("Scripts=g16:g16.sh.txt;mopac:mop.txt"), std::string::npos);
    EXPECT_EQ(fs::status(tmp.File("p.ini")).permissions() & fs::perms::group_read, fs::perms::none);
    ASSERT_TRUE(IsRemoteProfileIniFile(tmp.File("p.ini")));
    const std::optional<std::vector<TRemoteProfile>> read = ReadProfiles(tmp.File("p.ini"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0], a);
    b.sPasswd.clear();
    EXPECT_EQ((*read)[1], b);
}

TEST(RemoteProfileFile, OldAndMissingValuesReadAsToday)
{
    const std::vector<TRemoteProfile> read = ParseProfiles("[Profile1]\nName=old\nQueue=Torque\nScript=g09x\n"
                                                           "Scripts=gamess:~/gamess.sh;g03:~/g03.sh\n"
                                                           "[Profile2]\nName=plain\nScript=~/g09.sh\n[Profile4]\nName=gap\n");
    ASSERT_EQ(read.size(), 2u); // a gap ends the list
    EXPECT_EQ(read[0].sQueue, "PBS");
    EXPECT_EQ(read[0].sScript, "g09.x.txt");
    EXPECT_EQ(read[0].sScriptDict.at("gamess"), "gamess.sh.txt");
    EXPECT_EQ(read[0].sScriptDict.at("g03"), "g03.sh.txt");
    EXPECT_EQ(read[0].sSSHPort, "22");
    EXPECT_EQ(read[1].sScript, "g09.sh.txt");
    EXPECT_EQ(read[1].sRemoteDirProj, "zv_%ZV_USER_ID%");
}

TEST(RemoteProfileFile, FileWithoutFirstProfileIsRefused)
{
    TempDir tmp;
    WriteText(tmp.File("x.ini"), "[Profile2]\nName=a\n");
    EXPECT_FALSE(IsRemoteProfileIniFile(tmp.File("x.ini")));
    EXPECT_FALSE(ReadProfiles(tmp.File("x.ini")));
    EXPECT_FALSE(IsRemoteProfileIniFile(tmp.File("missing.ini")));
}

TEST(RemoteProfileFile, PasswordScramblingRoundTripsAndRejectsOtherText)
{
    for (const std::string& pw : std::vector<std::string>{"", "a", "p@ss word", "\xe6\x97\xa5\xe6\x9c\xac",
                                                           std::string("x\0y", 3)}) {
        const std::string stored = ScramblePassword(pw);
        if (!pw.empty()) {
            EXPECT_EQ(stored.find(pw), std::string::npos);
        }
        EXPECT_EQ(UnscramblePassword(stored), pw);
    }
    EXPECT_NE(ScramblePassword("aaaa").substr(1, 2), ScramblePassword("aaaa").substr(3, 2));
    EXPECT_FALSE(UnscramblePassword("plain"));
    EXPECT_FALSE(UnscramblePassword("S0"));
    EXPECT_FALSE(UnscramblePassword("Szz"));
}

TEST(RemoteProfileFile, NamesAreMadeUniqueByCounting)
{
    std::vector<TRemoteProfile> list{Named("Server")};
    EXPECT_EQ(GetServerProfileNameNoOverlap(list, "Other"), "Other");
    EXPECT_EQ(GetServerProfileNameNoOverlap(list, "Server"), "Server (1)");
    list.push_back(Named("Server (1)"));
    EXPECT_EQ(GetServerProfileNameNoOverlap(list, "Server"), "Server (2)");
    list.push_back(Named("Box(9)"));
    EXPECT_EQ(GetServerProfileNameNoOverlap(list, "Box(9)"), "Box(10)");
    MoveProfileToTop(list, "Box(9)");
    EXPECT_EQ(list[0].sName, "Box(9)");
    EXPECT_EQ(list[1].sName, "Server");
}

TEST(RemoteCommand, CommandsQuoteEveryName)
{
    struct Case {
        std::string got, want;
    };
    const std::vector<Case> cases{
        {CmdOnDir("ls", "a b/'c'", ERedirect::None, EJobType::JobTypeSLURM),
         "printf '%s\\n' 'export LANG=en_US; cd '\\''a b/'\\''\\'\\'''\\''c'\\''\\'\\'''\\'''\\'';ls' | bash"},
        {CmdOnDir("ls", "d", ERedirect::Merge, EJobType::JobTypeRun),
         "printf '%s\\n' '(export LANG=en_US; cd '\\''d'\\'';ls) 2>&1' | bash"},
        {CmdOnDir("ls", "d", ERedirect::ErrorOnly, EJobType::JobTypeRun),
         "printf '%s\\n' '(export LANG=en_US; cd '\\''d'\\'';ls) 2>&1 1>/dev/null' | bash"},
        {CmdOnDir("dir", "C:\\w", ERedirect::None, EJobType::JobTypeJMWin), "cd C:\\w & dir"},
        {FileExistsCommand("x $(y)", false), "if [ -f 'x $(y)' ]; then echo 1; else echo 2; fi"},
        {FileExistsCommand("d", true), "if [ -d 'd' ]; then echo 1; else echo 2; fi"},
        {MakeDirCommand("p/q r"), "mkdir -p 'p/q r' 2>&1"},
        {BjobsCommand(EJobType::JobTypeSLURM, "al", ""),
         "squeue -h -o \\\"%.7i %.9P %.15j %.8u %.2t %.10M %.6D %R\\\" -u 'al'"},
        {BjobsCommand(EJobType::JobTypePBS, "al", ""), "qstat -a -u 'al'"},
        {BjobsCommand(EJobType::JobTypeSGE, "al", ""), "qstat -s a -u 'al'"},
        {BjobsCommand(EJobType::JobTypeRun, "al", ""), "ps uxf"},
        {BkillCommand(EJobType::JobTypeSLURM, "12", ""), "scancel 12"},
        {BkillCommand(EJobType::JobTypeLSF, "12", ""), "bkill 12"},
        {BkillCommand(EJobType::JobTypePBS, "12.srv", ""), "qdel 12.srv"},
        {BkillCommand(EJobType::JobTypeRun, "345", ""), "kill -- -$(ps -o pgid= 345 | grep -o [0-9]*)"},
        {JobAliveCommand(EJobType::JobTypeSLURM, "12", "al"), "squeue -h -o %t -j 12 2>/dev/null"},
        {JobAliveCommand(EJobType::JobTypeRun, "345", "al"), "ps -o pid= -p 345"},
        {TailCommand(ERemoteSolver::SOLVER_QE, "o.log"), "tail -n 9 'o.log'"},
        {TailCommand(ERemoteSolver::SOLVER_MOPAC, "o.log"), "tail -n 3 'o.log'"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A qstat listing keeps finished jobs (state C), and an ID of one digit also
// stands in the node and task columns: only the ID column of a live job counts.
TEST(RemoteCommand, PbsJobIsAliveWhileQstatListsItUnfinished)
{
    TempDir dir;
    WriteText(dir.File("qstat"), "#!/bin/sh\ncat <<'EOF'\n\nvm:\n"
                                 "Job id  Username Queue Name  SessID NDS TSK Memory Time Use S Time\n"
                                 "------- -------- ----- ----- ------ --- --- ------ -------- - -----\n"
                                 "1.srv   al       main  j.sh  --     1   1   --     71582    C 00:00\n"
                                 "4       al       main  gtest --     1   1   --     71582    Q 00:00\n"
                                 "12.srv  al       main  gtest --     1   1   --     71582    R 00:03\n"
                                 "EOF\n");
    fs::permissions(dir.File("qstat"), fs::perms::owner_all);
    const std::string path = dir.Path().string() + ":" + std::getenv("PATH");
    const struct {
        const char* id;
        bool alive;
    } cases[] = {{"4", true}, {"12.srv", true}, {"12", true}, {"1", false}, {"1.srv", false}, {"3", false}};
    for (const auto& c : cases) {
        RProcessOutput out;
        int exitCode = -1;
        RunProcessCapture({"env", "PATH=" + path, "bash", "-c", JobAliveCommand(EJobType::JobTypePBS, c.id, "al")},
                          10000, out, exitCode);
        EXPECT_EQ(!out.out.empty(), c.alive) << c.id << ": " << out.out;
    }
}

TEST(RemoteCommand, JobIDsThatCouldCarryShellSyntaxAreRefused)
{
    for (const char* good : {"4711", "4711.pbs-server", "12[]", "12[3].head_node"})
        EXPECT_TRUE(IsValidJobID(good)) << good;
    for (const char* bad : {"", "12;rm -rf ~", "$(id)", "qsub: error", "12 13", "-1"})
        EXPECT_FALSE(IsValidJobID(bad)) << bad;
}
