#include "jobs/RemoteControllerCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using enum EJobType;
using enum ERemoteOp;

RControllerContext Context(EJobType queue, ERemoteSolver solver = ERemoteSolver::SOLVER_OTHER)
{
    RControllerContext c;
    c.m_queue = queue;
    c.m_solver = solver;
    c.m_login = "alice";
    c.m_installPath = "C:\\zv";
    c.m_jobID = "1234";
    c.m_file = "a b.log";
    return c;
}

struct RCommandRow {
    ERemoteOp op;
    EJobType queue;
    ERemoteSolver solver;
    const char* command;
};

TEST(RemoteControllerCommand, CommandOfEachQueue)
{
    using enum ERemoteSolver;
    const RCommandRow rows[] = {
        {Bjobs, JobTypeSLURM, SOLVER_OTHER, R"(squeue -h -o \"%.7i %.9P %.15j %.8u %.2t %.10M %.6D %R\" -u 'alice')"},
        {Bjobs, JobTypePBS, SOLVER_OTHER, "qstat -a -u 'alice'"},
        {Bjobs, JobTypeRun, SOLVER_OTHER, "ps uxf"},
        {Bjobs, JobTypeJMWin, SOLVER_OTHER, R"(type "C:\zv\UserPref\zelvanjm_joblist.txt")"},
        {Bjobsl, JobTypePBS, SOLVER_OTHER, R"(qstat -s | grep -e 1234 -e "Job run")"},
        {Bjobsl, JobTypeSGE, SOLVER_OTHER, "qstat -f | grep -e 1234"},
        {Bhosts, JobTypeSGE, SOLVER_OTHER, "qhost -q"},
        {Bhosts, JobTypeSLURM, SOLVER_OTHER, "squeues"},
        {Lsload, JobTypeSLURM, SOLVER_OTHER, "sinfo -s"},
        {Lsload, JobTypePBS, SOLVER_OTHER, "qstat"},
        {Nodes, JobTypePBS, SOLVER_OTHER, "pbsnodes -a"},
        {Bkill, JobTypeSLURM, SOLVER_OTHER, "scancel 1234"},
        {Bkill, JobTypeSGE, SOLVER_OTHER, "qdel 1234"},
        {Bkill, JobTypeRun, SOLVER_OTHER, "kill -- -$(ps -o pgid= 1234 | grep -o [0-9]*)"},
        {Bkill, JobTypeJMWin, SOLVER_OTHER, R"(echo 1234 end > "C:\zv\zv_system\JMQueue\zelvanjm_status_1.txt")"},
        {Ps, JobTypeRun, SOLVER_OTHER, "ps -f -u 'alice'"},
        {Ls, JobTypePBS, SOLVER_TURBOMOLE, "ls -lt * */"},
        {Ls, JobTypeJMWin, SOLVER_OTHER, "dir"},
        {Cat, JobTypeRun, SOLVER_OTHER, "cat 'a b.log'"},
        {Tail, JobTypePBS, SOLVER_QE, "tail -n 9 'a b.log'"},
        {Tail, JobTypePBS, SOLVER_MOPAC, "tail -n 3 'a b.log'"},
        {Tail, JobTypeJMWin, SOLVER_GROMACS, R"(powershell "Get-Content a b.log | Select-Object -last 9")"},
        {Grep, JobTypeSLURM, SOLVER_GAMESS, R"(grep -H "EQUILIBRIUM" 'a b.log')"},
        {Grep, JobTypeSLURM, SOLVER_G16, R"(grep -H "termination" 'a b.log')"},
        // Operations a queue does not have give no command at all.
        {Nodes, JobTypeLSF, SOLVER_OTHER, ""},
        {Bhist, JobTypePBS, SOLVER_OTHER, ""},
        {Top, JobTypeJMWin, SOLVER_OTHER, ""},
    };
    for (const RCommandRow& row : rows)
        EXPECT_EQ(ControllerCommand(row.op, Context(row.queue, row.solver)), row.command)
            << "op " << static_cast<int>(row.op) << " queue " << JobTypeText(row.queue);
}

TEST(RemoteControllerCommand, MenuOffersWhatTheQueueHas)
{
    const auto captions = [](EJobType queue) {
        std::vector<std::string> out;
        for (const RControllerOp& op : ControllerOps(queue)) out.push_back(op.m_caption);
        return out;
    };
    const std::vector<std::string> run = captions(JobTypeRun);
    EXPECT_EQ(run.front(), "List Submitted Jobs");
    EXPECT_NE(std::find(run.begin(), run.end(), "Kill Submitted Job"), run.end());
    EXPECT_EQ(std::find(run.begin(), run.end(), "Show Information of All Nodes"), run.end());
    const std::vector<std::string> lsf = captions(JobTypeLSF);
    EXPECT_NE(std::find(lsf.begin(), lsf.end(), "bqueues"), lsf.end());
    for (EJobType queue : {JobTypeRun, JobTypePBS, JobTypeLSF, JobTypeSGE, JobTypeSLURM, JobTypeNQS, JobTypeJMWin})
        for (const RControllerOp& op : ControllerOps(queue))
            EXPECT_FALSE(ControllerCommand(op.m_op, Context(queue)).empty()) << op.m_caption;
    // A kill needs the ID of what it kills.
    for (const RControllerOp& op : ControllerOps(JobTypePBS)) EXPECT_EQ(op.m_needsJobID, op.m_op == Bkill);
    EXPECT_EQ(SubmitToolCaption(JobTypeSLURM), " (sbatch)");
    EXPECT_EQ(SubmitToolCaption(JobTypeRun), " (bash)");
    EXPECT_EQ(JobIDWord(JobTypeRun), "Process");
}

TEST(RemoteControllerCommand, MonitorActionsEndWithStandardStreams)
{
    using enum EMonitorProgress;
    using enum ERemoteSolver;
    const std::pair<ERemoteSolver, std::vector<EMonitorProgress>> rows[] = {
        {SOLVER_G16, {mpOpenLog, mpViewAnimOpt, mpViewFreq, mpOpenStdout, mpOpenStderr}},
        {SOLVER_QE, {mpOpenLog, mpPlotEnergy, mpOpenStdout, mpOpenStderr}},
        {SOLVER_MOPAC, {mpOpenLog, mpOpenOut, mpOpenStdout, mpOpenStderr}},
        {SOLVER_AKAIKKR, {mpOpenStdout, mpOpenStderr}},
    };
    for (const auto& [solver, actions] : rows) EXPECT_EQ(MonitorActions(solver), actions) << SolverKey(solver);
    EXPECT_EQ(MonitorCaption(mpOpenLog).substr(0, 7), "Get && ");
    EXPECT_EQ(MonitorFile(mpOpenLog, SOLVER_G16, "h2o"), "h2o.log");
    EXPECT_EQ(MonitorFile(mpOpenOut, SOLVER_MOPAC, "h2o"), "h2o.out");
    EXPECT_EQ(MonitorFile(mpOpenStderr, SOLVER_MOPAC, "h2o"), "remotejob_stderr.txt");
}

TEST(RemoteControllerCommand, ForcedFinalizationPacksWithoutRunningNames)
{
    using enum ERemoteSolver;
    EXPECT_FALSE(ForceFinalizeCommand(JobTypeJMWin, SOLVER_G16, "x").has_value());
    const std::string lammps = ForceFinalizeCommand(JobTypePBS, SOLVER_LAMMPS, "it's").value();
    EXPECT_EQ(lammps.rfind("cp ./lmp.log 'it'\\''s.log';", 0), 0u) << lammps;
    EXPECT_NE(lammps.find("zip -y 'it'\\''s_after.zip' -r ."), std::string::npos) << lammps;
    EXPECT_NE(lammps.find("echo END > .STATUS"), std::string::npos);
}

} // namespace
