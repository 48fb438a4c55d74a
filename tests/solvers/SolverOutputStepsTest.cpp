/*
 * Checks that opening a solver output through OpenWithFrames reads the file once and still yields
 * the final structure plus one animation frame per step, and that a single-point output opens with
 * no frames. Each test installs its own formats through ScopedUserHome and ScopedFileFormats, then
 * registers the solver formats with AddSolverFormats. ReadCounter is wrapped around the registry
 * only after that registration, so both plain readers and step readers count toward the total.
 */
#include "animation/AnimationOpen.h"
#include "fileio/FileFormats.h"
#include "fileio/FileIoFixtures.h"
#include "model/MainModel.h"
#include "solvers/SolverFormats.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// Every registered reader of the solver outputs, wrapped to count how often
// a file is read.
struct ReadCounter {
    int reads = 0;

    // Only readers already in the registry are wrapped, so this must run after AddSolverFormats.
    // Each wrapper holds a pointer to this counter, so the counter must outlive any read made
    // through the wrapped formats.
    void Wrap(RFileFormats& formats)
    {
        for (auto& [type, reader] : formats.readers)
            reader = [this, inner = reader](const std::string& file, TMainModel& model, std::string& error) {
                ++reads;
                return inner(file, model, error);
            };
        for (auto& [type, reader] : formats.stepReaders)
            reader = [this, inner = reader](const std::string& file, TMainModel& model, TGroup<TMainModel>& steps,
                                            std::string& error) {
                ++reads;
                return inner(file, model, steps, error);
            };
    }
};

} // namespace

TEST(SolverOutputSteps, OneReadingGivesTheFinalStructureAndItsSteps)
{
    ScopedUserHome home;
    ScopedFileFormats formats;
    AddSolverFormats(FileFormats());
    ReadCounter counter;
    counter.Wrap(FileFormats());
    for (const char* file : {"qe/pw_vc-relax1.out", "gaussian/g09_irc_forward.out", "gamess/us2018_dvb_gopt_a.out",
                             "nwchem/nw70_dvb_gopt_ks.out"}) {
        SCOPED_TRACE(file);
        // Reset for each file so the count covers a single open.
        counter.reads = 0;
        TMainModel model;
        TAnimationModel anim;
        ASSERT_TRUE(OpenWithFrames(FixturePath(file), model, anim));
        // Exactly one read shows that the frames came from the same pass that produced the final
        // model, not from a second parse.
        EXPECT_EQ(counter.reads, 1);
        ASSERT_NE(model.m_pCalcResult, nullptr);
        EXPECT_GE(anim.GetNframe(), 2);
        EXPECT_EQ(anim.GetNframe(), model.m_pCalcResult->frames);
        // Frames are zero-based, so the current frame being the count minus one means the
        // animation opens on the last step.
        EXPECT_EQ(anim.m_iFrame, anim.GetNframe() - 1);
        TMainModel last;
        // Loading the last frame into a fresh model must give the same atom count as the model
        // that was opened.
        ASSERT_TRUE(anim.LoadC(anim.GetNframe() - 1, last));
        EXPECT_EQ(last.GetAtomCount(), model.GetAtomCount());
    }
}

TEST(SolverOutputSteps, ASinglePointOpensWithoutFrames)
{
    ScopedUserHome home;
    ScopedFileFormats formats;
    AddSolverFormats(FileFormats());
    for (const char* file : {"qe/pw_scf.out", "gaussian/g16_dvb_un_sp.log", "nwchem/nw70_water_mp2.out"}) {
        SCOPED_TRACE(file);
        TMainModel model;
        TAnimationModel anim;
        ASSERT_TRUE(OpenWithFrames(FixturePath(file), model, anim));
        EXPECT_GT(model.GetAtomCount(), 0);
        // A single point has no steps, so no frames are made, yet the structure itself still
        // loads.
        EXPECT_EQ(anim.GetNframe(), 0);
    }
}
