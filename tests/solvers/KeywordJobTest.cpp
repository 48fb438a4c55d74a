/*
 * Tests for the keyword-driven solver family. They cover each member's tags, folder codes and file
 * names, the run script and conf text built from a member, and reading keyword text that must hold
 * the %ZV_XYZ% placeholder. They also cover writing job files, building a project job and running
 * its script, and the refusal for members without a folder code. ScopedRecording captures messages
 * for the checks on what failed. TProgramPath::Init sets program paths shared across the process,
 * so the project test resets them itself.
 */
#include "solvers/KeywordJob.h"
#include "fileio/FileIoFixtures.h"
#include "solvers/CndosParam.h"
#include "jobs/ProjOpen.h"
#include "model/MainModel.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"
#include "support/LocalJobSetting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using S = ERemoteSolver;

// Three-atom water model; its coordinates come back, written to eight decimals, in the expected
// Towhee input further down.
TMainModel Water()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O", 0, 0, 0.1));
    model.m_Atoms.Add(RAtom::Create("H", 0.78, 0, -0.45));
    model.m_Atoms.Add(RAtom::Create("H", -0.78, 0, -0.45));
    return model;
}

} // namespace

// What each member's files and folders are called; those without a folder
// code cannot make project folders and say so.
TEST(SolverFamily, TagsFolderCodesAndJobFiles)
{
    // Expected values for one member: file tag, folder code (empty when the member has none),
    // default keyword file, and the job's input and output file names.
    struct Row {
        S solver;
        const char *tag, *code, *defaultFile, *input, *output;
    };
    const Row rows[] = {
        {S::SOLVER_CNDOS, "cndset", "CND", "cndos_default.zvx", "cnd.cnd", "cnd.lst"},
        {S::SOLVER_TURBOMOLE, "tmset", "", "turbomole_default.zvx", "coord", "tm.log"},
        {S::SOLVER_DCDFTBMD, "dcset", "", "dcdftbmd_default.zvx", "dftb.inp", "dftb.out"},
        {S::SOLVER_TOWHEE, "twhset", "TWH", "towhee_default.zvx", "towhee_input", "towhee.log"},
        {S::SOLVER_OPENMX, "omxset", "OMX", "omxprm.txt", "omx.mxin", "omx.mxout"},
        {S::SOLVER_FDMNES, "fdmset", "", "fdmnes_default.zvx", "fdm.fdmnes", "fdm.log"},
        {S::SOLVER_AKAIKKR, "akset", "", "akaikkr_default.zvx", "kkr.aki", "kkr.out"},
        {S::SOLVER_QE_PHONOPY, "phnset", "", "phonopy_default.zvx", "phonopy_disp.yaml", "phonopy.out"},
        {S::SOLVER_QE_NEB, "qenebset", "QENEB", "qeneb_default.zvx", "neb.in", "neb.out"},
    };
    // The table must list every family member, no more and no fewer.
    ASSERT_EQ(SolverFamily().size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(SolverKey(row.solver)));
        const RSolverFamilyMember* member = SolverFamilyMemberOf(row.solver);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->m_fileTag, row.tag);
        EXPECT_EQ(member->m_defaultFile, row.defaultFile);
        EXPECT_EQ(member->m_input, row.input);
        EXPECT_EQ(member->m_output, row.output);
        // Captures messages so that the folder-code lookup's complaint can be counted for members
        // that have no code.
        ScopedRecording rec;
        EXPECT_EQ(SolverFolderCode(row.solver), row.code);
        // A message is recorded exactly when the member's folder code is empty.
        EXPECT_EQ(rec.messages.empty(), std::string(row.code) != "");
        // SolverKey and SolverFromKey must round-trip for every member.
        EXPECT_EQ(SolverFromKey(SolverKey(row.solver)), row.solver);
    }
    // Solvers outside the family give no member.
    for (S outside : {S::SOLVER_G16, S::SOLVER_NWCHEM, S::SOLVER_OTHER}) EXPECT_EQ(SolverFamilyMemberOf(outside), nullptr);
}

TEST(KeywordJob, ScriptFeedsTheInputTheWayTheProgramReadsIt)
{
    const std::string cndos = KeywordJobScript(*SolverFamilyMemberOf(S::SOLVER_CNDOS));
    EXPECT_NE(cndos.find("source \"${PWD}/cndos_conf.sh\""), std::string::npos);
    // CNDO/S reads its input on standard input, while OpenMX takes the input file as an argument.
    EXPECT_NE(cndos.find("if ! \"$CNDOS_BIN\" < cnd.cnd > cnd.lst; then"), std::string::npos) << cndos;
    const std::string openmx = KeywordJobScript(*SolverFamilyMemberOf(S::SOLVER_OPENMX));
    EXPECT_NE(openmx.find("\"$OPENMX_BIN\" omx.mxin > omx.mxout"), std::string::npos) << openmx;
    // A path with a blank and a quote is single-quoted, with the quote written as '\'' so the
    // shell rebuilds the path unchanged.
    EXPECT_NE(KeywordJobConf(*SolverFamilyMemberOf(S::SOLVER_QE_NEB), "/opt/a b'/neb.x", true)
                  .find("QE_NEB_BIN='/opt/a b'\\''/neb.x'\n"),
              std::string::npos);
}

TEST(KeywordJob, KeywordTextMustBeReadableAndHoldThePlaceholder)
{
    TempDir dir;
    const RSolverFamilyMember& towhee = *SolverFamilyMemberOf(S::SOLVER_TOWHEE);
    const std::string good = (dir.Path() / "good.txt").string(), bad = (dir.Path() / "bad.txt").string();
    WriteText(good, "nmolty 1\n%ZV_XYZ%\nend\n");
    // This text has a placeholder, but not %ZV_XYZ%, so reading it fails and records a message.
    WriteText(bad, "nmolty 1\n%ZV_ZMAT%\n");
    EXPECT_EQ(ReadFamilyKeyword(towhee, good), (std::vector<std::string>{"nmolty 1", "%ZV_XYZ%", "end"}));
    ScopedRecording rec;
    EXPECT_FALSE(ReadFamilyKeyword(towhee, bad));
    // Exactly one message from the bad text, before the missing-file case adds its own.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages.back().text.find("has no %ZV_XYZ% line"), std::string::npos);
    // A file that does not exist fails too, with a message of its own.
    EXPECT_FALSE(ReadFamilyKeyword(towhee, (dir.Path() / "missing.txt").string()));
    EXPECT_NE(rec.messages.back().text.find("Cannot read the Towhee keyword text"), std::string::npos);
}

// CNDO/S has a set-up of its own: without the user's default file its
// built-in set is the text, and the job keeps the set it was made from.
TEST(KeywordJob, CndosFallsBackToItsBuiltInSetAndKeepsTheUsedSet)
{
    ScopedUserHome home;
    const RSolverFamilyMember& cndos = *SolverFamilyMemberOf(S::SOLVER_CNDOS);
    // With an empty path and no user default file, the built-in CNDO/S set is the text.
    EXPECT_EQ(ReadFamilyKeyword(cndos, ""), GetCndosKeywordDefault());
    // Once the user's default file exists, the same empty path reads it instead.
    home.Write("UserPref/cndos_default.zvx", "CNDO/S mine\nCHARGE=1 MULT=2 NSTATES=4\n%ZV_XYZ%\nEND\n");
    const std::optional<std::vector<std::string>> keyword = ReadFamilyKeyword(cndos, "");
    ASSERT_TRUE(keyword);
    EXPECT_EQ(keyword->front(), "CNDO/S mine");

    TempDir dir;
    RSaveProjResult files;
    ASSERT_TRUE(WriteKeywordJobFiles(dir.Path().string(), Water(), cndos, *keyword, true, files));
    EXPECT_EQ(files.m_sJobOutput, "cnd.lst");
    TCndosParam used;
    // The set the job was made from is written as used.<tag>; its TITLE and NSTATES come from the
    // keyword text written above.
    ASSERT_TRUE(used.LoadChild((dir.Path() / "used.cndset").string()));
    EXPECT_EQ(used.GetValStr("TITLE"), "mine");
    EXPECT_EQ(used.GetValStr("NSTATES"), "4");
    // The others have no set of their own to keep.
    ASSERT_TRUE(WriteKeywordJobFiles(dir.Path().string(), Water(), *SolverFamilyMemberOf(S::SOLVER_OPENMX), *keyword,
                                     true, files));
    // OpenMX files in the same folder leave no used.omxset behind.
    EXPECT_FALSE(fs::exists(dir.Path() / "used.omxset"));
}

// The whole path: the folder joins the project, the input holds the
// coordinates where the placeholder stood, and the script runs the program
// from the settings (a stand-in that copies its input) even from a path
// with a blank and a quote.
TEST(KeywordJob, ProjectJobExpandsTheInputAndItsScriptRuns)
{
    TempDir dir;
    const fs::path bin = dir.Path() / "my tools'" / "towhee";
    fs::create_directories(bin.parent_path());
    // Script that prints "ran" and then copies its standard input to its output, so the log shows
    // what the job fed it.
    WriteText(bin.string(), "#!/bin/sh\necho ran\ncat\n");
    // Makes the script executable by its owner.
    fs::permissions(bin, fs::perms::owner_all);
    RProgramPathSettings paths;
    paths.m_towhee = bin.string();
    // Points the Towhee program path at the script inside this test's folder, with a blank and a
    // quote in its path.
    TProgramPath::Init(paths, dir.Path().string());

    const TMainModel model = Water();
    TProj proj;
    ASSERT_TRUE(CreateNewProj(dir.Path().string(), "P", model, proj));
    const RSolverFamilyMember& towhee = *SolverFamilyMemberOf(S::SOLVER_TOWHEE);
    const std::vector<std::string> keyword{"ensemble nvt", "  %ZV_XYZ%", "end"};
    const std::optional<RProjJob> job = GenerateKeywordProjJob(proj, model, towhee, keyword, LocalSetting());
    // Resets the program paths before the assertion, so a failed ASSERT cannot leave them pointing
    // at this test's folder.
    TProgramPath::Init(RProgramPathSettings{}, "/bin");
    ASSERT_TRUE(job);
    // The folder name joins a job number, the member's folder code (TWH for Towhee) and OTHERS.
    EXPECT_EQ(fs::path(job->m_workDir).filename().string(), "work1_TWH_OTHERS");
    EXPECT_EQ(proj.GetStatus(job->m_workDir), "new");
    // The placeholder's two-space indent starts each atom line, and each coordinate has eight
    // decimals.
    const std::string expected = "ensemble nvt\n"
                                 "  O  0.00000000  0.00000000  0.10000000\n"
                                 "  H  0.78000000  0.00000000  -0.45000000\n"
                                 "  H  -0.78000000  0.00000000  -0.45000000\n"
                                 "end\n";
    const fs::path folder(job->m_workDir);
    EXPECT_EQ(ReadText((folder / "towhee_input").string()), expected);
    EXPECT_TRUE(fs::exists(folder / "input.zvm"));

    // Runs the generated script with bash inside the job folder; its output goes to run.out, which
    // is shown if the exit code is not 0.
    const std::string run = "cd '" + folder.string() + "' && bash run.sh > run.out 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << ReadText((folder / "run.out").string());
    // "ran" followed by the whole input shows that the script fed towhee_input on standard input
    // and wrote the output to towhee.log.
    EXPECT_EQ(ReadText((folder / "towhee.log").string()), "ran\n" + expected);
    // The script leaves END in .STATUS when the run succeeds.
    EXPECT_EQ(ReadText((folder / ".STATUS").string()), "END\n");
    TMainModel read = model;
    EXPECT_TRUE(ReadKeywordJobResults(job->m_workDir, towhee, read));
}

TEST(KeywordJob, MemberWithoutFolderCodeMakesNoProjectFolder)
{
    TempDir dir;
    const TMainModel model = Water();
    TProj proj;
    ASSERT_TRUE(CreateNewProj(dir.Path().string(), "P", model, proj));
    // Snapshot of the project file, compared after the refused generation.
    const std::string before = ReadText(proj.GetFileProj());
    ScopedRecording rec;
    EXPECT_FALSE(GenerateKeywordProjJob(proj, model, *SolverFamilyMemberOf(S::SOLVER_AKAIKKR), {"%ZV_XYZ%"},
                                        LocalSetting()));
    ASSERT_FALSE(rec.messages.empty());
    // AkaiKKR has no folder code, so generation stops with this message.
    EXPECT_EQ(rec.messages.back().text, "ERROR: unsupported solver (TProj.GetStrWorkDirSolver())");
    // A refused job leaves the project file exactly as it was.
    EXPECT_EQ(ReadText(proj.GetFileProj()), before);
}
