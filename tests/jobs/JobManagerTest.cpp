// The job manager as it runs: the real executable on a private queue folder.
#include "jobs/JMQueue.h"
#include "jobs/Proj.h"
#include "jobs/ProjJob.h"
#include "jobs/ProjOpen.h"
#include "model/MainModel.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A user home whose settings give the job manager one core and a short idle
// time, under a folder whose name no shell may see unquoted.
class JMHome {
public:
    explicit JMHome(int cores = 1, int idleSeconds = 1)
        : m_base(m_dir.Path() / "a b $(touch canary);'q\"`touch canary`"),
          m_env("ZELVANE_HOME", (m_dir.Path() / "home").c_str())
    {
        fs::create_directories(m_dir.Path() / "home/UserPref");
        fs::create_directories(m_base);
        WriteText((m_dir.Path() / "home/UserPref/zvset.ini").string(),
                  "[Calculation]\nMax Cores JM=" + std::to_string(cores) + "\nJM Idle Seconds=" + std::to_string(idleSeconds) + "\n");
    }
    ~JMHome()
    {
        for (pid_t pid : m_started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string Queue() const { return (m_dir.Path() / "home/UserData/JMQueue").string(); }
    const fs::path& Base() const { return m_base; }

    pid_t Start()
    {
        const std::string exe = ZELVANE_JM_EXE;
        std::string word = "zvjm2026acc";
        char* argv[] = {const_cast<char*>(exe.c_str()), word.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
        m_started.push_back(pid);
        return pid;
    }
    // The manager's exit status once it went idle; -1 when it did not end in time.
    int WaitExit(pid_t pid, int seconds = 30)
    {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_started, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    void Kill(pid_t pid)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::erase(m_started, pid);
    }
    std::string Log() const { return ReadText(Queue() + "/zelvanjm.log"); }
    bool CanaryAnywhere() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path()))
            if (entry.path().filename() == "canary") return true;
        return fs::exists("canary");
    }

private:
    TempDir m_dir;
    fs::path m_base;
    ScopedEnv m_env;
    std::vector<pid_t> m_started;
};

// A project in the home's base folder with one job per script text.
struct RTestProj {
    TProj proj;
    std::vector<RProjJob> jobs;
};

RTestProj MakeProject(const JMHome& home, const std::vector<std::string>& scripts)
{
    RTestProj t;
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O"));
    EXPECT_TRUE(CreateNewProj(home.Base().string(), "P", model, t.proj));
    RSpotJobSetting setting;
    setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
    for (const std::string& script : scripts) {
        const std::optional<RProjJob> job =
            CreateProjJob(t.proj, ERemoteSolver::SOLVER_MOPAC, "EF", setting,
                          [&](const std::string& folder, RSaveProjResult& files) {
                              WriteText(folder + "/run.sh", script);
                              files.m_sJobScript = "run.sh";
                              return true;
                          });
        EXPECT_TRUE(job);
        t.jobs.push_back(*job);
    }
    return t;
}

std::string StatusOf(const TProj& proj, const RProjJob& job) { return proj.GetStatus(job.m_workDir); }

std::string Reread(RTestProj& t, const RProjJob& job)
{
    t.proj.ReadFile(t.proj.GetFileProj());
    return StatusOf(t.proj, job);
}

bool WaitFor(const std::function<bool()>& done, int seconds = 20)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool IsGone(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat[close + 2] == 'Z';
}

} // namespace

TEST(JobManager, OneCoreRunsThreeJobsOneAfterAnother)
{
    JMHome home;
    const std::string log = (home.Base() / "order.log").string();
    for (int n = 1; n <= 3; ++n) {
        const std::string script = (home.Base() / ("job" + std::to_string(n) + ".sh")).string();
        WriteText(script, "echo start " + std::to_string(n) + " >> ../order.log\nsleep 0.3\necho end " +
                              std::to_string(n) + " >> ../order.log\n");
        fs::create_directories(home.Base() / "w");
        fs::rename(script, home.Base() / "w" / fs::path(script).filename());
        ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, 1, "u", (home.Base() / "w" / fs::path(script).filename()).string(), ""}));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // distinct arrival times
    }
    ASSERT_EQ(home.WaitExit(home.Start()), 0);
    EXPECT_EQ(ReadText(log), "start 1\nend 1\nstart 2\nend 2\nstart 3\nend 3\n");
    EXPECT_TRUE(fs::is_empty(home.Queue()) || std::none_of(fs::directory_iterator(home.Queue()), {}, [](const auto& e) {
        const std::string ext = e.path().extension().string();
        return ext == ".que" || ext == ".run";
    }));
    EXPECT_FALSE(home.CanaryAnywhere());
}

TEST(JobManager, TwoCoresRunTwoSmallJobsTogetherAndABigOneAfterThem)
{
    JMHome home(2);
    const fs::path w = home.Base() / "w";
    fs::create_directories(w);
    const std::string wait = "while [ ! -f release ]; do sleep 0.05; done\n";
    const std::vector<std::pair<std::string, int>> jobs{{"a", 1}, {"b", 1}, {"c", 2}};
    for (const auto& [name, procs] : jobs) {
        WriteText((w / (name + ".sh")).string(), "echo start " + name + " >> order.log\n" + wait + "echo end " + name + " >> order.log\n");
        ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, procs, "u", (w / (name + ".sh")).string(), ""}));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const pid_t jm = home.Start();
    ASSERT_TRUE(WaitFor([&] { return ReadText((w / "order.log").string()).size() >= 16; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string started = ReadText((w / "order.log").string()); // a and b together, in either order
    EXPECT_TRUE(started == "start a\nstart b\n" || started == "start b\nstart a\n") << started; // c needs both cores
    WriteText((w / "release").string(), "");
    ASSERT_EQ(home.WaitExit(jm), 0);
    const std::string log = ReadText((w / "order.log").string());
    EXPECT_TRUE(log.ends_with("\nstart c\nend c\n")) << log;
}

TEST(JobManager, ProjectStatesAndAStopThatEndsTheWholeGroup)
{
    JMHome home;
    RTestProj t = MakeProject(home, {"sleep 60 &\necho $! > child.pid\nwait\n", "exit 3\n", "echo ok > done.txt\n"});
    for (const RProjJob& job : t.jobs) ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, 1, "u", t.proj.GetFileProj(), job.m_jobName}));
    const pid_t jm = home.Start();
    const std::string childFile = t.jobs[0].m_workDir + "/child.pid";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(childFile) && !ReadText(childFile).empty(); }));
    EXPECT_EQ(Reread(t, t.jobs[0]), "run");
    EXPECT_EQ(Reread(t, t.jobs[1]), "wait");
    const pid_t child = std::stoi(ReadText(childFile));
    ASSERT_TRUE(WriteJMStopRequest(home.Queue(), t.jobs[0].m_jobName, t.proj.GetFileProj()));
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitProjJob(t.proj.GetFileProj(), t.jobs[0].m_jobName, 10), "abort");
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    EXPECT_TRUE(WaitFor([&] { return IsGone(child); }, 5));
    ASSERT_EQ(home.WaitExit(jm), 0);
    EXPECT_EQ(Reread(t, t.jobs[1]), "abort"); // exit status 3
    EXPECT_EQ(Reread(t, t.jobs[2]), "end");
    EXPECT_EQ(ReadText(t.jobs[2].m_workDir + "/done.txt"), "ok\n");
    EXPECT_FALSE(home.CanaryAnywhere());
}

TEST(JobManager, RestartAfterKillLosesNothingAndRunsNothingTwice)
{
    JMHome home;
    RTestProj t = MakeProject(home, {"echo $$ >> ran.txt\nsleep 60\n", "echo x >> ran.txt\n"});
    for (const RProjJob& job : t.jobs) ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, 1, "u", t.proj.GetFileProj(), job.m_jobName}));
    const pid_t jm = home.Start();
    const std::string ran = t.jobs[0].m_workDir + "/ran.txt";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(ran) && !ReadText(ran).empty(); }));
    home.Kill(jm);
    // The job's process vanishes while no manager watches it.
    const pid_t leader = std::stoi(ReadText(ran));
    kill(-leader, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return IsGone(leader); }, 5));
    EXPECT_EQ(Reread(t, t.jobs[0]), "run");

    ASSERT_EQ(home.WaitExit(home.Start()), 0);
    EXPECT_EQ(Reread(t, t.jobs[0]), "abort");
    EXPECT_EQ(Reread(t, t.jobs[1]), "end");
    EXPECT_EQ(ReadText(ran), std::to_string(leader) + "\n");
    EXPECT_EQ(ReadText(t.jobs[1].m_workDir + "/ran.txt"), "x\n");
}

TEST(JobManager, MalformedRequestsAndProjectsAreLoggedAndLeftInPlace)
{
    JMHome home;
    fs::create_directories(home.Queue());
    const std::string garbage = JMRequestFile(home.Queue(), 7);
    WriteText(garbage, "5 1 \"u\" \"" + (home.Base() / "x.sh").string() + "; touch canary\n");
    const std::string badProj = (home.Base() / "Bad.zvpj").string();
    WriteText(badProj, "<zvpj zvver=\"1\"><workdir name=\"../../etc\"><job name=\"Exec1\"");
    ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, 1, "u", badProj, "Exec1"}));
    const std::string script = (home.Base() / "good.sh").string();
    WriteText(script, "echo ran > good.txt\n");
    ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, 1, "u", script, ""}));

    ASSERT_EQ(home.WaitExit(home.Start()), 0);
    EXPECT_EQ(ReadText((home.Base() / "good.txt").string()), "ran\n");
    EXPECT_TRUE(fs::exists(garbage));
    EXPECT_TRUE(fs::exists(JMRequestFile(home.Queue(), 1)));
    const std::string log = home.Log();
    EXPECT_NE(log.find("zelvanjm_7.que: unexpected text after the path; left in place, not run"), std::string::npos) << log;
    EXPECT_NE(log.find("zelvanjm_1.que: cannot read the project file"), std::string::npos) << log;
    EXPECT_FALSE(home.CanaryAnywhere());
}

TEST(JobManager, PicksUpARequestWrittenWhileItWaitsWithinASecond)
{
    JMHome home(1, 3);
    const pid_t jm = home.Start();
    ASSERT_TRUE(WaitFor([&] { return home.Log().find("Job manager started") != std::string::npos; }, 5));
    const std::string script = (home.Base() / "late.sh").string();
    WriteText(script, "echo late > late.txt\n");
    const auto written = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteJMRequest(home.Queue(), 99, {5, 1, "u", script, ""}));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(home.Base() / "late.txt"); }, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - written, std::chrono::seconds(1));
    EXPECT_EQ(home.WaitExit(jm), 0);
}

TEST(JobManager, RefusesToStartWithoutItsAccessWord)
{
    JMHome home;
    const std::string exe = ZELVANE_JM_EXE;
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("guess"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
