#include "jobs/ProjFixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A project from someone else must not reach outside its folder: a canary
// beside the project folder survives every attempt.
class ProjSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(outside);
        WriteText(canary, "alive");
    }

    void ExpectCanaryAlive() const
    {
        ASSERT_TRUE(fs::exists(canary));
        EXPECT_EQ(ReadText(canary), "alive");
    }

    ProjFolder folder;
    std::string outside = folder.dir.File("outside");
    std::string canary = folder.dir.File("outside/canary.txt");
};

std::string WithWorkDir(const std::string& attributes, const std::string& job = "")
{
    return "<zvpj zvver=\"10\" structfile=\"temp.zvm\" cntworkdir=\"1\"><workdir " + attributes + ">" + job +
           "</workdir></zvpj>";
}

TEST_F(ProjSafety, NamesThatLeaveTheProjectFolderRefuseTheFile)
{
    const std::string cases[] = {
        WithWorkDir("name=\"../outside\""),
        WithWorkDir("name=\"" + outside + "\""),
        WithWorkDir("name=\"a/b\""),
        WithWorkDir("name=\"..\\outside\""),
        WithWorkDir("name=\"\""),
        WithWorkDir("name=\"work1_GAU_OPT\"", "<job name=\"Exec1\"><incoord>../outside/canary.txt</incoord></job>"),
        WithWorkDir("name=\"work1_GAU_OPT\"",
                    "<job name=\"Exec1\"><send_file><local_file>/etc/passwd</local_file></send_file></job>"),
        "<zvpj zvver=\"10\" structfile=\"../outside/canary.txt\"/>",
        "<zvpj zvver=\"10\" structfile=\"temp.zvm\" workdir=\"../outside\"/>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        WriteText(folder.file, text);
        TProj proj;
        ScopedRecording rec;
        EXPECT_FALSE(proj.ReadFile(folder.file));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_NE(rec.messages[0].text.find("is not allowed as a name inside the project folder"), std::string::npos);
        EXPECT_EQ(proj.GetNumWorkDir(), 0);
    }
    ExpectCanaryAlive();
}

TEST_F(ProjSafety, DeletingAFolderNeverLeavesTheProjectFolder)
{
    TProj proj;
    ASSERT_TRUE(proj.SaveFileAs(folder.file));
    // A working folder that is a link to the outside, and one with a link inside.
    fs::create_directory_symlink(outside, folder.InProj("work1_GAU_OPT"));
    fs::create_directories(folder.InProj("work2_GAU_OPT"));
    fs::create_directory_symlink(outside, folder.InProj("work2_GAU_OPT/link"));
    fs::create_symlink(canary, folder.InProj("work2_GAU_OPT/canary-link"));
    WriteText(folder.InProj("work2_GAU_OPT/gau.log"), "");

    ScopedRecording rec;
    EXPECT_FALSE(proj.DeleteWorkDirFolder(folder.InProj("work1_GAU_OPT")));
    EXPECT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(folder.InProj("work1_GAU_OPT")));
    for (const char* name : {"..", "../outside", "", "."}) EXPECT_FALSE(proj.DeleteWorkDirFolder(name)) << name;
    // Only the last component counts: this names the project's own work2.
    EXPECT_TRUE(proj.DeleteWorkDirFolder(outside + "/../work2_GAU_OPT"));
    EXPECT_FALSE(fs::exists(folder.InProj("work2_GAU_OPT")));
    EXPECT_TRUE(fs::exists(folder.file));
    ExpectCanaryAlive();
    EXPECT_TRUE(fs::is_directory(outside));
}

TEST_F(ProjSafety, FilesOfAJobAreLookedForOnlyInsideItsFolder)
{
    TProj proj;
    ASSERT_TRUE(proj.SaveFileAs(folder.file));
    const std::string w1 = AddFolder(proj, ERemoteSolver::SOLVER_GAMESS, "OPT");
    fs::create_directories(folder.InProj(w1));
    WriteText(folder.InProj(w1 + "/gms.inp"), "");
    proj.GetWorkDirNode(w1)->m_sJobInCoord = "../../outside/canary.txt";
    EXPECT_EQ(proj.GetInputFileOf(w1), folder.InProj(w1 + "/gms.inp"));
    EXPECT_EQ(proj.GetInputFileOf("../outside"), "");
    EXPECT_EQ(proj.GetOutputFileOf(w1), "");
}

TEST_F(ProjSafety, TemporaryFolderNameMustBeOneComponent)
{
    TProj proj;
    ASSERT_TRUE(proj.SaveFileAs(folder.file));
    ScopedRecording rec;
    EXPECT_FALSE(proj.CreateTempDir("../outside/new"));
    EXPECT_FALSE(fs::exists(outside + "/new"));
    EXPECT_EQ(rec.messages.size(), 1u);
}

} // namespace
