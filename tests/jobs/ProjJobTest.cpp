#include "jobs/ProjJob.h"
#include "jobs/ProjJobStatus.h"
#include "jobs/ProjOpen.h"
#include "model/MainModel.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::optional<RProjJob> AddJob(TProj& proj, bool writes = true)
{
    RSpotJobSetting setting;
    setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
    return CreateProjJob(proj, ERemoteSolver::SOLVER_MOPAC, "EF", setting,
                         [writes](const std::string& folder, RSaveProjResult& files) {
                             WriteText(folder + "/run.sh", "true\n");
                             files.m_sJobScript = "run.sh";
                             return writes;
                         });
}

} // namespace

TEST(ProjJob, NewJobKeepsStatesWrittenMeanwhileAndAFailedOneLeavesNoTrace)
{
    TempDir dir;
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O"));
    TProj proj;
    ASSERT_TRUE(CreateNewProj(dir.Path().string(), "P", model, proj));
    const std::optional<RProjJob> first = AddJob(proj);
    ASSERT_TRUE(first);
    EXPECT_EQ(proj.GetStatus(first->m_workDir), "new");

    // The job manager ends the first job; the window has not reloaded yet.
    std::string error;
    ASSERT_TRUE(SetProjJobStatus(proj.GetFileProj(), first->m_jobName, "end", error)) << error;
    const std::optional<RProjJob> second = AddJob(proj);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_jobName, "Exec2");
    TProj onDisk;
    ASSERT_TRUE(onDisk.ReadFile(proj.GetFileProj()));
    EXPECT_EQ(onDisk.GetStatus(first->m_workDir), "end");
    EXPECT_EQ(onDisk.GetStatus(second->m_workDir), "new");
    EXPECT_EQ(GetProjJobScript(proj.GetFileProj(), "Exec2", error), second->m_workDir + "/run.sh");

    const std::string before = ReadText(proj.GetFileProj());
    EXPECT_FALSE(AddJob(proj, false));
    EXPECT_EQ(ReadText(proj.GetFileProj()), before);
    EXPECT_EQ(proj.GetCntWorkDir(), 2);
    EXPECT_FALSE(fs::exists(fs::path(second->m_workDir).parent_path() / "work3_MOP_EF"));

    EXPECT_FALSE(SetProjJobStatus(proj.GetFileProj(), "Exec9", "end", error));
    EXPECT_NE(error.find("has no job Exec9"), std::string::npos);
    EXPECT_EQ(ReadText(proj.GetFileProj()), before);
}
