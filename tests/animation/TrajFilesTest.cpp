// Opening multi-frame files as sequences, writing them back, and damaged trajectories.
#include "animation/AnimationExport.h"
#include "animation/AnimationOpen.h"
#include "animation/TrajReaders.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/Gro.h"
#include "model/AtomicFile.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string Traj(const std::string& name) { return FixturePath("traj/" + name); }

void ExpectNear(const RVector3& got, const RVector3& expected, double tolerance, const std::string& what)
{
    EXPECT_TRUE(got.IsSimilarTo(expected, tolerance)) << what << ": " << got.GetStr();
}

// Values of the fixtures' reference table (Å, ps).
TEST(TrajFiles, MultiFrameFilesOpenAsSequences)
{
    const struct {
        const char* file;
        const char* kind;
        int atoms, frames;
        RVector3 firstAtomLastFrame;
        double cellA; // frame 0; 0 without a cell
    } cases[] = {
        {"traj/1grm_elNemo_mode7.pdb", "General", 264, 11, {-1.453, 0.281, 2.935}, 0},
        {"traj/spc2-traj.gro", "Gromacs", 6, 2, {5.690, 92.750, 11.650}, 30.1},
        {"traj/mp-1184225.extxyz", "XYZ", 4, 6, {0.0, 1.808, 1.808}, 3.61568789},
        {"gro/two_water_multiframe.gro", "Gromacs", 6, 2, {}, -1},
        {"xyz/orca_mep_trj.xyz", "XYZ", 14, 10, {}, -1},
    };
    ScopedUserHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TMainModel model;
        TAnimationModel anim;
        ASSERT_TRUE(OpenWithFrames(FixturePath(c.file), model, anim));
        EXPECT_EQ(anim.m_sProg, c.kind);
        EXPECT_EQ(model.GetAtomCount(), c.atoms);
        ASSERT_EQ(anim.GetNframe(), c.frames);
        if (c.cellA < 0) continue;
        EXPECT_EQ(model.m_Cell.m_bExist, c.cellA > 0);
        if (c.cellA > 0) {
            EXPECT_NEAR(model.m_Cell.m_vector[0].Norm(), c.cellA, 1e-3);
        }
        TMainModel last = model;
        ASSERT_TRUE(anim.LoadC(c.frames - 1, last));
        ExpectNear(last.m_Atoms[0].GetPosition(), c.firstAtomLastFrame, 1e-3, "atom 1, last frame");
    }
}

TEST(TrajFiles, SingleFrameGroIsAStructureWithBoxAndResidueBonds)
{
    ScopedUserHome home;
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(Traj("alanine_vsite_solvated.gro"), model, anim));
    EXPECT_EQ(anim.GetNframe(), 0);
    ASSERT_EQ(model.GetAtomCount(), 923);
    ExpectNear(model.m_Atoms[0].GetPosition(), {22.900, 12.840, 6.510}, 1e-6, "atom 1");
    EXPECT_EQ(model.m_Atoms[2].m_name, "N");
    EXPECT_EQ(model.m_Atoms[2].m_residue, "ALA");
    EXPECT_EQ(model.m_Atoms[2].m_residueSeq, 16);
    RCellLengthAngle la;
    ASSERT_TRUE(model.m_Cell.GetLengthAngles(la));
    EXPECT_NEAR(la.a, 23.558, 1e-3);
    EXPECT_NEAR(la.alpha, 60.0, 1e-2);
    EXPECT_NEAR(la.gamma, 90.0, 1e-2);
    EXPECT_GT(model.GetBondCount(), 500); // waters and the peptide, residue by residue
}

TEST(TrajFiles, GroWriteReadsBack)
{
    ScopedUserHome home;
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(FixturePath("gro/residwrap.gro"), model, anim));
    const std::string file = home.File("out.gro");
    std::string error;
    ASSERT_TRUE(TGro::SaveGro(file, model, error)) << error;
    TMainModel back;
    ASSERT_TRUE(TGro::ReadGro(file, back, error)) << error;
    ASSERT_EQ(back.GetAtomCount(), model.GetAtomCount());
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        ExpectNear(back.m_Atoms[i].GetPosition(), model.m_Atoms[i].GetPosition(), 1e-9, "atom " + std::to_string(i));
        EXPECT_EQ(back.m_Atoms[i].m_name, model.m_Atoms[i].m_name);
        EXPECT_EQ(back.m_Atoms[i].m_residue, model.m_Atoms[i].m_residue);
    }
    EXPECT_TRUE(back.m_Cell.IsSimilar(model.m_Cell, 1e-4));
}

// Every frame of every export format reads back with its positions and count.
TEST(TrajFiles, ExportedFramesReadBack)
{
    ScopedUserHome home;
    const struct {
        const char* source;
        double tolerance; // what the format keeps
    } sources[] = {{"traj/spc2-traj.gro", 1e-3}, {"xyz/orca_mep_trj.xyz", 1e-5}};
    for (const auto& s : sources)
        for (const char* ext : {"xyz", "sdf", "zvm", "gro"}) {
            SCOPED_TRACE(std::string(s.source) + " as " + ext);
            TMainModel model;
            TAnimationModel anim;
            ASSERT_TRUE(OpenWithFrames(FixturePath(s.source), model, anim));
            const std::string file = home.File(std::string("all.") + ext);
            std::string error;
            ASSERT_TRUE(SaveAllFrames(file, anim, model, error)) << error;
            TMainModel back;
            TAnimationModel read;
            ASSERT_TRUE(OpenWithFrames(file, back, read));
            ASSERT_EQ(read.GetNframe(), anim.GetNframe());
            // GRO keeps three decimals of nm, SD files four of Å.
            const double tolerance = std::string(ext) == "gro" ? 6e-3 : std::string(ext) == "sdf" ? 1e-4 : s.tolerance;
            for (int f = 0; f < anim.GetNframe(); ++f) {
                TMainModel a = model, b = back;
                ASSERT_TRUE(anim.LoadC(f, a));
                ASSERT_TRUE(read.LoadC(f, b));
                ASSERT_EQ(a.GetAtomCount(), b.GetAtomCount());
                for (int i = 0; i < a.GetAtomCount(); ++i)
                    ExpectNear(b.m_Atoms[i].GetPosition(), a.m_Atoms[i].GetPosition(), tolerance,
                               "frame " + std::to_string(f) + " atom " + std::to_string(i));
                if (std::string(ext) != "sdf") {
                    EXPECT_TRUE(b.m_Cell.IsSimilar(a.m_Cell, 1e-3));
                }
            }
            if (std::string(ext) == "gro" && anim.IsTrajectory()) {
                EXPECT_DOUBLE_EQ(read.GetTimePs(1), 1.0);
            }
            ASSERT_TRUE(SaveFramesSeparately(file, anim, model, error)) << error;
            for (int f = 0; f < anim.GetNframe(); ++f)
                EXPECT_TRUE(std::filesystem::exists(SeparateFrameName(file, f)));
        }
}

std::string Bytes(const std::string& file)
{
    std::string content;
    EXPECT_TRUE(ReadWholeFile(file, content));
    return content;
}

// A trajectory cut anywhere keeps its complete frames and says so; one cut
// before its first frame is ends is refused.
TEST(TrajFiles, CutTrajectoriesKeepTheirCompleteFrames)
{
    const struct {
        const char* file;
        int frames;
    } files[] = {{"alanine_vsite_solvated.xtc", 21},
                 {"spc2-traj.trr", 2},
                 {"tip125_tric_C36.dcd", 10},
                 {"spc2-traj.gro", 2},
                 {"1grm_elNemo_mode7.pdb", 11}};
    ScopedUserHome home;
    for (const auto& f : files) {
        const std::string content = Bytes(Traj(f.file));
        TTraj whole;
        ASSERT_TRUE(ReadTrajectory(Traj(f.file), whole).Ok());
        for (const double at : {0.02, 0.37, 0.77}) { // never on a frame boundary here
            SCOPED_TRACE(std::string(f.file) + " cut at " + std::to_string(at));
            const size_t keep = static_cast<size_t>(static_cast<double>(content.size()) * at);
            const std::string cut = home.Write(std::string("cut_") + f.file, content.substr(0, keep));
            TTraj traj;
            const RTrajReadEnd end = ReadTrajectory(cut, traj);
            if (!end.error.empty()) {
                EXPECT_EQ(traj.GetNframe(), 0);
                EXPECT_NE(end.error.find(cut), std::string::npos) << end.error;
                continue;
            }
            ASSERT_GT(traj.GetNframe(), 0);
            ASSERT_LE(traj.GetNframe(), f.frames);
            // The PDB reader keeps the model still open at the cut when its atoms are complete.
            if (std::string(f.file).ends_with(".pdb")) continue;
            EXPECT_LT(traj.GetNframe(), f.frames);
            EXPECT_NE(end.warning.find("dropped"), std::string::npos) << end.warning;
            const int last = traj.GetNframe() - 1;
            EXPECT_EQ(traj.trj_xyz[static_cast<size_t>(last)].back().x,
                      whole.trj_xyz[static_cast<size_t>(last)].back().x);
        }
    }
}

TEST(TrajFiles, DcdCutSaysHowManyFramesWereLost)
{
    ScopedUserHome home;
    const std::string content = Bytes(Traj("tip125_tric_C36.dcd"));
    const std::string cut = home.Write("cut.dcd", content.substr(0, content.size() / 2));
    TTraj traj;
    const RTrajReadEnd end = ReadDcd(cut, traj);
    ASSERT_TRUE(end.Ok()) << end.error;
    const int kept = traj.GetNframe();
    EXPECT_NE(end.warning.find("The " + std::to_string(kept) + " frames before it were kept; " +
                               std::to_string(10 - kept) + " frames dropped."),
              std::string::npos)
        << end.warning;
}

TEST(TrajFiles, DamagedOrForeignFilesAreRefusedWithoutChange)
{
    ScopedUserHome home;
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"text.xtc", "this is not a trajectory\n"},
        {"empty.trr", ""},
        {"zero.dcd", std::string(200, '\0')},
        {"short.gro", "title\n5\n    1SOL     OW    1   0.126   1.624   1.679\n"},
        {"words.gro", "title\nmany\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = home.Write(c.name, c.content);
        TTraj traj = TTraj();
        traj.AddFrame({{1, 2, 3}}, TCell());
        const RTrajReadEnd end = ReadTrajectory(file, traj);
        EXPECT_FALSE(end.error.empty());
        EXPECT_NE(end.error.find(file), std::string::npos) << end.error;
        EXPECT_EQ(traj.GetNframe(), 1);
    }
}

TEST(TrajFiles, PdbModelsOfDifferentSizesOpenTheFirstAndSaySo)
{
    ScopedUserHome home;
    ScopedRecording recording;
    const std::string file = home.Write("models.pdb",
                                        "MODEL        1\n"
                                        "HETATM    1  O   HOH A   1       0.000   0.000   0.000  1.00  0.00           O\n"
                                        "HETATM    2  H1  HOH A   1       0.957   0.000   0.000  1.00  0.00           H\n"
                                        "ENDMDL\n"
                                        "MODEL        2\n"
                                        "HETATM    1  O   HOH A   1       0.000   0.000   0.100  1.00  0.00           O\n"
                                        "ENDMDL\n"
                                        "END\n");
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(file, model, anim));
    EXPECT_EQ(model.GetAtomCount(), 2);
    EXPECT_EQ(anim.GetNframe(), 0);
    ASSERT_FALSE(recording.messages.empty());
    const std::string& note = recording.messages.back().text;
    EXPECT_NE(note.find("Only the first model of " + file + " is shown."), std::string::npos) << note;
    EXPECT_NE(note.find("different numbers of atoms"), std::string::npos) << note;
}

TEST(TrajFiles, TrajectoryNeedsTheSameAtoms)
{
    ScopedUserHome home;
    ScopedRecording recording;
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(Traj("alanine_vsite_solvated.gro"), model, anim));
    const TMainModel before = model;
    EXPECT_FALSE(AttachTrajectory(Traj("spc2-traj.xtc"), model, anim));
    EXPECT_EQ(recording.messages.back().text,
              "ERROR: " + Traj("spc2-traj.xtc") + " holds 6 atoms per frame, the structure 923.");
    EXPECT_EQ(anim.GetNframe(), 0);
    EXPECT_EQ(model.GetAtomCount(), before.GetAtomCount());
}

TEST(TrajFiles, FramesAreChosenFromEitherEnd)
{
    ScopedUserHome home;
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(Traj("alanine_vsite_solvated.gro"), model, anim));
    ASSERT_TRUE(AttachTrajectory(Traj("alanine_vsite_solvated.xtc"), model, anim));
    ASSERT_TRUE(SelectFrame(-1, model, anim));
    ExpectNear(model.m_Atoms[0].GetPosition(), {20.330, 11.180, 6.550}, 1e-4, "last frame");
    EXPECT_DOUBLE_EQ(anim.GetTimePs(anim.m_iFrame), 40.0);
    ASSERT_TRUE(SelectFrame(1, model, anim));
    ExpectNear(model.m_Atoms[0].GetPosition(), {22.900, 12.840, 6.510}, 1e-4, "first frame");
    ScopedRecording recording;
    EXPECT_FALSE(SelectFrame(22, model, anim));
    EXPECT_FALSE(SelectFrame(0, model, anim));
    EXPECT_EQ(recording.messages.back().text, "ERROR: Frame 0 does not exist: there are 21 frames.");
}

} // namespace
