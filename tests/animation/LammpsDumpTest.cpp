// LAMMPS dump trajectories: scaled and Cartesian atoms, triclinic boxes,
// damaged ends, and a dump opened with its data file and log beside it.
#include "animation/AnimationOpen.h"
#include "animation/LammpsDump.h"
#include "fileio/FileIoFixtures.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(LammpsDump, ScaledAndCartesianDumpsOfOneRunAgree)
{
    TTraj scaled, cartesian;
    ASSERT_TRUE(ReadLammpsDump(FixturePath("lammps/water2_triclinic.dump"), scaled).Ok());
    ASSERT_TRUE(ReadLammpsDump(FixturePath("lammps/water2_custom.dump"), cartesian).Ok());
    ASSERT_EQ(scaled.GetNframe(), 3);
    ASSERT_EQ(cartesian.GetNframe(), 3);
    EXPECT_EQ(scaled.trj_step, (std::vector<int64_t>{0, 10, 20}));
    EXPECT_EQ(scaled.nStepEachFrame, 10);
    for (int f = 0; f < 3; ++f) {
        const TCell cell = scaled.GetCell(f);
        EXPECT_TRUE(cell.m_vector[0].IsSimilarTo({12, 0, 0}, 1e-9));
        EXPECT_TRUE(cell.m_vector[1].IsSimilarTo({2, 11, 0}, 1e-9));
        EXPECT_TRUE(cell.m_vector[2].IsSimilarTo({1, -1.5, 10}, 1e-9));
        EXPECT_TRUE(cell.m_origin.IsSimilarTo({0, 0, 0}, 1e-9));
        for (int i = 0; i < 6; ++i) {
            const RVector3f& a = scaled.trj_xyz[f][i];
            const RVector3f& b = cartesian.trj_xyz[f][i];
            // Scaled coordinates carry six digits.
            EXPECT_NEAR(a.x, b.x, 1e-4);
            EXPECT_NEAR(a.y, b.y, 1e-4);
            EXPECT_NEAR(a.z, b.z, 1e-4);
        }
    }
    // In the first frame the atoms are where the data file put them.
    EXPECT_NEAR(cartesian.trj_xyz[0][2].x, 12.2, 1e-6);
}

std::string Frame(int step, const std::string& atoms)
{
    return "ITEM: TIMESTEP\n" + std::to_string(step) + "\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX BOUNDS pp pp pp\n"
           "-1 9\n0 10\n0 10\nITEM: ATOMS type x y id\n" + atoms;
}

TEST(LammpsDump, OddFilesAndDamagedEnds)
{
    TempDir dir;
    const std::string file = dir.File("t.dump");
    // Atoms sorted by id whatever their order and column order; here x y z
    // are missing, so nothing can be read.
    WriteText(file, Frame(0, "1 1 2 2\n1 5 6 1\n"));
    TTraj traj;
    RTrajReadEnd end = ReadLammpsDump(file, traj);
    EXPECT_NE(end.error.find("no x y z columns"), std::string::npos) << end.error;

    const std::string good = "ITEM: TIMESTEP\n5\nITEM: NUMBER OF ATOMS\n2\nITEM: BOX BOUNDS pp pp pp\n-1 9\n0 10\n0 10\n"
                             "ITEM: ATOMS id x y z\n2 4 5 6\n1 1 2 3\n";
    const struct {
        const char* name;
        std::string text;
        int frames;
        const char* message; // in the error when frames is 0, else in the warning
    } cases[] = {
        {"sorted by id", good, 1, ""},
        {"cut inside the last frame", good + good.substr(0, good.size() - 8), 1, "ends before the last atom"},
        {"atom count changes", good + "ITEM: TIMESTEP\n6\nITEM: NUMBER OF ATOMS\n3\n", 1, "holds 3 atoms, the first 2"},
        {"not a number", "ITEM: TIMESTEP\nfive\n", 0, "\"five\" is not an integer"},
        {"not a dump", "hello\n", 0, "\"ITEM: TIMESTEP\" expected"},
        {"empty", "", 0, "holds no frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(file, c.text);
        TTraj read;
        end = ReadLammpsDump(file, read);
        EXPECT_EQ(read.GetNframe(), c.frames);
        const std::string& said = c.frames == 0 ? end.error : end.warning;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        if (c.frames == 0) continue;
        EXPECT_NEAR(read.trj_xyz[0][0].x, 1, 1e-6);
        EXPECT_NEAR(read.trj_xyz[0][1].z, 6, 1e-6);
        EXPECT_TRUE(read.GetCell(0).m_origin.IsSimilarTo({-1, 0, 0}, 1e-9));
    }
}

TEST(LammpsDump, OpensWithItsDataFileAndTakesEnergiesFromItsLog)
{
    ScopedUserHome home;
    TempDir dir;
    namespace fs = std::filesystem;
    fs::copy_file(FixturePath("lammps/water2_triclinic_full.data"), dir.File("run.data"));
    fs::copy_file(FixturePath("lammps/water2_triclinic.dump"), dir.File("run.dump"));
    fs::copy_file(FixturePath("lammps/water2_nve.log"), dir.File("run.log"));
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(dir.File("run.dump"), model, anim));
    EXPECT_EQ(anim.m_sProg, "LAMMPS");
    ASSERT_EQ(anim.GetNframe(), 3);
    EXPECT_EQ(model.GetAtomCount(), 6);
    EXPECT_EQ(model.GetBondCount(), 4);
    EXPECT_EQ(anim.GetValue(1), "Step 10  Energy= 21.744672  Temp= 356.865");
    EXPECT_DOUBLE_EQ(anim.GetPlotValue(2), 34.261293);

    // Without the log the frames are numbered; without the data file it cannot open.
    fs::remove(dir.File("run.log"));
    ASSERT_TRUE(OpenWithFrames(dir.File("run.dump"), model, anim));
    EXPECT_EQ(anim.GetValue(0), "1");
    fs::remove(dir.File("run.data"));
    ScopedRecording recording;
    EXPECT_FALSE(OpenWithFrames(dir.File("run.dump"), model, anim));
    ASSERT_FALSE(recording.messages.empty());
    EXPECT_NE(recording.messages.back().text.find("LAMMPS data file"), std::string::npos);
}

} // namespace
