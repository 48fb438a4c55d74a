/*
 * Tests the project's tree of working folders and its job bookkeeping through TProj and
 * TWorkDirNode. The WorkDirTree fixture saves a project into a ProjFolder file, then adds six
 * folders with AddFolder and keeps each returned name as a key. The tests read the tree back in
 * depth-first order, draw it as text, delete subtrees, and save and re-read the file. Other tests
 * cover the whole-project status summary, per-folder status texts, job-name allocation, the file
 * lists InitForJob builds, and the subtree comparison IsSameNode. ScopedRecording collects the
 * messages the code shows, so tests can assert on their count and text.
 */
#include "jobs/ProjFixtures.h"
#include "jobs/ProjStatusText.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

using S = ERemoteSolver;

// work1 ┬ work2 ┬ work3
//       │       └ work4
//       └ work5
// work6
class WorkDirTree : public ::testing::Test {
protected:
    // Saving first gives the project a file path, which UpdateProjFile in a later test relies on.
    // Folders are added parent before child because a child names a parent already in the tree.
    // The counter follows this call order, so w1..w6 become work1..work6.
    void SetUp() override
    {
        ASSERT_TRUE(proj.SaveFileAs(folder.file));
        w1 = AddFolder(proj, S::SOLVER_G16, "OPT");
        w2 = AddFolder(proj, S::SOLVER_G16, "FREQ", w1);
        w3 = AddFolder(proj, S::SOLVER_QE, "SCF", w2);
        w4 = AddFolder(proj, S::SOLVER_QE, "NSCF", w2);
        w5 = AddFolder(proj, S::SOLVER_LAMMPS, "MD", w1);
        w6 = AddFolder(proj, S::SOLVER_G16, "SP");
    }

    // Supplies the file path the project is saved to and read back from.
    ProjFolder folder;
    TProj proj;
    // Names returned by AddFolder, such as work1_GAU_OPT; empty until SetUp runs.
    std::string w1, w2, w3, w4, w5, w6;
};

TEST_F(WorkDirTree, FoldersAreNumberedAndListedDepthFirst)
{
    // A name joins the counter, a solver tag and the option text.
    EXPECT_EQ(w1, "work1_GAU_OPT");
    EXPECT_EQ(w6, "work6_GAU_SP");
    // Depth-first order lists a parent, then each child's whole subtree in insertion order, so w5
    // comes only after w3 and w4.
    EXPECT_EQ(proj.GetListWorkDir(), (std::vector<std::string>{w1, w2, w3, w4, w5, w6}));
    EXPECT_EQ(proj.GetNumWorkDir(), 6);
    EXPECT_EQ(proj.GetAbsPathWorkDirEach()[2], folder.InProj(w3));
    // Accepts an absolute path with a trailing slash as well as a bare name, and lists parents
    // nearest first; a top-level folder has none.
    EXPECT_EQ(proj.GetParentList(folder.InProj(w4) + "/"), (std::vector<std::string>{w2, w1}));
    EXPECT_TRUE(proj.GetParentList(w6).empty());
    const auto parents = proj.GetDictParent();
    EXPECT_EQ(parents.at(w3), w2);
    // A top-level folder maps to an empty parent name rather than being left out of the map.
    EXPECT_EQ(parents.at(w6), "");
    EXPECT_EQ(proj.GetOptions(w4), "NSCF");
    EXPECT_EQ(proj.GetSolver(w5), S::SOLVER_LAMMPS);
    // Each solver appears once, in first-use order: the three folders with the Gaussian tag give a
    // single entry.
    EXPECT_EQ(proj.GetStrSolverList(), "Gaussian,Quantum ESPRESSO,LAMMPS");
}

TEST_F(WorkDirTree, TreeTextDrawsConnectorsPerLevel)
{
    // Each open ancestor level adds a vertical bar, then the folder gets a branch, or a corner if
    // it is the last sibling. For work3, work1 and work2 both have later siblings (work6, work5),
    // so it gets two bars and a branch because work4 follows it.
    EXPECT_EQ(proj.GetStrWorkDirTree(), (std::vector<std::string>{
                                            "┣ work1_GAU_OPT",
                                            "┃┣ work2_GAU_FREQ",
                                            "┃┃┣ work3_QE_SCF",
                                            "┃┃┗ work4_QE_NSCF",
                                            "┃┗ work5_LMP_MD",
                                            "┗ work6_GAU_SP",
                                        }));
    // Once work6 is gone, work1 is the last top-level folder, so its column turns blank: work3's
    // line becomes blank, bar, branch.
    ASSERT_TRUE(proj.DeleteWorkDir(w6));
    EXPECT_EQ(proj.GetStrWorkDirTree()[2], " ┃┣ work3_QE_SCF");
}

TEST_F(WorkDirTree, DeletingRemovesTheSubtreeButNeverLowersTheCounter)
{
    // Deleting work2 also removes work3 and work4, so looking up w3 then returns null.
    ASSERT_TRUE(proj.DeleteWorkDir(w2));
    EXPECT_EQ(proj.GetListWorkDir(), (std::vector<std::string>{w1, w5, w6}));
    EXPECT_EQ(proj.GetWorkDirNode(w3), nullptr);
    // A second delete of the same name finds nothing and returns false.
    EXPECT_FALSE(proj.DeleteWorkDir(w2));
    EXPECT_FALSE(proj.DeleteWorkDir("")); // the root is not a working folder
    // The counter stays at 6 after the delete, so the next folder is numbered 7 and no earlier
    // number is reused.
    EXPECT_EQ(proj.GetCntWorkDir(), 6);
    EXPECT_EQ(AddFolder(proj, S::SOLVER_G16, "OPT"), "work7_GAU_OPT");

    ASSERT_TRUE(proj.SaveFile());
    TProj reread;
    ASSERT_TRUE(reread.ReadFile(folder.file));
    // The counter is stored in the file: after work7 is saved, a fresh read reports 7, and the
    // tree it reads back matches the original field by field.
    EXPECT_EQ(reread.GetCntWorkDir(), 7);
    EXPECT_TRUE(reread.GetRootNode().IsSameNode(proj.GetRootNode()));
}

TEST_F(WorkDirTree, UnknownParentOrUnsafeNameAddsNothing)
{
    ScopedRecording rec;
    // A parent path that names no folder is refused, and so is the parent "..". Each refusal shows
    // one message, which gives two messages while the count stays at six.
    EXPECT_FALSE(proj.UpdateProj(folder.InProj("work9_GAU_OPT"), "work99_GAU_X", "OPT", S::SOLVER_G16));
    EXPECT_FALSE(proj.UpdateProj("..", "", "OPT", S::SOLVER_G16));
    EXPECT_EQ(proj.GetNumWorkDir(), 6);
    EXPECT_EQ(rec.messages.size(), 2u);
    // A prefix that is a path is refused before the counter moves.
    EXPECT_EQ(proj.GetWorkDirNew(S::SOLVER_G16, "OPT", "../up"), "");
    // An unsupported solver also yields an empty name, and the error names the lookup of the
    // solver tag.
    EXPECT_EQ(proj.GetWorkDirNew(S::SOLVER_AKAIKKR, "OPT", "work"), "");
    EXPECT_EQ(rec.messages.back().text, "ERROR: unsupported solver (TProj.GetStrWorkDirSolver())");
    // Neither refusal advanced the counter.
    EXPECT_EQ(proj.GetCntWorkDir(), 6);
}

TEST_F(WorkDirTree, UpdateProjFileSavesAndNeedsTheFileForAChild)
{
    // GetWorkDirNew is called for its name and advances the counter, so the new folder is
    // work7_GAU_TS. UpdateProjFile adds it under w1 and writes the file, which a fresh TProj reads
    // back.
    ASSERT_TRUE(proj.UpdateProjFile(proj.GetWorkDirNew(S::SOLVER_G16, "TS", "work"), w1, "TS", S::SOLVER_G16));
    TProj reread;
    ASSERT_TRUE(reread.ReadFile(folder.file));
    EXPECT_EQ(reread.GetParentList("work7_GAU_TS"), (std::vector<std::string>{w1}));

    // With the project file removed, adding a child fails and shows exactly one message.
    std::filesystem::remove(folder.file);
    ScopedRecording rec;
    EXPECT_FALSE(proj.UpdateProjFile(proj.GetWorkDirNew(S::SOLVER_G16, "TS", "work"), w1, "TS", S::SOLVER_G16));
    EXPECT_EQ(rec.messages.size(), 1u);
}

// Each row builds a fresh project with one folder per status. Any run wins and counts only runs.
// Otherwise an abort shows its count over the folder total. Otherwise new and pend count together
// as pending (2 of 3). calc_end counts as end, and no folders give empty text.
TEST(WorkDirStatus, ProjectSummary)
{
    const struct {
        std::vector<std::string> statuses;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"run", "abort"}, "run(1)"},
        {{"run", "run", "end"}, "run(2)"},
        {{"abort", "end", "new"}, "abort(1/3)"},
        {{"new", "end", "pend"}, "pend(2/3)"},
        {{"calc_end", "end"}, "all end"},
    };
    for (const auto& c : cases) {
        TProj proj;
        for (const std::string& status : c.statuses) SetStatus(proj, AddFolder(proj, S::SOLVER_G16, "OPT"), status);
        EXPECT_EQ(proj.GetStatusWhole(), c.expected);
    }
}

// The root's own job, if a file gives it one, never makes the project pending.
TEST(WorkDirStatus, RootStatusDoesNotCountAsPending)
{
    ProjFolder folder;
    WriteText(folder.file, "<zvpj zvver=\"10\" structfile=\"temp.zvm\"><job name=\"x\" status=\"new\"/>"
                           "<workdir name=\"work1_GAU_OPT\"><job name=\"Exec1\" status=\"end\"/></workdir></zvpj>");
    TProj proj;
    ASSERT_TRUE(proj.ReadFile(folder.file));
    EXPECT_EQ(proj.GetStatusWhole(), "all end");
    // SummaryText turns the summary into upper case for display.
    EXPECT_EQ(SummaryText(proj.GetStatusWhole()), "ALL END");
}

// calc_end means the outputs stayed remote, so fetch "no" reads END(Rem) with a hint, while fetch
// "all" drops the marker and reads Local&Remote. A partial fetch reads END(-). The local flag
// alone makes an ended job with fetch "no" read Local. Run and new have no location.
TEST(WorkDirStatus, FolderStatusTooltipAndOutputLocation)
{
    const struct {
        const char *status, *fetch;
        bool local;
        const char *text, *hint, *location;
    } cases[] = {
        {"end", "part", false, "END(-)", "END (Large output files left on remote server)", "Loc(Part)&Rem"},
        {"calc_end", "no", false, "END(Rem)", "END (All output files left on remote server)", "Remote"},
        {"calc_end", "all", false, "END", "", "Local&Remote"},
        {"end", "local", false, "END", "", "Local"},
        {"end", "no", true, "END", "", "Local"},
        {"abort", "no", false, "ABORT", "", "Remote"},
        {"run", "no", false, "RUN", "", ""},
        {"new", "local", true, "NEW", "", ""},
    };
    for (const auto& c : cases) {
        // Names the failing row, since a failure inside the loop otherwise reports only the line.
        SCOPED_TRACE(std::string(c.status) + "/" + c.fetch);
        EXPECT_EQ(WorkDirStatusText(c.status, c.fetch), c.text);
        EXPECT_EQ(WorkDirStatusHint(c.status, c.fetch), c.hint);
        EXPECT_EQ(OutputLocationText(c.status, c.fetch, c.local), c.location);
    }
}

TEST(WorkDirJobs, NextJobNameSkipsUsedNamesUpToExec1000)
{
    TProj proj;
    // An empty project starts at Exec1; with Exec1 and Exec3 taken, the lowest free number, 2,
    // comes back.
    EXPECT_EQ(proj.GetNextJobName(), "Exec1");
    proj.SetSpotJobSetting("Exec1", {});
    proj.SetSpotJobSetting("Exec3", {});
    EXPECT_EQ(proj.GetNextJobName(), "Exec2");
    RSpotJobSetting changed;
    changed.m_nProc = 8;
    // Setting a name that already exists replaces its setting, so the name list stays two long.
    proj.SetSpotJobSetting("Exec1", changed);
    EXPECT_EQ(proj.GetJobNames(), (std::vector<std::string>{"Exec1", "Exec3"}));
    EXPECT_EQ(proj.GetSpotJobSetting("Exec1")->m_nProc, 8);

    // Once Exec1 through Exec1000 are all taken, no name is left: the result is empty and one
    // error is shown.
    for (int i = 1; i <= 1000; ++i) proj.SetSpotJobSetting("Exec" + std::to_string(i), {});
    ScopedRecording rec;
    EXPECT_EQ(proj.GetNextJobName(), "");
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "ERROR: Too many jobs.");
}

TEST(WorkDirJobs, InitForJobFillsLocalAndRemoteJobs)
{
    TempDir dir;
    WriteText(dir.File("gau.gjf"), "");
    const RSaveProjResult result{"run.bat", "run.sh", "gau.gjf", "gau.log", "", "check.sh"};
    TWorkDirNode node;
    node.m_sJobOutCoord = "kept.fchk";
    // A local run gives status new, fetch status local and the first script of the result, and the
    // description "scan" gains " (1)". Nothing is listed to send, and the coordinate output
    // already on the node is kept.
    ASSERT_TRUE(node.InitForJob(true, "Exec1", 0, result, {dir.File("gau.gjf")}, {"gau.chk"}, "scan"));
    EXPECT_EQ(node.m_sJobStatus, "new");
    EXPECT_EQ(node.m_sFetchStatus, "local");
    EXPECT_EQ(node.m_sJobScript, "run.bat");
    EXPECT_EQ(node.m_sJobOutCoord, "kept.fchk");
    EXPECT_EQ(node.m_sDesc, "scan (1)");
    EXPECT_TRUE(node.m_JobSendFiles.empty());

    // A remote run gives fetch status no and the second script, and an empty description stays
    // empty. The input is sent under its bare file name. The log is received first with its log
    // flag set, then the extra file.
    ASSERT_TRUE(node.InitForJob(false, "Exec2", 2, result, {dir.File("gau.gjf")}, {"gau.chk"}, ""));
    EXPECT_EQ(node.m_sFetchStatus, "no");
    EXPECT_EQ(node.m_sJobScript, "run.sh");
    EXPECT_EQ(node.m_sDesc, "");
    EXPECT_EQ(node.m_iJobOrder, 2);
    EXPECT_EQ(node.m_JobSendFiles, (std::vector<RJobFileInfo>{{"gau.gjf", "gau.gjf", false}}));
    EXPECT_EQ(node.m_JobRecvFiles,
              (std::vector<RJobFileInfo>{{"gau.log", "gau.log", true}, {"gau.chk", "gau.chk", false}}));

    ScopedRecording rec;
    // A send file that does not exist fails the call with one internal error, and the node's job
    // name remains Exec2.
    EXPECT_FALSE(node.InitForJob(false, "Exec3", 0, result, {dir.File("missing.gbs")}, {}, ""));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "Internal error: Some files to be sent are not found. (missing.gbs)");
    EXPECT_EQ(node.m_sJobName, "Exec2");
}

TEST(WorkDirJobs, SameNodeComparesEveryFieldOverTheSubtree)
{
    TWorkDirNode a, b;
    // Both trees are built the same way: a root, a child with one grandchild, and one received
    // file on the child.
    for (TWorkDirNode* root : {&a, &b}) {
        TWorkDirNode& child = root->AddChild();
        child.m_sName = "work1_GAU_OPT";
        child.AddChild().m_sName = "work2_GAU_FREQ";
        child.AddRecvFile("dir/gau.log", true);
    }
    EXPECT_TRUE(a.IsSameNode(b));
    // Each change is undone before the next one, so every false result comes from a single
    // difference: a grandchild's job order, a file's log flag, then an extra child.
    b.Child(0).Child(0).m_iJobOrder = 1;
    EXPECT_FALSE(a.IsSameNode(b));
    b.Child(0).Child(0).m_iJobOrder = 0;
    b.Child(0).m_JobRecvFiles[0].m_bLogFile = false;
    EXPECT_FALSE(a.IsSameNode(b));
    b.Child(0).m_JobRecvFiles[0].m_bLogFile = true;
    b.Child(0).AddChild();
    EXPECT_FALSE(a.IsSameNode(b));
    // The count includes the root: root, child and grandchild give 3.
    EXPECT_EQ(a.GetAllNodes().size(), 3u);
    // The search goes below the first level and returns the node's own address.
    EXPECT_EQ(a.SearchWorkDirNode("work2_GAU_FREQ"), &a.Child(0).Child(0));
}

TEST(WorkDirJobs, FileModeSettingIsLocalWithoutPrefix)
{
    // The built setting has an empty prefix, reports itself local, and uses the batch script for
    // sequential jobs.
    const RSpotJobSetting s = RSpotJobSetting::ForFileMode(4, 2, "g16", "/opt/g16/g16", true);
    EXPECT_TRUE(s.IsLocal());
    EXPECT_EQ(s.m_nProc, 4);
    EXPECT_EQ(s.m_nThread, 2);
    EXPECT_EQ(s.m_sProgPath, "/opt/g16/g16");
    EXPECT_TRUE(s.m_bWaitJobEnd);
    EXPECT_EQ(s.m_sPrefix, "");
    EXPECT_EQ(s.m_sSeqScript, "run_seqjob.bat");
}

} // namespace
