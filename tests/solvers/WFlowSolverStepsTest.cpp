#include "fileio/FileIoFixtures.h"
#include "jobs/ProjOpen.h"
#include "model/MainModel.h"
#include "solvers/GaussianJob.h"
#include "solvers/OutputText.h"
#include "solvers/QEJob.h"
#include "solvers/WFlowGenerate.h"
#include "support/LocalJobSetting.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"
#include "support/SmallModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHandEdited = "edited by hand";

struct StepsProject {
    ScopedUserHome home;
    TMainModel model;
    TProj proj;

    explicit StepsProject(TMainModel structure) : model(std::move(structure))
    {
        TAtomParam::Initialize(home.ElementTableFile());
        fs::create_directories(home.File("p"));
        EXPECT_TRUE(CreateNewProj(home.File("p"), "P", model, proj));
    }

    RWFlowRequest Request(const RWFlowFamily& family, const std::vector<std::string>& tasks) const
    {
        RWFlowRequest request;
        request.m_family = &family;
        request.m_setting = LocalSetting();
        const TCommonWFlowParam prototype(*family.m_newParam(model), family.TaskNames());
        for (const std::string& task : tasks) {
            request.m_steps.push_back(prototype);
            request.m_steps.back().SetVal("TASK", task);
        }
        return request;
    }
};

std::string Name(const std::string& folder) { return fs::path(folder).filename().string(); }

// Runs a folder's job script with the program standing in for the solver.
int RunJob(const std::string& folder, const std::string& conf, const std::string& variable, const std::string& program)
{
    const std::string path = folder + "/" + conf;
    WriteText(path, ReadText(path) + variable + "='" + program + "'\n");
    return std::system(("bash '" + folder + "/run.sh' > '" + folder + "/run.log' 2>&1").c_str());
}

} // namespace

// Each task runs its own pw.x calculation and dynamics in a folder named
// after it; every step after the first starts from the output before it.
TEST(WFlowSolverSteps, QETasksSetTheCalculationAndCarryTheOutput)
{
    StepsProject p(SiliconModel());
    struct Case {
        const char* task;
        const char* folder;
        const char* calculation;
        const char* ions;  // empty: no ion_dynamics line
        const char* cell;  // empty: no cell_dynamics line
    };
    const Case cases[] = {
        {"Energy", "work1_QE_ENERGY", "scf", "", ""},
        {"Optimize(Atom)", "work2_QE_OPT", "relax", "bfgs", ""},
        {"Optimize(Atom&Cell)", "work3_QE_OPT", "vc-relax", "bfgs", "bfgs"},
        {"Damp(Atom)", "work4_QE_OPT", "relax", "damp", ""},
        {"Damp(Atom&Cell)", "work5_QE_OPT", "vc-relax", "damp", "damp-w"},
        {"BOMD", "work6_QE_BOMD", "md", "verlet", ""},
        {"CPMD", "work7_QE_CPMD", "cp", "verlet", ""},
    };
    std::vector<std::string> tasks;
    for (const Case& c : cases) tasks.push_back(c.task);
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, p.model, p.Request(QEWFlowFamily(), tasks));
    ASSERT_TRUE(made);
    EXPECT_EQ(Name(made->m_settingFile), "work1-7.zvpsqe");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.task);
        const std::string folder = made->m_folders[0][i];
        EXPECT_EQ(Name(folder), c.folder);
        const std::string input = ReadText(folder + "/pw.pwin");
        EXPECT_TRUE(Has(input, "calculation   = '" + std::string(c.calculation) + "'")) << input;
        EXPECT_EQ(Has(input, "ion_dynamics"), *c.ions != 0) << input;
        if (*c.ions) {
            EXPECT_TRUE(Has(input, "= '" + std::string(c.ions) + "'")) << input;
        }
        EXPECT_EQ(Has(input, "cell_dynamics"), *c.cell != 0) << input;
        if (*c.cell) {
            EXPECT_TRUE(Has(input, "cell_dynamics = '" + std::string(c.cell) + "'")) << input;
        }
        EXPECT_TRUE(Has(ReadText(folder + "/qe_conf.sh"), i == 0 ? "EXTENDSIM=False" : "EXTENDSIM=True"));
    }
    const std::string runner = ReadText(p.proj.GetProjDir() + "/run_seqjob.sh");
    EXPECT_TRUE(Has(runner, "cp -f \"${dir_old}\"/'pw.pwout' \"${dir_new}\"/'prev.pwout'")) << runner;
}

// Phonon steps are refused, a step edited in Details runs its text as it
// stands, and an edit that is no pw.x input is refused.
TEST(WFlowSolverSteps, QEDetailsTextIsTakenAsEditedAndPhononStepsAreRefused)
{
    StepsProject p(SiliconModel());
    RWFlowRequest request = p.Request(QEWFlowFamily(), {"Energy"});
    TCommonWFlowParam& step = request.m_steps[0];
    const std::string simple = QEWFlowFamily().m_rawText(p.model, step);
    ASSERT_TRUE(Has(simple, "calculation   = 'scf'")) << simple;
    std::string edited = simple;
    edited.replace(edited.find("'scf'"), 5, "'relax'");
    edited.insert(edited.find("&control") + 9, "  title = '" + std::string(kHandEdited) + "',\n");
    step.EditRawParam(simple, edited);
    ASSERT_TRUE(step.IsRawModified());
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, p.model, request);
    ASSERT_TRUE(made);
    const std::string input = ReadText(made->m_folders[0][0] + "/pw.pwin");
    EXPECT_TRUE(Has(input, kHandEdited)) << input;
    EXPECT_TRUE(Has(input, "'relax'")) << input;
    EXPECT_EQ(QEWFlowFamily().m_rawText(p.model, step), simple);

    ScopedRecording recording;
    for (const char* task : {"DFPT(Gamma)", "DFPT(Dispersion)"}) {
        EXPECT_FALSE(GenerateWFlow(p.proj, p.model, p.Request(QEWFlowFamily(), {task})));
        EXPECT_EQ(recording.messages.back().text, "ERROR: A Quantum ESPRESSO workflow cannot run " + std::string(task) +
                                                      " steps: only pw.x and cp.x calculations are supported");
    }
    step.EditRawParam(simple, "not a pw.x input\n");
    EXPECT_FALSE(GenerateWFlow(p.proj, p.model, request));
    EXPECT_TRUE(Has(recording.messages.back().text, "not pw.x's")) << recording.messages.back().text;
}

// A continued pw.x step runs on the last positions the output before it
// printed; the rest of its input stays.
TEST(WFlowSolverSteps, QEContinuedStepTakesTheLastPositionsOfTheOutputBefore)
{
    TempDir dir;
    const std::string folder = dir.File("step");
    fs::create_directories(folder);
    const std::string input = ReadText(std::string(ZELVANE_TEST_DATA_DIR) + "/qe/pw_relax.in");
    WriteText(folder + "/pw.pwin", input);
    fs::copy_file(std::string(ZELVANE_TEST_DATA_DIR) + "/qe/pw_relax.out", folder + "/prev.pwout");
    WriteText(folder + "/qe_conf.sh", "USE_PROJ=False\nEXTENDSIM=True\nNUM_PROC=1\n");
    WriteText(folder + "/run.sh", QEJobScript());
    WriteText(folder + "/fake.sh", "#!/bin/sh\necho 'JOB DONE.'\n");
    fs::permissions(folder + "/fake.sh", fs::perms::owner_all);
    ASSERT_EQ(RunJob(folder, "qe_conf.sh", "QE_BIN", folder + "/fake.sh"), 0) << ReadText(folder + "/run.log");
    const std::string ran = ReadText(folder + "/pw.pwin");
    EXPECT_TRUE(Has(ran, "ATOMIC_POSITIONS (bohr)\nC        2.140043041   0.000000000   0.000000000\n"
                         "O        0.000000000   0.000000000   0.000000000    0   0   0\nK_POINTS {Gamma}"))
        << ran;
    EXPECT_FALSE(Has(ran, "2.256")) << ran;
    EXPECT_EQ(ran.substr(0, ran.find("ATOMIC_POSITIONS")), input.substr(0, input.find("ATOMIC_POSITIONS")));
}

// Each task sets its route keywords in the step's "gau.gjf"; a continued
// step runs on the carried geometry; a Details edit is taken as it stands.
TEST(WFlowSolverSteps, GaussianTasksWriteTheirRouteAndDetailsTextIsTakenAsEdited)
{
    StepsProject p(WaterModel());
    struct Case {
        const char* task;
        const char* folder;
        std::vector<std::string> route; // words of the route besides the method
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"Optimize", "work1_GAU_OPT", {"opt"}, {"freq", "nmr", "td"}},
        {"Energy", "work2_GAU_ENERGY", {}, {"opt", "freq", "nmr", "td"}},
        {"IR", "work3_GAU_IR", {"freq"}, {"opt"}},
        {"IR+Raman", "work4_GAU_IRRAMAN", {"freq=raman"}, {"opt"}},
        {"IR+NMR", "work5_GAU_IRNMR", {"freq", "nmr"}, {"opt"}},
        {"TDDFT", "work6_GAU_TDDFT", {"td"}, {"opt", "freq"}},
        {"NMR", "work7_GAU_NMR", {"nmr"}, {"opt", "freq"}},
        {"Optimize(TS)", "work8_GAU_OPTTS", {"opt=(ts,noeigentest,calcfc)"}, {"freq"}},
        {"IRC(Forward)", "work9_GAU_IRCF", {"irc=(forward,maxpoint=20,stepsize=5,calcfc)"}, {"opt"}},
        {"IRC(Reverse)", "work10_GAU_IRCR", {"irc=(reverse,maxpoint=20,stepsize=5,calcfc)"}, {"opt"}},
    };
    std::vector<std::string> tasks;
    for (const Case& c : cases) tasks.push_back(c.task);
    RWFlowRequest request = p.Request(GaussianWFlowFamily(), tasks);
    const std::optional<RWFlowGenerated> made = GenerateWFlow(p.proj, p.model, request);
    ASSERT_TRUE(made);
    EXPECT_EQ(Name(made->m_settingFile), "work1-10.zvpsgau");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.task);
        const std::string folder = made->m_folders[0][i];
        EXPECT_EQ(Name(folder), c.folder);
        const std::string input = ReadText(folder + "/gau.gjf");
        const std::string routeLine = input.substr(input.find('#'), input.find("\n\n") - input.find('#'));
        std::vector<std::string> words;
        for (size_t at = 0; at < routeLine.size();) {
            const size_t end = std::min(routeLine.find_first_of(" \n", at), routeLine.size());
            std::string word = routeLine.substr(at, end - at);
            for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (!word.empty()) words.push_back(word);
            at = end + 1;
        }
        for (const std::string& w : c.route) EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
        for (const std::string& w : c.absent)
            for (const std::string& word : words) EXPECT_FALSE(word == w || word.starts_with(w + "=")) << routeLine;
        EXPECT_TRUE(Has(input, "H ") && Has(input, "O ")) << input;
        const std::string conf = ReadText(folder + "/gau_conf.sh");
        EXPECT_TRUE(Has(conf, i == 0 ? "EXTENDSIM=False" : "EXTENDSIM=True")) << conf;
        EXPECT_TRUE(Has(conf, "G_BIN=")) << conf;
        EXPECT_TRUE(fs::exists(folder + "/run.sh") && fs::exists(folder + "/input.zvm"));
    }
    EXPECT_TRUE(Has(ReadText(p.proj.GetProjDir() + "/run_seqjob.sh"), "/'opt-geom.old'"));

    // The detailed editor opens on the step's text, route included.
    RWFlowRequest edited = p.Request(GaussianWFlowFamily(), {"IR"});
    TCommonWFlowParam& step = edited.m_steps[0];
    const std::string simple = GaussianWFlowFamily().m_rawText(p.model, step);
    ASSERT_TRUE(Has(LowerCase(simple), " freq")) << simple;
    std::string text = simple;
    text.replace(text.find('#'), 1, "# nmr");
    text.insert(0, "%mem=1GB\n");
    step.EditRawParam(simple, text);
    const std::optional<RWFlowGenerated> again = GenerateWFlow(p.proj, p.model, edited);
    ASSERT_TRUE(again);
    const std::string input = ReadText(again->m_folders[0][0] + "/gau.gjf");
    EXPECT_EQ(input.rfind("%mem=1GB\n", 0), 0u) << input;
    EXPECT_TRUE(Has(input, "# nmr")) << input;

    ScopedRecording recording;
    step.EditRawParam(simple, "no route here\n");
    EXPECT_FALSE(GenerateWFlow(p.proj, p.model, edited));
    EXPECT_TRUE(Has(recording.messages.back().text, "not Gaussian's")) << recording.messages.back().text;
}

// The job leaves the last input-orientation geometry for the next step,
// which runs on it in place of its own coordinates.
TEST(WFlowSolverSteps, GaussianStepsHandTheLastGeometryOn)
{
    StepsProject p(WaterModel());
    const std::optional<RWFlowGenerated> made =
        GenerateWFlow(p.proj, p.model, p.Request(GaussianWFlowFamily(), {"Optimize", "IR"}));
    ASSERT_TRUE(made);
    const std::string first = made->m_folders[0][0], second = made->m_folders[0][1];
    const std::string log = std::string(ZELVANE_TEST_DATA_DIR) + "/gaussian/g16_dvb_gopt.out";
    const std::string fake = p.home.Write("fake.sh", "#!/bin/sh\ncat > /dev/null\ncat '" + log + "'\n");
    fs::permissions(fake, fs::perms::owner_all);
    ASSERT_EQ(RunJob(first, "gau_conf.sh", "G_BIN", fake), 0) << ReadText(first + "/run.log");
    const std::string geometry = ReadText(first + "/opt-geom");
    // divinylbenzene's 20 atoms, the last frame: atomic number, x, y, z.
    EXPECT_EQ(std::count(geometry.begin(), geometry.end(), '\n'), 20) << geometry;
    EXPECT_EQ(geometry.rfind("6 ", 0), 0u) << geometry;

    fs::copy_file(first + "/opt-geom", second + "/opt-geom.old");
    const std::string before = ReadText(second + "/gau.gjf");
    ASSERT_EQ(RunJob(second, "gau_conf.sh", "G_BIN", fake), 0) << ReadText(second + "/run.log");
    const std::string ran = ReadText(second + "/gau.gjf");
    EXPECT_TRUE(Has(ran, geometry)) << ran;
    EXPECT_FALSE(Has(ran, "\nO ")) << ran;
    // Route, title and charge lines stay as they were.
    const size_t charge = before.find('\n', before.find("\n\n", before.find("\n\n") + 2) + 2);
    EXPECT_EQ(ran.substr(0, charge), before.substr(0, charge));
    EXPECT_TRUE(ran.ends_with("\n\n")) << ran;
}
