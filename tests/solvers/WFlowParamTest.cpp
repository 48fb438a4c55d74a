/*
 * Tests the helpers behind workflows. These name setting files and map the names back to job ID
 * ranges, count and index scan points, check scan tables and build evenly spaced values. They also
 * work out each step's parent, resolve SAME_AS_PREV, save and load setting files, find a folder's
 * setting file, and map tasks to folder codes.
 */
#include "solvers/MopacParam.h"
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

std::vector<TCommonWFlowParam> MopacSteps(const std::vector<std::string>& tasks)
{
    // Every step starts as a copy of MOPAC's default parameters, with only TASK set.
    const TCommonWFlowParam prototype(TMopacParam(), MopacWFlowFamily().TaskNames());
    std::vector<TCommonWFlowParam> steps;
    for (const std::string& task : tasks) {
        steps.push_back(prototype);
        steps.back().SetVal("TASK", task);
    }
    return steps;
}

} // namespace

TEST(WFlowParam, SettingFileNameCoversTheJobsMadeAndMapsBack)
{
    struct Case {
        int folders, steps, points;
        const char* name;
    };
    // The numbers run from folders+1 to folders+steps*points, so 5 folders and 18 new ones give
    // work6-23, while a single new one gives only its number.
    for (const Case& c : {Case{5, 3, 6, "work6-23.zvpsmop"}, Case{5, 1, 1, "work6.zvpsmop"},
                          Case{5, 1, 6, "work6-11.zvpsmop"}, Case{0, 2, 1, "work1-2.zvpsmop"}}) {
        const int jobs = c.steps * c.points;
        EXPECT_EQ(WFlowSettingFileName(c.folders, jobs, "zvpsmop"), c.name);
        // ZVPSFileToID reads the range from the file name in a path; for a single number the first
        // and last are equal.
        const auto range = ZVPSFileToID(std::string("/p/") + c.name);
        ASSERT_TRUE(range) << c.name;
        EXPECT_EQ(*range, std::make_pair(c.folders + 1, c.folders + jobs)) << c.name;
    }
    // Refused are a dangling dash, a prefix other than "work", a missing number and more than two
    // numbers.
    for (const char* other : {"work6-.zvpsmop", "job6.zvpsmop", "work.zvpsmop", "work6-7-8.zvpsmop"})
        EXPECT_FALSE(ZVPSFileToID(other)) << other;
}

TEST(WFlowParam, FirstScanParameterVariesFastest)
{
    const std::vector<TWFlowParamScan> scans{{"HAMILTO", {"AM1", "PM3"}, 1}, {"GNORM", {"0.01", "0.05", "0.1"}, 2}};
    EXPECT_EQ(WFlowNumPoints(scans), 6);
    // No scans still give one point.
    EXPECT_EQ(WFlowNumPoints({}), 1);
    // The first parameter varies fastest, so point = i0 + 2*i1; for example point 5 = 1 + 2*2
    // gives {1, 2}.
    const std::vector<std::pair<int, std::vector<int>>> expected{{0, {0, 0}}, {1, {1, 0}}, {2, {0, 1}},
                                                                 {4, {0, 2}}, {5, {1, 2}}};
    for (const auto& [point, indices] : expected) EXPECT_EQ(WFlowPointIndices(scans, point), indices) << point;
    EXPECT_EQ(scans[1].GetAlias(), "%ZV_SCAN2%");
}

TEST(WFlowParam, ScanTableChecks)
{
    using Scans = std::vector<TWFlowParamScan>;
    // Messages cover no parameters, no values, a blank value and a repeated keyword even when the
    // repeats are not next to each other. A valid table returns an empty string.
    const std::vector<std::pair<Scans, std::string>> cases{
        {{}, "No parameter was found. Click \"+\" to add parameter."},
        {{{"CHARGE", {}, 1}}, "Enter values for CHARGE"},
        {{{"CHARGE", {"0", " "}, 1}}, "Enter valid values for CHARGE"},
        {{{"CHARGE", {"0"}, 1}, {"GNORM", {"1"}, 2}, {"CHARGE", {"1"}, 3}}, "Duplicated variables (CHARGE) are not allowed"},
        {{{"CHARGE", {"0", "1"}, 1}, {"GNORM", {"1"}, 2}}, ""},
    };
    for (const auto& [scans, message] : cases) EXPECT_EQ(CheckWFlowScans(scans), message);
}

TEST(WFlowParam, EnterStepMakesEvenlySpacedValues)
{
    // The arguments are start, step and count; values are written without a trailing ".0", and a
    // negative step counts down.
    EXPECT_EQ(WFlowStepValues("1.5", "0.5", "3"), (std::vector<std::string>{"1.5", "2", "2.5"}));
    EXPECT_EQ(WFlowStepValues("-1", "-0.1", "2"), (std::vector<std::string>{"-1", "-1.1"}));
    // A start or step that is not a number, a zero count or a fractional count gives no values.
    for (const auto& [lo, step, n] : {std::tuple{"a", "1", "2"}, {"0", "x", "2"}, {"0", "1", "0"}, {"0", "1", "1.5"}})
        EXPECT_FALSE(WFlowStepValues(lo, step, n)) << lo << " " << step << " " << n;
}

TEST(WFlowParam, StepContinuesFromTheOneBeforeOrItsExtendFrom)
{
    std::vector<TCommonWFlowParam> steps = MopacSteps({"Optimize", "IR", "Energy", "Energy"});
    steps[2].SetVal("EXTENDFROM", "1");
    // EXTENDFROM "0" keeps the default, which is the previous step, so step 3 continues from step
    // 2.
    steps[3].SetVal("EXTENDFROM", "0");
    EXPECT_EQ(GetParentJobID(steps, 0), -1);
    EXPECT_EQ(GetParentJobID(steps, 1), 0);
    EXPECT_EQ(GetParentJobID(steps, 2), 0);
    EXPECT_EQ(GetParentJobID(steps, 3), 2);

    ScopedRecording recording;
    // IsValid takes the step's index and the number of steps.
    EXPECT_TRUE(steps[2].IsValid(2, 4));
    // As a one-based number, "3" names step index 2 itself, so it is refused.
    steps[2].SetVal("EXTENDFROM", "3"); // itself
    EXPECT_FALSE(steps[2].IsValid(2, 4));
    // The first step may not extend from anything, and "1" is the first step itself.
    steps[0].SetVal("EXTENDFROM", "1");
    EXPECT_FALSE(steps[0].IsValid(0, 4));
}

TEST(WFlowParam, SameAsPrevTakesTheResolvedValueBeforeAndIsRefusedFirst)
{
    std::vector<TCommonWFlowParam> steps = MopacSteps({"Optimize", "IR", "Energy"});
    steps[0].SetVal("HAMILTO", "PM6");
    steps[1].SetVal("HAMILTO", kWFlowSameAsPrev);
    steps[2].SetVal("HAMILTO", kWFlowSameAsPrev);
    steps[2].SetVal("TASK", kWFlowSameAsPrev);
    // Steps are resolved in order, so step 2 copies step 1's already resolved value: PM6 for
    // HAMILTO and IR for TASK.
    ASSERT_TRUE(UpdateLinkedConditions(steps));
    EXPECT_EQ(steps[2].GetValStr("HAMILTO"), "PM6");
    EXPECT_EQ(steps[2].GetValStr("TASK"), "IR");

    // SAME_AS_PREV on the first step fails and gives one message naming the keyword.
    steps[0].SetVal("CHARGE", kWFlowSameAsPrev);
    ScopedRecording recording;
    EXPECT_FALSE(UpdateLinkedConditions(steps));
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_NE(recording.messages[0].text.find("CHARGE"), std::string::npos);
}

TEST(WFlowParam, SettingFileKeepsStepsAndScans)
{
    TempDir dir;
    std::vector<TCommonWFlowParam> steps = MopacSteps({"Optimize", "IR"});
    steps[1].SetVal("EXTENDFROM", "1");
    // RAWPARAM is stored as a list of lines.
    steps[1].SetVal("RAWPARAM", std::vector<std::string>{"AM1 FORCE", "title"});
    steps[1].SetVal("CHARGE", "%ZV_SCAN1%");
    const std::vector<TWFlowParamScan> scans{{"CHARGE", {"0", "-1"}, 1}};
    const std::string file = dir.File("work1-4.zvpsmop");
    // The last argument is the scan switch, read back below into scanOn.
    ASSERT_TRUE(SaveWFlowFile(file, steps, scans, true));

    std::vector<TCommonWFlowParam> read;
    std::vector<TWFlowParamScan> readScans;
    bool scanOn = false;
    // The prototype supplies the keywords for each step that is read.
    ASSERT_TRUE(LoadWFlowFile(file, MopacSteps({"Energy"}).front(), read, readScans, scanOn));
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_TRUE(read[i].Match(steps[i])) << i;
    ASSERT_EQ(readScans.size(), 1u);
    EXPECT_EQ(readScans[0].GetSLSave(), scans[0].GetSLSave());
    EXPECT_TRUE(scanOn);

    // A file that stops inside a step fails to load.
    WriteText(file, "#STEP_BEGIN\nTASK = IR\n");
    ScopedRecording recording;
    EXPECT_FALSE(LoadWFlowFile(file, MopacSteps({"Energy"}).front(), read, readScans, scanOn));
    // On failure the output vector still holds the two steps from the earlier load.
    EXPECT_EQ(read.size(), 2u);
}

TEST(WFlowParam, WorkingFolderFindsTheSettingFileOfItsWorkflow)
{
    TempDir dir;
    // The setting files come from two families, and one file does not look like a setting file at
    // all.
    for (const char* name : {"work1-2.zvpsmop", "work3-8.zvpsmop", "work9.zvpsqe", "notes.txt"})
        WriteText(dir.File(name), "");
    const std::string projDir = dir.Path().string();
    // Folder 5 falls inside the range 3 to 8; the prefix before the number need not be "work", as
    // run_9_QE_ENERGY shows.
    EXPECT_EQ(WorkDirToZVPSFile(projDir, "work5_MOP_OPT"), dir.File("work3-8.zvpsmop"));
    EXPECT_EQ(WorkDirToZVPSFile(projDir, "run_9_QE_ENERGY"), dir.File("work9.zvpsqe"));
    ScopedRecording recording;
    // No setting file covers folder 10, which gives the first message; work5_MOP lacks a task
    // part, which gives the second.
    EXPECT_EQ(WorkDirToZVPSFile(projDir, "work10_MOP_OPT"), "");
    EXPECT_EQ(WorkDirToZVPSFile(projDir, "work5_MOP"), "");
    ASSERT_EQ(recording.messages.size(), 2u);
    EXPECT_EQ(recording.messages[0].text, "Failed to obtain proper working folders.");
    EXPECT_EQ(recording.messages[1].text, "Failed to obtain job id of current working folder.");
}

TEST(WFlowFamily, TaskCodesAndCarriedFiles)
{
    struct Case {
        const RWFlowFamily& family;
        const char* task;
        const char* code;
    };
    // A task that has no code of its own maps to OTHERS.
    for (const Case& c : {Case{MopacWFlowFamily(), "Optimize", "OPT"}, Case{MopacWFlowFamily(), "IRC(Reverse)", "IRCR"},
                          Case{MopacWFlowFamily(), "Optimize(TS)", "OPTTS"}, Case{MopacWFlowFamily(), "Thermo", "OTHERS"},
                          Case{GaussianWFlowFamily(), "Optimize+IR", "OPT-IR"},
                          Case{GaussianWFlowFamily(), "IR+Raman", "IRRAMAN"},
                          Case{QEWFlowFamily(), "Optimize(Atom&Cell)", "OPT"},
                          Case{QEWFlowFamily(), "DFPT(Dispersion)", "DFPTDISP"}, Case{QEWFlowFamily(), "NEB", "OTHERS"}})
        EXPECT_EQ(c.family.GetOptWorkDir(c.task), c.code) << c.family.m_name << " " << c.task;
    // Both the MOPAC and Gaussian families carry exactly one file, from opt-geom to opt-geom.old.
    for (const RWFlowFamily* family : {&MopacWFlowFamily(), &GaussianWFlowFamily()}) {
        ASSERT_EQ(family->m_carried.size(), 1u);
        EXPECT_EQ(family->m_carried[0].m_from, "opt-geom");
        EXPECT_EQ(family->m_carried[0].m_to, "opt-geom.old");
    }
    // Families are looked up by solver name, and a solver with no family gives nullptr.
    EXPECT_EQ(WFlowFamilyOf("mopac"), &MopacWFlowFamily());
    EXPECT_EQ(WFlowFamilyOf("quantumespresso")->m_extension, "zvpsqe");
    EXPECT_EQ(WFlowFamilyOf("g16")->m_extension, "zvpsgau");
    EXPECT_EQ(WFlowFamilyOf("cp2k"), nullptr);
}
