#include "jobs/JMQueue.h"
#include "jobs/JobScript.h"
#include "jobs/ShellQuote.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(JobScript, ReplaceAliasInTableOrder)
{
    RJobAliases a{"mopac", 2, 4, "alice", "mop_tmp.dat", "proj", "work3_MOP_OPT"};
    EXPECT_EQ(*ReplaceAlias("%ZV_NUM_PARALLEL% %ZV_NUM_PROC%x%ZV_NUM_THREAD% %ZV_SOLVER%", a), "8 2x4 mopac");
    EXPECT_EQ(*ReplaceAlias("%ZV_PREFIX%_conf.sh %ZV_EXT% %ZV_INPUT% %ZV_USER_ID%", a),
              "mop_tmp_conf.sh dat mop_tmp.dat alice");
    EXPECT_EQ(*ReplaceAlias("zv/%ZV_PROJ%/%ZV_PROJ_WORKDIR%/", a), "zv/proj/work3_MOP_OPT/");
    a.m_projName.clear();
    a.m_workDir.clear();
    ScopedRecording recording;
    EXPECT_FALSE(ReplaceAlias("zv/%ZV_PROJ%/", a));
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text, "ERROR: Tried to replace %ZV_PROJ% with empty string.");
}

TEST(JobScript, SubmitCommandOfEveryQueue)
{
    struct Case {
        EJobType queue;
        ERemoteSolver solver;
        const char* command;
    };
    const Case cases[] = {
        {EJobType::JobTypeRun, ERemoteSolver::SOLVER_MOPAC,
         "nohup ./run.sh 1> remotejob_stdout.txt 2> remotejob_stderr.txt &"},
        {EJobType::JobTypeRun, ERemoteSolver::SOLVER_GROMACS, "nohup ./run.sh >& remotejob_stdout.txt &"},
        {EJobType::JobTypeLSF, ERemoteSolver::SOLVER_MOPAC,
         "/opt/bsub -o remotejob_stdout.txt -e remotejob_stderr.txt -J alice.mop_tmp -n 4 < run.sh"},
        {EJobType::JobTypeSLURM, ERemoteSolver::SOLVER_MOPAC,
         "/opt/sbatch -o remotejob_stdout.txt -e remotejob_stderr.txt -J alice.mop_tmp -n 4 run.sh"},
        {EJobType::JobTypeSLURM, ERemoteSolver::SOLVER_GROMACS, "/opt/sbatch -o remotejob_stdout.txt -J alice.mop_tmp -n 4 run.sh"},
        {EJobType::JobTypePBS, ERemoteSolver::SOLVER_MOPAC,
         "/opt/qsub  -o remotejob_stdout.txt -e remotejob_stderr.txt -N galicemop_tmp -n 4 run.pbs"},
        {EJobType::JobTypePBS, ERemoteSolver::SOLVER_GROMACS_BAR,
         "/opt/qsub  -o remotejob_stdout2.txt -j oe -N galicemop_tmp -n 4 run.pbs"},
        {EJobType::JobTypeSGE, ERemoteSolver::SOLVER_MOPAC,
         "/opt/qsub -o remotejob_stdout.txt -e remotejob_stderr.txt -N galicemop_tmp -n 4 run.sge"},
        {EJobType::JobTypeNQS, ERemoteSolver::SOLVER_GROMACS, "/opt/qsub -o remotejob_stdout.txt -eo -r galicemop_tmp -n 4 run.sh"},
        {EJobType::JobTypeNQSII, ERemoteSolver::SOLVER_GROMACS, "/opt/qsub -o remotejob_stdout.txt -j o -N galicemop_tmp -n 4 run.sh"},
        {EJobType::JobTypeJMWin, ERemoteSolver::SOLVER_MOPAC,
         "echo 5 8 \"bob\" \"%HOMEPATH%\\zv\\p\\run.bat\" > \"C:\\zelvan11\\zv_system\\JMQueue\\zelvanjm_1.que\""},
    };
    for (const Case& c : cases) {
        RSubmitInput in;
        in.m_queue = c.queue;
        in.m_solver = c.solver;
        in.m_submitPath = " /opt/ ";
        in.m_scriptBase = "run";
        in.m_options = "-n 4";
        in.m_userID = "alice";
        in.m_inputFile = "mop_tmp.dat";
        in.m_index = 2;
        in.m_nParallel = 8;
        in.m_loginID = "bob";
        in.m_remoteDir = "zv/p/";
        in.m_installPath = "C:\\zelvan11";
        EXPECT_EQ(GetSubmitCommand(in), c.command);
    }
}

TEST(JobScript, JobIdFromSubmissionOutput)
{
    EXPECT_EQ(ExtractJobID(EJobType::JobTypeSLURM, "Submitted batch job 123\n"), "123");
    EXPECT_EQ(ExtractJobID(EJobType::JobTypeSGE, "Your job 77 (\"x\") has been submitted"), "77");
    EXPECT_EQ(ExtractJobID(EJobType::JobTypePBS, "  4711.server \n"), "4711.server");
    EXPECT_EQ(ExtractJobID(EJobType::JobTypePBS, "perl: warning: Setting locale failed.\n  LANG = \"en_US\"\n4711\n"),
              "4711");
    EXPECT_EQ(ExtractJobID(EJobType::JobTypeSLURM, "sbatch: error: no partition"), "");
    EXPECT_EQ(ExtractJobID(EJobType::JobTypeRun, "whatever"), "");
}

TEST(JobScript, SettingValidationOrderAndSmallTables)
{
    EXPECT_EQ(ValidateJobSetting("work2", "x", "1", true, "", true, EJobType::JobTypeLSF),
              "ERROR: The last character of the prefix must be a non-numeric character.");
    EXPECT_EQ(ValidateJobSetting("work_", "0", "1", false, "", true, EJobType::JobTypePBS),
              "ERROR: Invalid Number of Processes.");
    EXPECT_EQ(ValidateJobSetting("work_", "2", "x", false, "", true, EJobType::JobTypePBS),
              "ERROR: Invalid Number of Threads.");
    EXPECT_EQ(ValidateJobSetting("work", "2", "1", true, "", true, EJobType::JobTypePBS),
              "ERROR: Select a profile for remote job.");
    EXPECT_EQ(ValidateJobSetting("work", "2", "1", true, "srv", true, EJobType::JobTypeLSF),
              "Job schedulers other than RUN, PBS, SLURM and SGE are not currently supported.");
    EXPECT_EQ(ValidateJobSetting("work", "2", "1", true, "srv", true, EJobType::JobTypeSLURM), "");

    EXPECT_EQ(GetMPICommand(EJobType::JobTypePBS, 4), "mpirun --hostfile $PBS_NODEFILE -n 4 ");
    EXPECT_EQ(GetMPICommand(EJobType::JobTypeNQS, 4), "mpirun.lsf ");
    EXPECT_EQ(GetMPICommand(EJobType::JobTypeSLURM, 4), "mpirun -n 4 ");
    EXPECT_EQ(GetListOptionDefaultChoices().size(), 11u);
    EXPECT_EQ(GetListOptionDefaultChoices()[4], "-l nodes=1:ppn=%ZV_NUM_PARALLEL% -l walltime=23:50:00");
    const std::vector<std::string> sge = GetRemoteScriptHeader(EJobType::JobTypeSGE);
    EXPECT_EQ(sge[2], "#$ -S /bin/bash");
    EXPECT_EQ(sge.back(), "");
    EXPECT_EQ(GetDefaultNameScriptFile("run", ERemoteSolver::SOLVER_QE_PHONOPY, EJobType::JobTypePBS, 3), "run3.pbs");
    EXPECT_EQ(GetDefaultNameScriptFile("run", ERemoteSolver::SOLVER_MOPAC, EJobType::JobTypeJMWin, 3), "run.bat");
    EXPECT_EQ(JobTypeText(EJobType::JobTypeJMWin), "JM(Windows)");
    EXPECT_EQ(GetUserID8("averylongname"), "averylon");
    EXPECT_EQ(ShellQuote("a b'$(x);"), "'a b'\\''$(x);'");
    const std::string help = GetAliasHelpText();
    EXPECT_EQ(help.substr(0, 18), "Aliases available\n");
    EXPECT_NE(help.find("\n%ZV_NUM_PARALLEL%: Product of %ZV_NUM_PROC% and %ZV_NUM_THREAD%\n"), std::string::npos);
}

TEST(JMQueue, RequestLinesRoundTripAnyPath)
{
    const RJMRequest single{5, 2, "alice", "/tmp/a \"b\" $(touch x); c\\d/run.sh", ""};
    const RJMRequest project{5, 1, "alice", "/p q/P.zvpj", "Exec3"};
    for (const RJMRequest& r : {single, project}) {
        std::string error;
        const std::optional<RJMRequest> back = ParseJMRequest(FormatJMRequest(r), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, r);
    }
    EXPECT_EQ(FormatJMRequest(project), "5 1 \"alice\" \"/p q/P.zvpj\" Exec3\n");
    for (const char* bad : {"", "6 1 \"u\" \"/x\"", "5 0 \"u\" \"/x\"", "5 1 u /x", "5 1 \"u\" \"/x", "5 1 \"u\" \"\"",
                            "5 1 \"u\" \"/x\" Exec1 more"}) {
        std::string error;
        EXPECT_FALSE(ParseJMRequest(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    const std::optional<RJMStopRequest> stop = ParseJMStopLine("Exec2 abort /p q/P.zvpj\n");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_job, "Exec2");
    EXPECT_EQ(stop->m_projFile, "/p q/P.zvpj");
}

TEST(JMQueue, FullQueueIsRefusedWithTheMaximum)
{
    TempDir dir;
    const std::string queue = dir.File("q");
    const RJMRequest r{5, 1, "u", "/x/run.sh", ""};
    ASSERT_EQ(*WriteJMRequest(queue, 3, r), JMRequestFile(queue, 1));
    std::filesystem::rename(JMRequestFile(queue, 1), JMRequestFile(queue, 1, ".run"));
    EXPECT_EQ(*WriteJMRequest(queue, 3, r), JMRequestFile(queue, 2)); // 1 runs: still taken
    EXPECT_EQ(*WriteJMRequest(queue, 3, r), JMRequestFile(queue, 3));
    ScopedRecording recording;
    EXPECT_FALSE(WriteJMRequest(queue, 3, r));
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text,
              "ERROR: Number of waiting jobs has reached maximum (3). Increase Max # of Jobs on [Tools]-[Preference] menu.");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(queue), {}), 3);
}

TEST(JobScript, ReplaceAliasInListsAndFiles)
{
    const RJobAliases inProject{"g16", 2, 1, "user", "gau.gjf", "proj", "work1"};
    EXPECT_EQ(ReplaceAlias(std::vector<std::string>{"cd %ZV_PROJ_WORKDIR%", "g16 < %ZV_INPUT%"}, inProject),
              (std::vector<std::string>{"cd work1", "g16 < gau.gjf"}));

    TempDir dir;
    const std::string script = dir.File("run.sh");
    WriteText(script, "#!/bin/bash\nmpirun -n %ZV_NUM_PROC% g16 < %ZV_INPUT% > %ZV_PREFIX%.log\n");
    ASSERT_TRUE(ReplaceAliasInFile(script, inProject));
    EXPECT_EQ(ReadText(script), "#!/bin/bash\nmpirun -n 2 g16 < gau.gjf > gau.log\n");

    // A refusal or a missing file leaves everything as it was, after one message each.
    const RJobAliases outside{"g16", 2, 1, "user", "gau.gjf", "", ""};
    WriteText(script, "cd %ZV_PROJ%\n");
    ScopedRecording recording;
    EXPECT_FALSE(ReplaceAlias(std::vector<std::string>{"ok", "cd %ZV_PROJ%"}, outside));
    EXPECT_FALSE(ReplaceAliasInFile(script, outside));
    EXPECT_EQ(ReadText(script), "cd %ZV_PROJ%\n");
    EXPECT_FALSE(ReplaceAliasInFile(dir.File("missing.sh"), inProject));
    EXPECT_EQ(recording.messages.size(), 3u);
}

TEST(JobScript, LocalJobChecksOfGromacsAndGamessScans)
{
    struct Case {
        const char* solver;
        int nProc;
        bool scan;
        int jmCores;
        bool error, question;
    };
    const Case cases[] = {
        {"gromacs", 2, false, 1, true, false}, {"Gromacs", 1, false, 4, false, false},
        {"gamess", 4, true, 2, false, true},   {"gamess", 4, true, 4, false, false},
        {"gamess", 4, false, 2, false, false}, {"mopac", 8, true, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.solver) + " " + std::to_string(c.nProc));
        const RLocalJobCheck check = CheckLocalJob(c.solver, c.nProc, c.scan, c.jmCores);
        EXPECT_EQ(!check.error.empty(), c.error);
        EXPECT_EQ(!check.question.empty(), c.question);
    }
    EXPECT_EQ(CheckLocalJob("gromacs", 2, false, 1).error, "ERROR: Set (# of MPI Procs)=1 for Gromacs local job");
}
