/*
 * Tests GenerateWFlow, which lays a chain of MOPAC steps, optionally repeated over every point of
 * a parameter scan, into new project working folders and jobs. It also tests
 * LoadWFlowContinuation, which starts a workflow from an existing folder. WFlowProject makes a
 * project that already has a chosen number of folders, so the tests can check where new numbering
 * starts. MopacRequest copies one default parameter set per task and writes each scan's alias into
 * that keyword. After generating, most tests read the project file back from disk and compare
 * folder names, statuses, parents, job order, job commands and written files.
 */
#include "jobs/ProjJobStatus.h"
#include "jobs/ProjOpen.h"
#include "fileio/ModelFile.h"
#include "model/MainModel.h"
#include "solvers/WFlowGenerate.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"
#include "support/LocalJobSetting.h"
#include "support/SmallModels.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A project with n working folders already made.
struct WFlowProject {
    TempDir dir;
    TMainModel model = WaterModel();
    TProj proj;

    // Each pre-made job takes one folder, so with n folders the generated ones start at work(n+1),
    // for example work6 after five.
    explicit WFlowProject(int folders)
    {
        EXPECT_TRUE(CreateNewProj(dir.Path().string(), "P", model, proj));
        for (int i = 0; i < folders; ++i)
            EXPECT_TRUE(CreateProjJob(proj, ERemoteSolver::SOLVER_MOPAC, "EF", LocalSetting(),
                                      [](const std::string& folder, RSaveProjResult& files) {
                                          WriteText(folder + "/run.sh", "true\n");
                                          files.m_sJobScript = "run.sh";
                                          return true;
                                      }));
    }
    // Absolute path of a working folder of the project, given its name.
    std::string Folder(const std::string& name) const { return proj.GetAbsPathWorkDir(name); }
};

RWFlowRequest MopacRequest(const TMainModel& model, const std::vector<std::string>& tasks,
                           std::vector<TWFlowParamScan> scans = {})
{
    RWFlowRequest request;
    request.m_family = &MopacWFlowFamily();
    request.m_setting = LocalSetting();
    // The prototype is built once from the family's fresh parameters for the model and its task
    // names, and every step is a copy with only TASK changed.
    const TCommonWFlowParam prototype(*request.m_family->m_newParam(model), request.m_family->TaskNames());
    for (const std::string& task : tasks) {
        request.m_steps.push_back(prototype);
        request.m_steps.back().SetVal("TASK", task);
        // Every step gets the alias of every scan, so every step takes the point's value for each
        // scanned keyword.
        for (const TWFlowParamScan& scan : scans) request.m_steps.back().SetVal(scan.GetKeyword(), scan.GetAlias());
    }
    // Moved only after the loop, which still reads the scans.
    request.m_scans = std::move(scans);
    return request;
}

} // namespace

TEST(WFlowGenerate, ThreeStepsOverATwoByThreeScanMakeEighteenFoldersInSixJobs)
{
    // Two HAMILTO values times three GNORM values give six points. Six points of three steps each
    // make 18 folders, numbered work6 to work23 after the five that already exist, with one job
    // per point.
    WFlowProject p(5);
    RWFlowRequest request = MopacRequest(p.model, {"Optimize", "IR", "Energy"},
                                         {{"HAMILTO", {"AM1", "PM3"}, 1}, {"GNORM", {"0.01", "0.05", "0.1"}, 2}});
    // EXTENDFROM is a one-based step number, so "1" makes the third step continue from the first
    // step instead of from the second.
    request.m_steps[2].SetVal("EXTENDFROM", "1");
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, p.model, request);
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::path(made->m_settingFile).filename(), "work6-23.zvpsmop");
    EXPECT_TRUE(fs::exists(made->m_settingFile));
    ASSERT_EQ(made->m_jobs.size(), 6u);
    ASSERT_EQ(made->m_folders.size(), 6u);

    TProj onDisk;
    ASSERT_TRUE(onDisk.ReadFile(p.proj.GetFileProj()));
    EXPECT_EQ(onDisk.GetNumWorkDir(), 23);
    const auto parents = onDisk.GetDictParent();
    for (int point = 0; point < 6; ++point) {
        // Folders are numbered point by point, three per point; for example point 4 gets work18,
        // work19 and work20.
        const int first = 6 + point * 3;
        const std::vector<std::string> names{"work" + std::to_string(first) + "_MOP_OPT",
                                             "work" + std::to_string(first + 1) + "_MOP_IR",
                                             "work" + std::to_string(first + 2) + "_MOP_ENERGY"};
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(made->m_folders[point][s], p.Folder(names[s]));
            EXPECT_EQ(onDisk.GetStatus(names[s]), "new");
            EXPECT_EQ(onDisk.GetWorkDirNode(names[s])->m_sJobName, made->m_jobs[point].m_jobName);
            // Within a job, the job order is the step's index.
            EXPECT_EQ(onDisk.GetWorkDirNode(names[s])->m_iJobOrder, static_cast<int>(s));
        }
        EXPECT_EQ(parents.at(names[0]), "");
        EXPECT_EQ(parents.at(names[1]), names[0]);
        EXPECT_EQ(parents.at(names[2]), names[0]); // EXTENDFROM 1
        // The job runs its three folders in order through the project's runner.
        std::string error;
        // The command is the project runner, then one triple per folder: the folder, the folder it
        // continues from (empty for the first), and its script.
        EXPECT_EQ(GetProjJobCommand(p.proj.GetFileProj(), made->m_jobs[point].m_jobName, error),
                  (std::vector<std::string>{p.Folder("run_seqjob.sh"), names[0], "", "run.sh", names[1], names[0],
                                            "run.sh", names[2], names[0], "run.sh"}));
    }
    // Point 4: the first parameter's value 0, the second's value 2.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(ReadText(made->m_folders[4][s] + "/paramscan.d"), "AM1\n0.1\n");
    // In the IR step of point 4, the input begins with the scanned Hamiltonian followed by IR's
    // FORCE keyword and carries the scanned GNORM value.
    const std::string input = ReadText(made->m_folders[4][1] + "/mop_tmp.dat");
    EXPECT_EQ(input.rfind("AM1 FORCE", 0), 0u) << input;
    EXPECT_NE(input.find("GNORM=0.1 "), std::string::npos) << input;
    // Only a step that continues from another one is marked EXTENDSIM=True; the first step of a
    // point starts fresh.
    EXPECT_NE(ReadText(made->m_folders[4][1] + "/mop_tmp_conf.sh").find("EXTENDSIM=True"), std::string::npos);
    EXPECT_NE(ReadText(made->m_folders[4][0] + "/mop_tmp_conf.sh").find("EXTENDSIM=False"), std::string::npos);

    const std::string runner = ReadText(p.Folder("run_seqjob.sh"));
    // The runner's template placeholder must be filled in.
    EXPECT_EQ(runner.find("%SEQ_PROCEDURE%"), std::string::npos);
    // The runner copies the family's carried file opt-geom from the old folder into the new one as
    // opt-geom.old.
    EXPECT_NE(runner.find("    if [ -f \"${dir_old}\"/'opt-geom' ]; then\n"
                          "      cp -f \"${dir_old}\"/'opt-geom' \"${dir_new}\"/'opt-geom.old'\n"
                          "    fi\n"),
              std::string::npos);
}

TEST(WFlowGenerate, SingleStepWithoutScanWritesOneJobAndNoScanFile)
{
    WFlowProject p(5);
    // One step with no scan makes a single folder, and the setting file name then holds just that
    // number instead of a range.
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, p.model, MopacRequest(p.model, {"Energy"}));
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::path(made->m_settingFile).filename(), "work6.zvpsmop");
    ASSERT_EQ(made->m_folders.size(), 1u);
    EXPECT_EQ(made->m_folders[0][0], p.Folder("work6_MOP_ENERGY"));
    EXPECT_FALSE(fs::exists(made->m_folders[0][0] + "/paramscan.d"));
    std::string error;
    // A job with one folder runs that folder's own script directly, without the sequential runner.
    EXPECT_EQ(GetProjJobCommand(p.proj.GetFileProj(), made->m_jobs[0].m_jobName, error),
              std::vector<std::string>{made->m_folders[0][0] + "/run.sh"});
}

// On a server profile the steps run the server's program, found by name.
TEST(WFlowGenerate, RemoteStepsNameTheProgramWithoutThisMachinesPath)
{
    WFlowProject p(0);
    RWFlowRequest remote = MopacRequest(p.model, {"Optimize", "IR"});
    // Switching the profile to remote is the only change from a local request.
    remote.m_setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE;
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, p.model, remote);
    ASSERT_TRUE(made);
    for (const std::string& folder : made->m_folders[0])
        EXPECT_NE(ReadText(folder + "/mop_tmp_conf.sh").find("MOPAC_BIN='mopac'"), std::string::npos) << folder;
}

TEST(WFlowGenerate, RefusedSettingsMakeNothingAndAFailingStepKeepsTheFoldersBefore)
{
    WFlowProject p(0);
    ScopedRecording recording;
    RWFlowRequest sameFirst = MopacRequest(p.model, {"Optimize", "IR"});
    // The first step has no earlier step to copy from, so SAME_AS_PREV is refused there.
    sameFirst.m_steps[0].SetVal("HAMILTO", kWFlowSameAsPrev);
    // A scan with no values is refused, as is the eleven-step chain below.
    RWFlowRequest badScan = MopacRequest(p.model, {"Optimize"}, {{"CHARGE", {}, 1}});
    RWFlowRequest tooMany = MopacRequest(p.model, std::vector<std::string>(11, "Energy"));
    for (const RWFlowRequest* request : {&sameFirst, &badScan, &tooMany})
        EXPECT_FALSE(GenerateWFlow(p.proj, p.model, *request));
    // Each refused request reports exactly one message.
    EXPECT_EQ(recording.messages.size(), 3u);
    // None of the refused requests leaves any entry whose name begins with "work" in the project
    // folder.
    for (const auto& entry : fs::directory_iterator(p.proj.GetProjDir()))
        EXPECT_NE(entry.path().filename().string().rfind("work", 0), 0u) << entry.path();

    // The second step cannot be written: the first stays, "new".
    RWFlowFamily failing = MopacWFlowFamily();
    const auto write = failing.m_writeJob;
    // Writing fails only for a step that continues from another, so in a two-step chain the first
    // folder is written and the second is not.
    failing.m_writeJob = [write](const std::string& folder, const TMainModel& model, const TCommonWFlowParam& step,
                                 bool continued, const RSpotJobSetting& setting, RSaveProjResult& files) {
        return !continued && write(folder, model, step, continued, setting, files);
    };
    RWFlowRequest chain = MopacRequest(p.model, {"Optimize", "IR"});
    chain.m_family = &failing;
    EXPECT_FALSE(GenerateWFlow(p.proj, p.model, chain));
    TProj onDisk;
    ASSERT_TRUE(onDisk.ReadFile(p.proj.GetFileProj()));
    // The folder written before the failure stays in the project, and it is still "new".
    EXPECT_EQ(onDisk.GetListWorkDir(), std::vector<std::string>{"work1_MOP_OPT"});
    EXPECT_EQ(onDisk.GetStatus("work1_MOP_OPT"), "new");
}

TEST(WFlowGenerate, AbortedJobKeepsTheEndOfTheStepsThatFinished)
{
    WFlowProject p(0);
    const std::optional<RWFlowGenerated> made =
        GenerateWFlow(p.proj, p.model, MopacRequest(p.model, {"Optimize", "IR"}));
    ASSERT_TRUE(made);
    // Marks the first step as finished and the second as running, as a runner would when it stops
    // part way through.
    WriteText(made->m_folders[0][0] + "/.STATUS", "END\n");
    WriteText(made->m_folders[0][1] + "/.STATUS", "RUN\n");
    std::string error;
    ASSERT_TRUE(SetProjJobStatus(p.proj.GetFileProj(), made->m_jobs[0].m_jobName, "abort", error)) << error;
    EXPECT_EQ(WaitProjJob(p.proj.GetFileProj(), made->m_jobs[0].m_jobName, 5), "abort");
    TProj onDisk;
    ASSERT_TRUE(onDisk.ReadFile(p.proj.GetFileProj()));
    // After the abort the finished step reads "end" and only the running step reads "abort".
    EXPECT_EQ(onDisk.GetStatus(made->m_folders[0][0]), "end");
    EXPECT_EQ(onDisk.GetStatus(made->m_folders[0][1]), "abort");
}

// The first step continues from a folder of an earlier run, on the structure
// that run started from, and a step's hand-edited keywords reach its input.
TEST(WFlowGenerate, ContinuesFromAnEarlierFolderWithHandEditedKeywords)
{
    WFlowProject p(1);
    const std::string earlier = p.proj.GetListWorkDir().front();
    TMainModel methane;
    // The earlier folder gets a five-atom methane structure, unlike the three-atom water model of
    // the project.
    methane.m_Atoms.Add(RAtom::Create("C", {0, 0, 0}));
    for (const RVector3& h : {RVector3{0.63, 0.63, 0.63}, RVector3{-0.63, -0.63, 0.63}, RVector3{-0.63, 0.63, -0.63},
                              RVector3{0.63, -0.63, -0.63}})
        methane.m_Atoms.Add(RAtom::Create("H", h));
    std::string error;
    ASSERT_TRUE(SaveModelFile(p.Folder(earlier) + "/input.zvm", methane, error)) << error;

    TMainModel model = WaterModel();
    ScopedRecording recording;
    // An unknown folder name, a path that leaves the project through "..", and an empty name are
    // all refused. Each returns an empty string and reports an error naming it.
    for (const std::string& stranger : {std::string("work9_MOP_EF"), "../" + earlier, std::string()}) {
        EXPECT_EQ(LoadWFlowContinuation(p.proj, stranger, model), "");
        EXPECT_EQ(recording.messages.back().text, "ERROR: " + stranger + " is not a working folder of the project");
    }
    // Refused continuations leave the model as it was.
    EXPECT_EQ(model.GetAtomCount(), 3);
    // On success the call returns the folder's absolute path and loads the structure that run
    // started from into the model.
    ASSERT_EQ(LoadWFlowContinuation(p.proj, earlier, model), p.Folder(earlier));
    EXPECT_EQ(model.GetAtomCount(), 5);

    RWFlowRequest request = MopacRequest(model, {"IR"});
    // Setting m_workDirInit makes the earlier folder the first step's parent and marks that step
    // as continued.
    request.m_workDirInit = p.Folder(earlier);
    TCommonWFlowParam& step = request.m_steps[0];
    // The family's raw text for an IR step contains FORCE; after EditRawParam the hand-written
    // keywords replace it, so FORCE no longer reaches the input.
    const std::string simple = MopacWFlowFamily().m_rawText(model, step);
    EXPECT_NE(simple.find("FORCE"), std::string::npos) << simple;
    step.EditRawParam(simple, "PM7 1SCF CHARGE=1\nby hand\n\n");
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, model, request);
    ASSERT_TRUE(made);
    TProj onDisk;
    ASSERT_TRUE(onDisk.ReadFile(p.proj.GetFileProj()));
    EXPECT_EQ(onDisk.GetDictParent().at("work2_MOP_IR"), earlier);
    const std::string input = ReadText(made->m_folders[0][0] + "/mop_tmp.dat");
    EXPECT_EQ(input.rfind("PM7", 0), 0u) << input;
    EXPECT_NE(input.find("CHARGE=1"), std::string::npos) << input;
    EXPECT_EQ(input.find("FORCE"), std::string::npos) << input;
    EXPECT_NE(ReadText(made->m_folders[0][0] + "/mop_tmp_conf.sh").find("EXTENDSIM=True"), std::string::npos);
}
