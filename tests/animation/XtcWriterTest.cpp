// Writing XTC files: what is written reads back through our reader.
#include "animation/AnimationExport.h"
#include "animation/AnimationOpen.h"
#include "animation/TrajReaders.h"
#include "animation/XtcWriter.h"
#include "fileio/FileIoFixtures.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// 1/1000 nm, plus the float rounding of the reader.
constexpr double kXtcTolerance = 1e-2 + 1e-5;

// The home member is built before SetUp runs, so every file written by a test lands in that scoped
// home.
class XtcWriter : public ::testing::Test {
protected:
    void SetUp() override { AddTrajectoryFormats(FileFormats()); }
    ScopedUserHome home;
};

// Errors and warnings are reported as failures, but the trajectory is returned anyway, so callers
// still compare whatever was read.
TTraj ReadBack(const std::string& file)
{
    TTraj traj;
    const RTrajReadEnd end = ReadXtc(file, traj);
    EXPECT_TRUE(end.Ok()) << end.error;
    EXPECT_TRUE(end.warning.empty()) << end.warning;
    return traj;
}

// Sizes must match before atoms are compared. Only the first three atoms out of tolerance are
// printed, while the final count covers all of them.
void ExpectSamePositions(const std::vector<RVector3f>& got, const std::vector<RVector3f>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    int bad = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const RVector3f& a = got[i];
        const RVector3f& b = expected[i];
        if (std::abs(a.x - b.x) > kXtcTolerance || std::abs(a.y - b.y) > kXtcTolerance ||
            std::abs(a.z - b.z) > kXtcTolerance) {
            if (++bad <= 3) ADD_FAILURE() << "atom " << i + 1 << ": " << a.x << " " << a.y << " " << a.z;
        }
    }
    EXPECT_EQ(bad, 0);
}

// Frames of up to nine atoms are stored as floats, larger ones packed.
TEST_F(XtcWriter, TrajectoriesReadBackFrameByFrame)
{
    const struct {
        const char* topology;
        const char* trajectory;
    } cases[] = {{"spc2-traj.gro", "spc2-traj.xtc"},
                 {"alanine_vsite_solvated.gro", "alanine_vsite_solvated.xtc"},
                 {"tip125_tric_C36.psf", "tip125_tric_C36.dcd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trajectory);
        TMainModel model;
        TAnimationModel anim;
        ASSERT_TRUE(OpenWithFrames(FixturePath(std::string("traj/") + c.topology), model, anim));
        ASSERT_TRUE(AttachTrajectory(FixturePath(std::string("traj/") + c.trajectory), model, anim));
        // Each case overwrites the same out.xtc.
        const std::string file = home.File("out.xtc");
        std::string error;
        ASSERT_TRUE(SaveAllFrames(file, anim, model, error)) << error;
        const TTraj back = ReadBack(file);
        const TTraj& source = anim.m_Traj;
        ASSERT_EQ(back.GetNframe(), source.GetNframe());
        for (int f = 0; f < source.GetNframe(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const size_t i = static_cast<size_t>(f);
            ExpectSamePositions(back.trj_xyz[i], source.trj_xyz[i]);
            // Cells must agree within 1e-4 and steps must agree exactly. Times are checked within
            // 1e-3, and only when the source trajectory has times.
            EXPECT_TRUE(back.GetCell(f).IsSimilar(source.GetCell(f), 1e-4));
            EXPECT_EQ(back.trj_step[i], source.trj_step[i]);
            if (source.bHasTime) {
                EXPECT_NEAR(back.trj_time[i], source.trj_time[i], 1e-3);
            }
        }
    }
}

// A sequence of full models numbers its frames as steps; a structure without
// frames is written as one frame at step 0, time 0.
TEST_F(XtcWriter, ModelSequencesAndLoneStructures)
{
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(FixturePath("xyz/orca_mep_trj.xyz"), model, anim));
    ASSERT_EQ(anim.GetNframe(), 10);
    const std::string all = home.File("all.xtc");
    std::string error;
    // The expected frames are built from the same models with TrajFromModels, so positions are
    // compared against that conversion.
    ASSERT_TRUE(SaveSequenceFile(all, anim, model, error)) << error;
    TTraj expected;
    ASSERT_TRUE(TrajFromModels(anim.m_Models, expected));
    const TTraj back = ReadBack(all);
    ASSERT_EQ(back.GetNframe(), 10);
    for (int f = 0; f < 10; ++f) {
        ExpectSamePositions(back.trj_xyz[static_cast<size_t>(f)], expected.trj_xyz[static_cast<size_t>(f)]);
        EXPECT_EQ(back.trj_step[static_cast<size_t>(f)], f);
    }

    const std::string alone = home.File("alone.xtc");
    // With an empty animation model, only model 3 is written. It comes back as a single frame that
    // matches frame 3 of the sequence.
    ASSERT_TRUE(SaveSequenceFile(alone, TAnimationModel{}, anim.m_Models[3], error)) << error;
    const TTraj one = ReadBack(alone);
    ASSERT_EQ(one.GetNframe(), 1);
    ExpectSamePositions(one.trj_xyz[0], expected.trj_xyz[3]);
    EXPECT_EQ(one.trj_step[0], 0);
    EXPECT_EQ(one.trj_time[0], 0.0);
    EXPECT_FALSE(one.GetCell(0).m_bExist);
}

TEST_F(XtcWriter, UnwritableFramesLeaveNoFile)
{
    TMainModel far;
    for (int i = 0; i < 12; ++i) far.m_Atoms.Add(RAtom::Create(6, i * 1.5, 0.0, 0.0));
    // If coordinates are in Å, as the tolerances here are, 3e7 Å is 3e9 thousandths of a nm, which
    // is above 2,147,483,647. Counting from 1, this oxygen is atom 13, which the expected message
    // names.
    far.m_Atoms.Add(RAtom::Create(8, 3e7, 0.0, 0.0)); // beyond what 32-bit integers at 1/1000 nm hold
    const struct {
        const char* name;
        TMainModel model;
        const char* message;
    } cases[] = {{"atom too far", far, "Atom 13 lies too far from the origin"},
                 {"no atoms", TMainModel{}, "A frame without atoms"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same file name, so the exists check also shows that the first case
        // left nothing behind.
        const std::string file = home.File("bad.xtc");
        std::string error;
        EXPECT_FALSE(SaveSequenceFile(file, TAnimationModel{}, c.model, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

} // namespace
