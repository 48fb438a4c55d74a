#include "animation/MdAnalysisInput.h"
#include "animation/TrajReaders.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Three atoms, frames at the given times (ps); atom a of frame f at x = f + a.
TAnimationModel Trajectory(const std::string& prog, const std::vector<double>& times, const std::string& source)
{
    TTraj traj;
    for (size_t f = 0; f < times.size(); ++f) {
        std::vector<RVector3f> xyz;
        for (int a = 0; a < 3; ++a) xyz.push_back({static_cast<float>(f + a), 1.f, 2.f});
        traj.AddFrame(std::move(xyz), TCell(), times[f], static_cast<int64_t>(10 * f));
    }
    traj.bHasTime = true;
    TMainModel topology;
    for (int a = 0; a < 3; ++a) topology.m_Atoms.Add(RAtom::Create(a == 0 ? "O" : "H"));
    TAnimationModel anim;
    anim.SetTrajectory(prog, topology, std::move(traj), {});
    anim.m_sFilePath = source;
    return anim;
}

TEST(MdAnalysisInput, DefaultNameSitsBesideTheSource)
{
    TMainModel shown;
    shown.SetFilePath("/data/run/start.gro");
    EXPECT_EQ(AnimatedGroName(Trajectory("Gromacs", {0, 1}, "/data/run/md.xtc"), shown), "/data/run/md_ani.gro");
    // Without a source file the shown structure's name is used, then none.
    EXPECT_EQ(AnimatedGroName(Trajectory("Gromacs", {0, 1}, ""), shown), "/data/run/start_ani.gro");
    EXPECT_EQ(AnimatedGroName(Trajectory("Gromacs", {0, 1}, ""), TMainModel()), "");
}

TEST(MdAnalysisInput, WritesEveryFrameUnderTheToolsArgument)
{
    TempDir dir;
    const TAnimationModel anim = Trajectory("Gromacs", {0, 0.5, 1.0}, dir.File("md.xtc"));
    TMainModel shown = anim.m_Topology;
    shown.m_iMultiSelect.Add(1);
    struct RCase {
        EMdAnalysis kind;
        const char* argument;
    };
    for (const RCase& c : {RCase{EMdAnalysis::MSD, "anim_gro"}, RCase{EMdAnalysis::RDF, "anim_gro"},
                           RCase{EMdAnalysis::Displacement, "traj"}}) {
        SCOPED_TRACE(c.argument);
        std::filesystem::remove(dir.File("md_ani.gro"));
        ScopedRecording recording;
        const auto input = CalcMdAnalysis(c.kind, anim, shown);
        ASSERT_TRUE(input);
        EXPECT_TRUE(recording.messages.empty());
        EXPECT_EQ(input->file, dir.File("md_ani.gro"));
        EXPECT_EQ(input->argument, c.argument);
        TTraj back;
        ASSERT_TRUE(ReadTrajectory(input->file, back).Ok());
        ASSERT_EQ(back.GetNframe(), 3);
        EXPECT_NEAR(back.trj_xyz[2][1].x, 3.0, 1e-3);
        EXPECT_NEAR(back.trj_time[1], 0.5, 1e-6);
    }
}

TEST(MdAnalysisInput, RefusalsWriteNothing)
{
    TempDir dir;
    const std::string msdNote = "Note: MSD calculation for variable time step is not currently supported. Ask to "
                                "Zelvane support desk.";
    const std::string noGroup = "Select a group of atoms on the main window.";
    struct RCase {
        const char* name;
        const char* prog;
        std::vector<double> times;
        EMdAnalysis kind;
        bool selected;
        std::string message;
    };
    const std::vector<RCase> cases = {
        {"variable step", "QE MD", {0, 0.5, 1.5}, EMdAnalysis::MSD, true, msdNote},
        {"no group", "Gromacs", {0, 1, 2}, EMdAnalysis::Displacement, false, noGroup},
        {"file not gro", "Gromacs", {0, 1, 2}, EMdAnalysis::RDF, true, "ERROR: An animated gro file must end in .gro: "},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TAnimationModel anim = Trajectory(c.prog, c.times, dir.File("md.xtc"));
        TMainModel shown = anim.m_Topology;
        if (c.selected) shown.m_iMultiSelect.Add(0);
        const std::string file = c.message.starts_with("ERROR") ? dir.File("md_ani.xyz") : std::string();
        ScopedRecording recording;
        EXPECT_FALSE(CalcMdAnalysis(c.kind, anim, shown, file));
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(recording.messages.front().text, c.message + file);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

TEST(MdAnalysisInput, OnlyQuantumMdWithUnevenTimesRefusesMsd)
{
    struct RCase {
        const char* prog;
        std::vector<double> times;
        bool variable, refused;
    };
    for (const RCase& c : {RCase{"QE MD", {0, 0.1, 0.2, 0.3}, false, false},
                           RCase{"QE MD", {0, 0.1, 0.2, 0.35}, true, true},
                           RCase{"Gromacs", {0, 0.1, 0.3}, true, false}}) {
        const TAnimationModel anim = Trajectory(c.prog, c.times, "");
        EXPECT_EQ(HasVariableTimeStep(anim), c.variable) << c.prog;
        ScopedRecording recording;
        EXPECT_EQ(MdAnalysisApplies(EMdAnalysis::MSD, anim, anim.m_Topology), !c.refused) << c.prog;
    }
}

TEST(MdAnalysisInput, KindsByName)
{
    EXPECT_EQ(MdAnalysisByName("msd"), EMdAnalysis::MSD);
    EXPECT_EQ(MdAnalysisByName("rdf"), EMdAnalysis::RDF);
    EXPECT_EQ(MdAnalysisByName("displacement"), EMdAnalysis::Displacement);
    EXPECT_FALSE(MdAnalysisByName("vacf"));
}

} // namespace
