// Every trajectory fixture through our readers against what MDAnalysis reads
// from the same files: counts, times, cells and every coordinate.
#include "animation/AnimationExport.h"
#include "animation/AnimationOpen.h"
#include "animation/TrajReaders.h"
#include "animation/XtcWriter.h"
#include "fileio/FileIoFixtures.h"
#include "jobs/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The presence probe and the dump script both run under this interpreter, so an MDAnalysis
// installed for another Python counts as absent and every test here is skipped.
constexpr const char* kPython = "/usr/bin/python3";

// The referee's view of a trajectory. It holds one seven-value row per frame. xyz holds frames ×
// atoms × 3 floats, with frames one after another and x, y, z per atom, which is how
// ExpectSameFrames indexes it.
struct RRefereeFrames {
    int atoms = 0, frames = 0;
    std::vector<std::array<double, 7>> timeAndBox; // time, a, b, c, alpha, beta, gamma
    std::vector<float> xyz;
};

// This is true only when importing MDAnalysis finishes within the 120'000 limit given to
// RunProcessCapture and exits with 0. Any other outcome makes SetUp skip the test.
bool MdAnalysisPresent()
{
    RProcessOutput output;
    int exitCode = -1;
    return RunProcessCapture({kPython, "-c", "import MDAnalysis"}, 120'000, output, exitCode) ==
               RUNPROCESS_FINISHED &&
           exitCode == 0;
}

// Runs mda_dump.py with an output prefix, the trajectory and an optional topology, then reads back
// two files. The prefix.txt file holds the counts and rows, and the prefix.f32 file holds the raw
// float coordinates. Any process or stream failure yields nullopt.
std::optional<RRefereeFrames> MdAnalysisFrames(const std::string& traj, const std::string& topology)
{
    TempDir dir;
    const std::string out = dir.File("referee");
    std::vector<std::string> argv{kPython, std::string(ZELVANE_SOURCE_DIR) + "/tests/support/mda_dump.py", out, traj};
    // An empty topology string leaves the script with only the output prefix and the trajectory.
    if (!topology.empty()) argv.push_back(topology);
    RProcessOutput output;
    int exitCode = -1;
    if (RunProcessCapture(argv, 300'000, output, exitCode) != RUNPROCESS_FINISHED || exitCode != 0) return std::nullopt;
    RRefereeFrames r;
    std::ifstream text(out + ".txt");
    // If this header fails to parse, both counts stay 0, nothing further is sized or read, and the
    // failed stream makes the check below return nullopt.
    text >> r.atoms >> r.frames;
    r.timeAndBox.resize(static_cast<size_t>(r.frames));
    for (auto& row : r.timeAndBox)
        for (double& v : row) {
            std::string s;
            text >> s;
            // The token "nan" becomes NAN, so a row value the referee could not give still fills
            // its slot.
            v = s == "nan" ? NAN : std::stod(s);
        }
    // For example, 10 atoms over 10 frames size this to 300 floats, read below as 1200 raw bytes
    // in the machine's own byte order.
    r.xyz.resize(static_cast<size_t>(r.atoms) * 3 * static_cast<size_t>(r.frames));
    std::ifstream raw(out + ".f32", std::ios::binary);
    raw.read(reinterpret_cast<char*>(r.xyz.data()), static_cast<std::streamsize>(r.xyz.size() * sizeof(float)));
    // Both streams are checked only once, at the end. A short .f32 file fails the raw read and
    // rejects the whole result.
    if (!text || !raw) return std::nullopt;
    return r;
}

struct RCase {
    const char* trajectory;
    const char* topology; // "" when the trajectory is read on its own
    bool bTimes;          // the file gives times
    double tolerance;     // Å: XTC stores 1/precision nm, text files their decimals
};

// Cases with an empty topology are read by ReadTrajectory alone. The PDB and GRO cases carry no
// times, so their times are not compared.
const RCase kCases[] = {
    {"adk_oplsaa.xtc", "adk_oplsaa.gro", true, 1e-3},
    {"alanine_vsite_solvated.xtc", "alanine_vsite_solvated.gro", true, 1e-3},
    {"spc2-traj.xtc", "spc2-traj.gro", true, 1e-4},
    {"spc2-traj.trr", "spc2-traj.gro", true, 1e-4},
    {"spc2-traj-double.trr", "spc2-traj.gro", true, 1e-4},
    {"xtc_test_only_10_frame_10_atoms.xtc", "", true, 1e-3},
    {"trr_test_only_10_frame_10_atoms.trr", "", true, 1e-4},
    {"tip125_tric_C36.dcd", "tip125_tric_C36.psf", true, 1e-4},
    {"1grm_elNemo_mode7.pdb", "", false, 1e-3},
    {"adk_oplsaa.gro", "", false, 1e-3},
};

class TrajReferee : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MdAnalysisPresent()) GTEST_SKIP() << "MDAnalysis not installed";
    }
};

// Our frames against the referee's: times, cells and every coordinate.
void ExpectSameFrames(const TTraj& t, const RRefereeFrames& ref, bool bTimes, double tolerance)
{
    ASSERT_EQ(t.AtomCount(), ref.atoms);
    // MDAnalysis reads one frame of a multi-frame GRO file; we read them all.
    ASSERT_GE(t.GetNframe(), ref.frames);
    for (int f = 0; f < ref.frames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const auto& row = ref.timeAndBox[static_cast<size_t>(f)];
        if (bTimes) {
            EXPECT_NEAR(t.trj_time[static_cast<size_t>(f)], row[0], 1e-4);
        }
        const TCell cell = t.GetCell(f);
        // A first box length of exactly 0 in the referee's row is taken to mean there is no cell.
        // Otherwise all three lengths and three angles must agree within 2e-3.
        if (row[1] == 0.0) {
            EXPECT_FALSE(cell.m_bExist);
        } else {
            RCellLengthAngle la;
            ASSERT_TRUE(cell.GetLengthAngles(la));
            const double got[6] = {la.a, la.b, la.c, la.alpha, la.beta, la.gamma};
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], row[1 + k], 2e-3) << "box value " << k;
        }
        // The frame's block starts at f × 3 × atoms. For example, frame 2 of a 10-atom trajectory
        // starts at float 60.
        const float* expected = ref.xyz.data() + static_cast<size_t>(f) * 3 * static_cast<size_t>(ref.atoms);
        int bad = 0;
        for (int i = 0; i < ref.atoms; ++i) {
            const RVector3f& p = t.trj_xyz[static_cast<size_t>(f)][static_cast<size_t>(i)];
            const float* e = expected + 3 * i;
            if (std::abs(p.x - e[0]) > tolerance || std::abs(p.y - e[1]) > tolerance ||
                std::abs(p.z - e[2]) > tolerance) {
                // Every mismatched atom is counted, but only the first three per frame are
                // printed, so a wholly wrong frame gives three lines plus the total.
                if (++bad <= 3) {
                    ADD_FAILURE() << "atom " << i + 1 << ": " << p.x << " " << p.y << " " << p.z << " against "
                                  << e[0] << " " << e[1] << " " << e[2];
                }
            }
        }
        EXPECT_EQ(bad, 0);
    }
}

// A fixture's trajectory, on its topology when it has one.
void OpenCase(const RCase& c, TMainModel& model, TAnimationModel& anim)
{
    // A failed ASSERT here returns only from OpenCase. The caller then goes on to compare whatever
    // anim holds.
    const std::string traj = FixturePath(std::string("traj/") + c.trajectory);
    if (*c.topology) {
        ASSERT_TRUE(OpenWithFrames(FixturePath(std::string("traj/") + c.topology), model, anim));
        ASSERT_TRUE(AttachTrajectory(traj, model, anim));
    } else {
        // With no topology, the file is read straight into anim.m_Traj and must raise no warning.
        const RTrajReadEnd end = ReadTrajectory(traj, anim.m_Traj);
        ASSERT_TRUE(end.Ok()) << end.error;
        EXPECT_TRUE(end.warning.empty()) << end.warning;
    }
}

TEST_F(TrajReferee, SameFramesAsMdAnalysis)
{
    ScopedUserHome home;
    for (const RCase& c : kCases) {
        SCOPED_TRACE(c.trajectory);
        const std::string traj = FixturePath(std::string("traj/") + c.trajectory);
        const std::string topology = *c.topology ? FixturePath(std::string("traj/") + c.topology) : "";
        const std::optional<RRefereeFrames> ref = MdAnalysisFrames(traj, topology);
        ASSERT_TRUE(ref) << "MDAnalysis failed on " << traj;
        TAnimationModel anim;
        TMainModel model;
        OpenCase(c, model, anim);
        if (*c.topology) {
            EXPECT_EQ(model.GetAtomCount(), ref->atoms);
        }
        ExpectSameFrames(anim.m_Traj, *ref, c.bTimes, c.tolerance);
    }
}

// What we write as XTC (1/1000 nm), MDAnalysis reads as the frames we hold,
// whatever format they came from.
TEST_F(TrajReferee, WrittenXtcReadsTheSameInMdAnalysis)
{
    ScopedUserHome home;
    // Every trajectory format is registered before the first SaveAllFrames in this loop.
    AddTrajectoryFormats(FileFormats());
    for (const RCase& c : kCases) {
        // Only cases with a topology are written, since only they open into a model through
        // OpenCase.
        if (!*c.topology) continue;
        SCOPED_TRACE(c.trajectory);
        TAnimationModel anim;
        TMainModel model;
        OpenCase(c, model, anim);
        const std::string written = home.File("written.xtc");
        std::string error;
        ASSERT_TRUE(SaveAllFrames(written, anim, model, error)) << error;
        // The written file is read back with no topology, so MDAnalysis sees only the XTC.
        const std::optional<RRefereeFrames> ref = MdAnalysisFrames(written, "");
        ASSERT_TRUE(ref) << "MDAnalysis failed on " << written;
        // The frame count must match exactly here, unlike the at-least check inside
        // ExpectSameFrames.
        EXPECT_EQ(ref->frames, anim.GetNframe());
        // One XTC step of 1/1000 nm is 0.01 Å, and 1e-5 more allows for float rounding.
        ExpectSameFrames(anim.m_Traj, *ref, c.bTimes, 1e-2 + 1e-5);
    }
}

} // namespace
