#include "jobs/ProjFixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using S = ERemoteSolver;

// Two views of one project file: the window's and another writer's.
class ProjReload : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string w1 = AddFolder(writer, S::SOLVER_G16, "OPT");
        AddFolder(writer, S::SOLVER_G16, "FREQ", w1);
        writer.SetDirWork(folder.InProj(w1));
        ASSERT_TRUE(writer.SaveFileAs(folder.file));
        ASSERT_TRUE(window.ReadFile(folder.file));
    }

    ProjFolder folder;
    TProj writer;
    TProj window;
};

TEST_F(ProjReload, UnchangedFileLeavesTheTreeInPlace)
{
    const TWorkDirNode* before = window.GetWorkDirNode("work1_GAU_OPT");
    EXPECT_EQ(window.ReloadFile(), EProjReload::Unchanged);
    EXPECT_EQ(window.GetWorkDirNode("work1_GAU_OPT"), before);
}

TEST_F(ProjReload, ChangedStatusReplacesTheTreeOnly)
{
    SetStatus(writer, "work2_GAU_FREQ", "run", "no");
    writer.SetDesc("changed elsewhere");
    ASSERT_TRUE(writer.SaveFile());
    EXPECT_EQ(window.ReloadFile(), EProjReload::Changed);
    EXPECT_EQ(window.GetStatus("work2_GAU_FREQ"), "run");
    EXPECT_EQ(window.GetDesc(), "");
    EXPECT_EQ(window.GetDirWork(), folder.InProj("work1_GAU_OPT"));
    EXPECT_EQ(window.ReloadFile(), EProjReload::Unchanged);
}

TEST_F(ProjReload, CurrentFolderLeavingTheTreeIsForgotten)
{
    ASSERT_TRUE(writer.DeleteWorkDir("work1_GAU_OPT"));
    ASSERT_TRUE(writer.SaveFile());
    EXPECT_EQ(window.ReloadFile(), EProjReload::Changed);
    EXPECT_EQ(window.GetNumWorkDir(), 0);
    EXPECT_EQ(window.GetDirWork(), "");
}

TEST_F(ProjReload, HeldLockSkipsTheTickWithoutReading)
{
    SetStatus(writer, "work1_GAU_OPT", "abort");
    ASSERT_TRUE(writer.SaveFile());
    {
        const std::optional<TProjLock> held = TProjLock::Take(folder.file, std::chrono::milliseconds(100));
        ASSERT_TRUE(held);
        EXPECT_EQ(window.ReloadFile(), EProjReload::Skipped);
        EXPECT_EQ(window.GetStatus("work1_GAU_OPT"), "");
    }
    EXPECT_EQ(window.ReloadFile(), EProjReload::Changed);
}

TEST_F(ProjReload, DamagedOrMissingFileKeepsTheTreeSilently)
{
    ScopedRecording rec;
    WriteText(folder.file, "<zvpj zvver=\"10\" structfile=\"temp.zvm\"><workdir name=\"../x\"/></zvpj>");
    EXPECT_EQ(window.ReloadFile(), EProjReload::Failed);
    WriteText(folder.file, "<zvpj");
    EXPECT_EQ(window.ReloadFile(), EProjReload::Failed);
    std::filesystem::remove(folder.file);
    EXPECT_EQ(window.ReloadFile(), EProjReload::Failed);
    EXPECT_EQ(window.GetNumWorkDir(), 2);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(ProjLock, WritersWaitForTheHolderAndGiveUpAfterTheTimeOut)
{
    ProjFolder folder;
    std::optional<TProjLock> held = TProjLock::Take(folder.file, std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    EXPECT_FALSE(TProjLock::TryTake(folder.file));
    EXPECT_FALSE(TProjLock::TryTake(folder.file, TProjLock::EMode::Shared));
    EXPECT_FALSE(TProjLock::Take(folder.file, std::chrono::milliseconds(60)));

    auto waiting = std::async(std::launch::async, [&] {
        return TProjLock::Take(folder.file, std::chrono::seconds(5)).has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.reset();
    EXPECT_TRUE(waiting.get());

    // Readers share.
    const auto reader = TProjLock::TryTake(folder.file, TProjLock::EMode::Shared);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(TProjLock::TryTake(folder.file, TProjLock::EMode::Shared));
    EXPECT_FALSE(TProjLock::TryTake(folder.file));
    EXPECT_EQ(TProjLock::LockFileOf(folder.file), folder.file + ".lock");
}

TEST(ProjLock, WriterHoldingTheLockSavesUnderIt)
{
    ProjFolder folder;
    TProj proj;
    proj.SetDesc("held");
    const std::optional<TProjLock> held = TProjLock::Take(folder.file, std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    ASSERT_TRUE(proj.SaveFileUnderLock(*held));
    EXPECT_EQ(proj.GetFileProj(), folder.file);
    EXPECT_NE(ReadText(folder.file).find("desc=\"held\""), std::string::npos);
}

} // namespace
