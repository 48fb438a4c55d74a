#include "jobs/ProjJob.h"
#include "jobs/ProjPaths.h"
#include "jobs/RemoteProjJob.h"
#include "support/SshServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Counts its starts, says RUN, waits a while, turns its input into its log, says END.
const char* kScript = "#!/bin/bash\n"
                      "echo started >> starts.txt\n"
                      "echo RUN > .STATUS\n"
                      "sleep \"$(cat sleep.txt)\"\n"
                      "cat 'in put.dat' > result.log\n"
                      "echo END > .STATUS\n";

class RemoteProjJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start()) << m_server.Error();
        m_profile = m_server.LoopbackProfile();
        m_profile.sRemoteDirProj = m_tmp.File("remote root");
        // A project name no shell may see unquoted.
        m_projFile = ProjFileOf(m_tmp.File("local"), "de mo'$(touch canary)");
        fs::create_directories(fs::path(m_projFile).parent_path());
        TProj proj;
        ASSERT_TRUE(proj.SaveFileAs(m_projFile));
        m_proj.ReadFile(m_projFile);
        m_options.m_knownHostsFile = m_server.KnownHosts();
        m_options.m_maxPollSeconds = 1;
        m_options.m_retrySeconds = 60;
    }

    RRemoteJobPlan AddJob(int sleepSeconds)
    {
        RSpotJobSetting setting;
        setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE;
        setting.m_sProfile = m_profile.sName;
        setting.m_sSolver = "mopac";
        const std::optional<RProjJob> job = CreateProjJob(
            m_proj, ERemoteSolver::SOLVER_MOPAC, "EF", setting, [&](const std::string& folder, RSaveProjResult& files) {
                WriteText(folder + "/run.sh", kScript);
                WriteText(folder + "/in put.dat", "the input\n");
                WriteText(folder + "/sleep.txt", std::to_string(sleepSeconds));
                files.m_sJobScript = files.m_sRemoteScript = "run.sh";
                files.m_sJobInCoord = "in put.dat";
                files.m_sJobOutput = "result.log";
                return true;
            });
        EXPECT_TRUE(job);
        m_job = job->m_jobName;
        std::string error;
        std::optional<RRemoteJobPlan> plan = PlanRemoteProjJob(m_projFile, m_job, {m_profile}, error);
        EXPECT_TRUE(plan) << error;
        return *plan;
    }

    const TWorkDirNode& Node()
    {
        m_proj.ReadFile(m_projFile);
        for (const TWorkDirNode* node : m_proj.GetRootNode().GetAllNodes())
            if (node->m_sJobName == m_job) return *node;
        throw std::runtime_error("no job");
    }

    // Waits for the job to say RUN on the server.
    static bool WaitForRun(const std::string& remoteDir)
    {
        for (int i = 0; i < 200; ++i) {
            if (ReadText(remoteDir + ".STATUS") == "RUN\n") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TempDir m_tmp;
    TSshServer m_server{(m_tmp.Path() / "sshd").string()};
    TRemoteProfile m_profile;
    std::string m_projFile;
    TProj m_proj;
    std::string m_job;
    RRemoteFollowOptions m_options;
};

TEST_F(RemoteProjJobTest, RunQueueJobIsSentFollowedAndFetched)
{
    const RRemoteJobPlan plan = AddJob(0);
    EXPECT_EQ(plan.m_remoteDir, m_tmp.File("remote root") + "/de mo'$(touch canary)/work1_MOP_EF/");
    std::vector<std::string> log;
    m_options.m_log = [&](const std::string& line) { log.push_back(line); };
    ASSERT_TRUE(FollowRemoteProjJob(m_projFile, plan, m_options));
    EXPECT_EQ(Node().m_sJobStatus, "end");
    EXPECT_EQ(Node().m_sFetchStatus, "part");
    EXPECT_EQ(ReadText(plan.m_localDir + "/result.log"), "the input\n");
    EXPECT_TRUE(fs::exists(plan.m_localDir + "/remotejob_stdout.txt"));
    EXPECT_TRUE(fs::exists(plan.m_localDir + "/submit_command.txt"));
    EXPECT_FALSE(ReadRecordedJobID(plan.m_localDir).empty());
    EXPECT_EQ(ReadText(plan.m_remoteDir + "starts.txt"), "started\n");
    for (const auto& entry : fs::recursive_directory_iterator(m_tmp.Path()))
        EXPECT_NE(entry.path().filename(), "canary");

    // Followed again (a restarted job manager), the job is not submitted again.
    ASSERT_TRUE(FollowRemoteProjJob(m_projFile, plan, m_options));
    EXPECT_EQ(ReadText(plan.m_remoteDir + "starts.txt"), "started\n");
}

TEST_F(RemoteProjJobTest, ServerGoingDownWhileTheJobRunsIsWaitedFor)
{
    const RRemoteJobPlan plan = AddJob(3);
    std::thread outage([&] {
        if (!WaitForRun(plan.m_remoteDir)) return;
        m_server.Stop();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        m_server.Start();
    });
    const bool ended = FollowRemoteProjJob(m_projFile, plan, m_options);
    outage.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(Node().m_sJobStatus, "end");
    EXPECT_EQ(ReadText(plan.m_localDir + "/result.log"), "the input\n");
    EXPECT_EQ(ReadText(plan.m_remoteDir + "starts.txt"), "started\n");
}

TEST_F(RemoteProjJobTest, StopKillsTheJobsProcessGroupAndAborts)
{
    const RRemoteJobPlan plan = AddJob(60);
    std::atomic<bool> stop{false};
    m_options.m_stop = &stop;
    std::thread stopper([&] {
        WaitForRun(plan.m_remoteDir);
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FollowRemoteProjJob(m_projFile, plan, m_options));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(Node().m_sJobStatus, "abort");
    const std::string pid = ReadRecordedJobID(plan.m_localDir);
    ASSERT_FALSE(pid.empty());
    // The script and its sleep are gone.
    for (int i = 0; i < 50 && fs::exists("/proc/" + pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists("/proc/" + pid));
    EXPECT_FALSE(fs::exists(plan.m_remoteDir + "result.log"));
}

TEST_F(RemoteProjJobTest, RefusedServerAbortsWithoutRetrying)
{
    const RRemoteJobPlan plan = AddJob(0);
    m_server.Stop();
    m_server.Rekey();
    ASSERT_TRUE(m_server.Start());
    // known_hosts was rewritten by the start: use the old one.
    RRemoteJobPlan changed = plan;
    TempDir other;
    WriteText(other.File("known_hosts"), "[127.0.0.1]:" + std::to_string(m_server.Port()) +
                                             " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIPz5gZhsnkVXWooP9O6Xifwi+0N6hVXYRxB+7dI6zp3M\n");
    m_options.m_knownHostsFile = other.File("known_hosts");
    std::vector<std::string> log;
    m_options.m_log = [&](const std::string& line) { log.push_back(line); };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FollowRemoteProjJob(m_projFile, changed, m_options));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Node().m_sJobStatus, "abort");
    bool named = false;
    for (const std::string& line : log) named = named || line.find("has changed") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_FALSE(fs::exists(plan.m_remoteDir));
}

} // namespace
