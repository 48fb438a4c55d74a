#include "jobs/ProjFixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjPaths, WorkingFolderNeedsTheNameAndAProjectFolderAsParent)
{
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"/p/demo.zvpjdata/work3_GAU_OPT", true},
        {"/p/demo.zvpjdata/work3_GAU_OPT/", true},
        {"/p/demo.ZVPJDATA/run12_QE_SCF", true},
        {"/p/demo.zvpjdata/7_X_", true},
        {"/p/demo/work3_GAU_OPT", false},          // parent not a project folder
        {"/p/demo.zvpjdata.bak/work3_GAU_OPT", false},
        {"/p/demo.zvpjdata/work_GAU_OPT", false},  // no number
        {"/p/demo.zvpjdata/work3_GAU", false},     // one underscore
    };
    for (const auto& c : cases) EXPECT_EQ(IsProjWorkDir(c.path), c.expected) << c.path;
}

TEST(ProjPaths, SolverOfAWorkingFolderComesFromItsCode)
{
    const struct {
        const char* path;
        const char* solver;
    } cases[] = {
        {"/p/a.zvpjdata/work12_QENEB_OTHERS", "Quantum ESPRESSO NEB"},
        {"work3_GAU_OPT", "Gaussian"},
        {"work3_GAU_OPT_FREQ", "Gaussian"},
        {"my_work1_LMP_MD", "LAMMPS"},
        {"work5_QE_", "Quantum ESPRESSO"},
        {"a1_b2_OMX_X", "OpenMX"},  // the first number is not followed by a code
        {"work2_XYZ_OPT", ""},   // unknown code
        {"work2_gau_OPT", ""},   // codes are upper case
        {"work2_G_OPT", ""},     // at least two letters
    };
    for (const auto& c : cases) EXPECT_EQ(WorkDirToSolver(c.path), c.solver) << c.path;
}

TEST(ProjPaths, ProjectFileOfAWorkingFolder)
{
    ProjFolder folder;
    WriteText(folder.file, "");
    EXPECT_EQ(WorkDirToProjFile(folder.InProj("work1_GAU_OPT")), folder.file);
    EXPECT_EQ(GetProjFileIn(folder.projDir), folder.file);
    EXPECT_EQ(ProjFileToProjDir(folder.file), folder.projDir);
    EXPECT_TRUE(IsProjFile("/x/Demo.ZVPJ"));
    EXPECT_FALSE(IsProjFile("/x/demo.zvpj.lock"));
    EXPECT_TRUE(CheckProjFileExists(folder.file));
    EXPECT_FALSE(CheckProjFileExists(folder.projDir));

    ScopedRecording rec;
    const std::string notWorkDir = folder.dir.File("work1_GAU_OPT");
    EXPECT_EQ(WorkDirToProjFile(notWorkDir), "");
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "ERROR: " + notWorkDir + " is not a working folder for a project");
}

TEST(ProjPaths, WorkflowSettingFilesAreOrderedByTheirIndex)
{
    ProjFolder folder;
    for (const char* name : {"work10.qenebset", "work2-retry.qenebset", "work2.qenebset", "notes.qenebset",
                             "work3.gauset", "work1.qenebset"})
        WriteText(folder.InProj(name), "");
    std::vector<std::string> names;
    for (const std::string& path : GetListWorkflowSettingFile(folder.projDir, "qenebset"))
        names.push_back(LastPathComponent(path));
    EXPECT_EQ(names, (std::vector<std::string>{"notes.qenebset", "work1.qenebset", "work2-retry.qenebset",
                                               "work2.qenebset", "work10.qenebset"}));
    EXPECT_EQ(GetListWorkflowSettingFile(folder.projDir, ".qenebset").size(), 5u);

    TProj proj;
    ASSERT_TRUE(proj.SaveFileAs(folder.file));
    EXPECT_EQ(proj.GetLatestWorkflowSettingFile("qenebset"), folder.InProj("work10.qenebset"));
    EXPECT_EQ(proj.GetLatestWorkflowSettingFile("gmxset"), "");
}

TEST(ProjPaths, OnlySingleHarmlessNamesAreSafe)
{
    for (const char* name : {"work1_GAU_OPT", "temp.zvm", "a..b"}) EXPECT_TRUE(IsSafePathComponent(name)) << name;
    for (const char* name : {"", ".", "..", "../x", "/etc", "a/b", "a\\b"})
        EXPECT_FALSE(IsSafePathComponent(name)) << name;
    for (const char* path : {"gau.log", "sub/gau.log"}) EXPECT_TRUE(IsSafeRelativePath(path)) << path;
    for (const char* path : {"", "/etc/passwd", "../x", "sub/../../x", "a\\b"})
        EXPECT_FALSE(IsSafeRelativePath(path)) << path;
}

} // namespace
