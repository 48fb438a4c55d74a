#include "animation/AnimationModel.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// n frames of two carbon atoms; atom a of frame f sits at x = 10 f + a.
TMainModel Frame(int f, int atoms = 2)
{
    TMainModel m;
    for (int a = 0; a < atoms; ++a) m.m_Atoms.Add(RAtom::Create("C", 10.0 * f + a, 0, 0));
    m.m_sample = "frame " + std::to_string(f);
    return m;
}

std::vector<std::string> Values(int n)
{
    std::vector<std::string> v;
    for (int f = 0; f < n; ++f) v.push_back("v" + std::to_string(f));
    return v;
}

TAnimationModel Models(int n)
{
    TGroup<TMainModel> models;
    for (int f = 0; f < n; ++f) models.Add(Frame(f));
    TAnimationModel anim;
    anim.SetModels("XYZ", std::move(models), Values(n));
    return anim;
}

TAnimationModel Trajectory(int n, int atoms = 2)
{
    TTraj traj;
    for (int f = 0; f < n; ++f) {
        std::vector<RVector3f> xyz;
        for (int a = 0; a < atoms; ++a) xyz.push_back({10.f * f + a, 0.f, 0.f});
        TCell cell;
        cell.SetLengthAngles(20 + f, 20, 20, 90, 90, 90);
        traj.AddFrame(std::move(xyz), cell, 0.5 * f, 100 * f);
    }
    traj.bHasTime = true;
    TAnimationModel anim;
    anim.SetTrajectory("Gromacs", Frame(0, atoms), std::move(traj), Values(n));
    return anim;
}

// The frame each position of the sequence came from, by atom 1's x.
std::vector<int> FrameOrder(const TAnimationModel& anim)
{
    std::vector<int> order;
    for (int i = 0; i < anim.GetNframe(); ++i) {
        TMainModel shown = Frame(0);
        EXPECT_TRUE(anim.LoadC(i, shown));
        order.push_back(static_cast<int>(shown.m_Atoms[0].GetPosition().x / 10.0));
    }
    return order;
}

std::string LastMessage(const RecordingInteraction& r) { return r.messages.empty() ? "" : r.messages.back().text; }

struct RKind {
    const char* name;
    TAnimationModel (*make)(int n, int atoms);
};
const RKind kKinds[] = {{"model per frame", [](int n, int) { return Models(n); }},
                        {"trajectory", [](int n, int atoms) { return Trajectory(n, atoms); }}};

TEST(AnimationModel, SkipFramesKeepsMultiplesOfTheStep)
{
    const struct {
        int frames, skip;
        std::vector<int> kept; // empty: refused
    } cases[] = {{5, 2, {0, 2, 4}}, {6, 3, {0, 3}}, {5, 4, {0, 4}}, {5, 5, {}}, {5, 1, {}}, {5, 0, {}}};
    for (const RKind& kind : kKinds)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " skip " + std::to_string(c.skip));
            ScopedRecording recording;
            TAnimationModel anim = kind.make(c.frames, 2);
            const bool ok = anim.SkipFrames(c.skip);
            EXPECT_EQ(ok, !c.kept.empty());
            if (!ok) {
                EXPECT_EQ(LastMessage(recording), "Invalid value");
                EXPECT_EQ(anim.GetNframe(), c.frames);
                continue;
            }
            EXPECT_EQ(FrameOrder(anim), c.kept);
            for (size_t k = 0; k < c.kept.size(); ++k)
                EXPECT_EQ(anim.GetValue(static_cast<int>(k)), "v" + std::to_string(c.kept[k]));
        }
}

TEST(AnimationModel, InvertReversesFramesValuesAndCells)
{
    for (const RKind& kind : kKinds)
        for (const int n : {1, 4, 5}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n));
            TAnimationModel anim = kind.make(n, 2);
            anim.Invert();
            std::vector<int> expected;
            for (int f = n - 1; f >= 0; --f) expected.push_back(f);
            EXPECT_EQ(FrameOrder(anim), expected); // an odd count leaves the middle frame in place
            EXPECT_EQ(anim.GetValue(0), "v" + std::to_string(n - 1));
            if (anim.IsTrajectory()) {
                EXPECT_DOUBLE_EQ(anim.m_Traj.GetCell(0).m_vector[0].Norm(), 20.0 + n - 1);
                EXPECT_DOUBLE_EQ(anim.GetTimePs(0), 0.5 * (n - 1));
            }
        }
}

TEST(AnimationModel, MergeNeedsTwoTrajectoriesOfTheSameAtoms)
{
    const struct {
        const char* what;
        TAnimationModel first, second;
        const char* refusal; // empty: merged
    } cases[] = {
        {"two trajectories", Trajectory(3), Trajectory(2), ""},
        {"models with a trajectory", Models(3), Trajectory(2),
         "This feature is not currently supported for current format."},
        {"trajectory with models", Trajectory(3), Models(2),
         "This feature is not currently supported for current format."},
        {"different atoms", Trajectory(3, 2), Trajectory(2, 3),
         "Trajectories with different numbers of atoms cannot be concatenated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRecording recording;
        TAnimationModel anim = c.first;
        const bool ok = anim.Merge(c.second);
        EXPECT_EQ(ok, *c.refusal == 0);
        if (!ok) {
            EXPECT_EQ(LastMessage(recording), c.refusal);
            EXPECT_EQ(anim.GetNframe(), c.first.GetNframe());
            EXPECT_EQ(anim.m_sProg, c.first.m_sProg);
            continue;
        }
        EXPECT_EQ(FrameOrder(anim), (std::vector<int>{0, 1, 2, 0, 1}));
        EXPECT_EQ(anim.GetValue(3), "v0");
        EXPECT_EQ(anim.m_sProg, "General");
    }
}

TEST(AnimationModel, EditOfTheShownFrameIsKeptOrDropped)
{
    const struct {
        const char* what;
        bool addAtom;
        bool kept;
    } cases[] = {{"moved atom", false, true}, {"added atom", true, false}};
    for (const RKind& kind : kKinds)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
            ScopedRecording recording;
            TAnimationModel anim = kind.make(3, 2);
            TMainModel shown = Frame(0);
            bool zoom = false;
            ASSERT_TRUE(anim.UpdateFrameAndLoad(-1, 1, shown, zoom, true));
            shown.SetAtomPosition(0, {99, 0, 0});
            if (c.addAtom) shown.m_Atoms.Add(RAtom::Create("O"));
            shown.SetAsModified();
            ASSERT_TRUE(anim.UpdateFrameAndLoad(1, 2, shown, zoom, false));
            EXPECT_DOUBLE_EQ(shown.m_Atoms[0].GetPosition().x, 20.0);
            ASSERT_TRUE(anim.UpdateFrameAndLoad(2, 1, shown, zoom, false));
            // A model per frame takes any edit whole; a trajectory only positions of the same atoms.
            const bool kept = c.kept || !anim.IsTrajectory();
            EXPECT_DOUBLE_EQ(shown.m_Atoms[0].GetPosition().x, kept ? 99.0 : 10.0);
            EXPECT_EQ(shown.IsModified(), kept);
            if (!kept) {
                EXPECT_EQ(recording.messages.front().text,
                          "Changes will be discarded because number of atoms has been updated.");
            }
        }
}

TEST(AnimationModel, SelectionSurvivesAFrameChange)
{
    TAnimationModel anim = Models(3);
    TMainModel shown = Frame(0);
    shown.SetSelectedAtom(1);
    shown.m_iMultiSelect.Add(0);
    bool zoom = false;
    ASSERT_TRUE(anim.UpdateFrameAndLoad(0, 2, shown, zoom, false));
    EXPECT_EQ(shown.GetSelectedAtom(0), 1);
    EXPECT_TRUE(shown.IsMultiSelect(0));
    EXPECT_FALSE(zoom);
}

TEST(AnimationModel, InterpolationPlacesListedAtomsBetweenFrames)
{
    for (const RKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        TAnimationModel anim = kind.make(4, 2);
        TMainModel shown = Frame(0);
        ASSERT_TRUE(anim.InterpolateSnapshot({0}, shown, 1.5));
        EXPECT_DOUBLE_EQ(shown.m_Atoms[0].GetPosition().x, 15.0); // mid-point of 10 and 20
        EXPECT_DOUBLE_EQ(shown.m_Atoms[1].GetPosition().x, 21.0); // unlisted: frame 2 as it is
        const struct {
            double t;
            std::vector<int> atoms;
            const char* error;
        } refused[] = {{3.0, {0}, "ERROR: Failed to determine nearest frame."},
                       {-0.5, {0}, "ERROR: Failed to determine nearest frame."},
                       {0.5, {2}, "ERROR: Invalid number was found in pull json file."}};
        for (const auto& r : refused) {
            ScopedRecording recording;
            TMainModel before = shown;
            EXPECT_FALSE(anim.InterpolateSnapshot(r.atoms, shown, r.t));
            EXPECT_EQ(LastMessage(recording), r.error);
            EXPECT_DOUBLE_EQ(shown.m_Atoms[0].GetPosition().x, before.m_Atoms[0].GetPosition().x);
        }
    }
}

TEST(AnimationModel, TrajectoryBecomesModelsPerFrame)
{
    TAnimationModel anim = Trajectory(3);
    anim.m_sFilePath = "x.xtc";
    TMainModel topology = Frame(0);
    topology.m_Atoms[1].m_name = "kept";
    anim.ForceSetModelsMulti(topology);
    EXPECT_EQ(anim.m_sProg, "ZVM");
    EXPECT_TRUE(anim.m_sFilePath.empty());
    ASSERT_EQ(anim.m_Models.GetCount(), 3);
    EXPECT_DOUBLE_EQ(anim.m_Models[2].m_Atoms[1].GetPosition().x, 21.0);
    EXPECT_EQ(anim.m_Models[2].m_Atoms[1].m_name, "kept");
    EXPECT_DOUBLE_EQ(anim.m_Models[2].m_Cell.m_vector[0].Norm(), 22.0); // each frame its own cell
}

// Frame positions are rounded to 1e-5 Å the way nearbyint rounds, signed
// zeros, huge values and non-numbers included; placed dummy atoms keep their
// positions while virtual sites follow the frame.
TEST(AnimationModel, TrajectoryLoadRoundsLikeNearbyintAndKeepsPlacedDummies)
{
    const std::vector<float> values{22.9f,  -22.9f, 0.f,    -0.f,     -1e-7f, 4e-6f,     -4e-6f,
                                    1.5e-5f, 1e12f, -3e10f, 2.3e10f, INFINITY, -INFINITY, NAN};
    TMainModel model;
    for (size_t i = 0; i < values.size(); ++i) model.m_Atoms.Add(RAtom::Create("C"));
    model.m_Atoms.Add(RAtom::Create("X", 1, 2, 3));
    model.m_Atoms.Add(RAtom::Create("Lp", 1, 2, 3));
    std::vector<RVector3f> xyz;
    for (const float v : values) xyz.push_back({v, -v, 0.25f});
    xyz.push_back({7.f, 7.f, 7.f});
    xyz.push_back({8.f, 8.f, 8.f});
    TTraj traj;
    traj.AddFrame(std::move(xyz), TCell());
    ASSERT_TRUE(traj.LoadTrajectoryXYZ(0, model));
    auto expected = [](float f) { return std::nearbyint(static_cast<double>(f) * 1e5) * 1e-5; };
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const RVector3& p = model.m_Atoms[static_cast<int>(i)].GetPosition();
        EXPECT_TRUE(same(p.x, expected(values[i]))) << values[i] << " gave " << p.x;
        EXPECT_TRUE(same(p.y, expected(-values[i]))) << -values[i] << " gave " << p.y;
    }
    const int dummy = static_cast<int>(values.size());
    EXPECT_DOUBLE_EQ(model.m_Atoms[dummy].GetPosition().x, 1.0);
    EXPECT_DOUBLE_EQ(model.m_Atoms[dummy + 1].GetPosition().x, 8.0);
}

TEST(AnimationModel, TrajectoryMessagesForBadIndexes)
{
    ScopedRecording recording;
    TTraj empty;
    TMainModel m = Frame(0);
    EXPECT_EQ(empty.GetNatom(), 0);
    EXPECT_EQ(LastMessage(recording), "ERROR: TTraj not initialized.");
    EXPECT_FALSE(empty.LoadTrajectoryXYZ(0, m));
    EXPECT_EQ(LastMessage(recording), "ERROR: No frame was found.");
    TTraj traj = Trajectory(2).m_Traj;
    EXPECT_FALSE(traj.LoadTrajectoryXYZ(2, m));
    EXPECT_EQ(LastMessage(recording), "Internal error: invalid length (LoadTrajectoryXYZ, size=2,frame=2)");
    EXPECT_FALSE(traj.StoreTrajectoryXYZ(-1, m));
    EXPECT_EQ(LastMessage(recording), "Internal error: invalid length (StoreTrajectoryXYZ, size=2,frame=-1)");
    TMainModel three = Frame(0, 3);
    EXPECT_FALSE(traj.LoadTrajectoryXYZ(0, three));
    EXPECT_EQ(LastMessage(recording), "Internal error: invalid length (LoadTrajectoryXYZ, AtomCount)");
    EXPECT_FALSE(traj.SkipFrames(2));
    EXPECT_EQ(LastMessage(recording), "Invalid value (nSkip)");
}

TEST(AnimationModel, SdFrameNamesCutTheTag)
{
    TAnimationModel anim = Models(2);
    anim.m_slValues = {"1 aspirin", "2 caffeine  <idnumber>;1234"};
    EXPECT_EQ(anim.GetFrameFileName(0), "1 aspirin");
    EXPECT_EQ(anim.GetFrameFileName(1), "2 caffeine-2");
    EXPECT_EQ(anim.GetFrameFileName(5), "");
}

TEST(AnimationModel, PlotValueFindsTheEnergy)
{
    TAnimationModel anim = Models(4);
    anim.m_slValues = {"energy: -26.4382 gnorm: 0.0006", "Coordinates E -344.38", "-12.5", "frame"};
    EXPECT_DOUBLE_EQ(anim.GetPlotValue(0), -26.4382);
    EXPECT_DOUBLE_EQ(anim.GetPlotValue(1), -344.38);
    EXPECT_DOUBLE_EQ(anim.GetPlotValue(2), -12.5);
    EXPECT_DOUBLE_EQ(anim.GetPlotValue(3), 3.0);
}

} // namespace
