#include "fileio/Xyz.h"
#include "model/MainModel.h"
#include "model/PhysConst.h"
#include "model/ZMatrix.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr double kDeg = PhysConst::kRadToDeg;

TMainModel ModelOf(const std::vector<RVector3>& positions)
{
    TMainModel model;
    for (const RVector3& p : positions) model.m_Atoms.Add(RAtom::Create(6, p));
    return model;
}

TMainModel Sample(const std::string& path)
{
    TMainModel model;
    EXPECT_TRUE(TXYZ::ReadXYZ(path, model)) << path;
    return model;
}

std::string EthanolPath() { return std::string(ZELVANE_SOURCE_DIR) + "/data/samples/ethanol.xyz"; }

std::vector<RVector3> Positions(const TMainModel& model)
{
    std::vector<RVector3> p;
    for (const RAtom& atom : model.m_Atoms) p.push_back(atom.GetPosition());
    return p;
}

std::array<int, 3> Refs(const RZMatrixItem& item) { return {item.m_na, item.m_nb, item.m_nc}; }

// ---- the row record ----

TEST(ZMatrixItem, TextForms)
{
    RZMatrixItem item = RZMatrixItem::Create(1.5, 109.5, -60.0, 0, 1, 2);
    item.SetLopt2("0");
    EXPECT_EQ(item.GetStr(), "1.5 0 1 109.5 1 0 -60 2 1");
    EXPECT_EQ(item.GetStrInfo(), "1 0 1");
    item.SetGeod1(0.1 + 0.2); // needs 17 digits to read back
    EXPECT_EQ(item.GetStr(), "0.30000000000000004 0 1 109.5 1 0 -60 2 1");
    EXPECT_EQ(RZMatrixItem::Create(-1, -1, -1).GetStr(), "0 -1 1 0 -1 1 0 -1 1");
}

TEST(ZMatrixItem, ConstrainedDegreesNeedAReference)
{
    struct Case {
        std::array<std::string, 3> flags;
        std::array<int, 3> refs;
        int constrained;
    };
    const Case cases[] = {
        {{"1", "1", "1"}, {0, 1, 2}, 0},
        {{"0", "1", "x"}, {0, 1, 2}, 2},
        {{"0", "0", "0"}, {-1, -1, -1}, 0}, // first row: nothing to constrain
        {{"1", "0", "0"}, {0, 1, -1}, 1},
    };
    for (const Case& c : cases) {
        RZMatrixItem item = RZMatrixItem::Create(c.refs[0], c.refs[1], c.refs[2]);
        item.m_lopt = c.flags;
        EXPECT_EQ(item.GetNumConstrainedDegree(), c.constrained) << item.GetStr();
        EXPECT_EQ(item.HasConstrainedDegree(), c.constrained > 0) << item.GetStr();
        item.ClearOptFlag();
        EXPECT_FALSE(item.HasConstrainedDegree());
    }
}

TEST(ZMatrixItem, MatchComparesEveryField)
{
    const RZMatrixItem base = RZMatrixItem::Create(1.0, 90.0, 0.0, 0, 1, 2);
    const std::vector<std::function<void(RZMatrixItem&)>> changes = {
        [](RZMatrixItem& i) { i.SetGeod1(std::nextafter(1.0, 2.0)); },
        [](RZMatrixItem& i) { i.SetGeod2(90.0 + 1e-13); },
        [](RZMatrixItem& i) { i.SetLopt3("0"); },
        [](RZMatrixItem& i) { i.SetNc(3); },
    };
    EXPECT_TRUE(base.Match(base));
    for (const auto& change : changes) {
        RZMatrixItem other = base;
        change(other);
        EXPECT_FALSE(base.Match(other)) << other.GetStr();
    }
}

// ---- placing one atom ----

struct RPlacement {
    const char* name;
    RVector3 a, b, c;
    double r, thetaDeg, phiDeg;
};

TEST(ZMatrixPlacement, ReproducesDistanceAngleAndSignedDihedral)
{
    const RPlacement cases[] = {
        {"general", {0.1, -0.2, 0.3}, {1.2, 0.4, -0.5}, {1.0, 1.9, 0.2}, 1.09, 109.47, 60.0},
        {"negative dihedral", {0, 0, 0}, {1.5, 0, 0}, {2.0, 1.4, 0}, 1.2, 120.0, -75.0},
        {"trans", {0, 0, 0}, {1.5, 0, 0}, {2.0, 1.4, 0}, 1.0, 100.0, 180.0},
        // b - a along z: computed in a frame turned about y
        {"bond along z", {0, 0, 0}, {0, 0, 1.4}, {1.3, 0.2, 2.0}, 1.1, 115.0, -130.0},
        {"bond nearly along z", {1, 1, 1}, {1.05, 0.98, 2.5}, {2.2, 1.5, 3.0}, 1.3, 70.0, 15.0},
    };
    for (const RPlacement& t : cases) {
        const RVector3 p = PlaceByDistanceAngleDihedral(t.a, t.b, t.c, {9, 9, 9}, t.r, t.thetaDeg / kDeg,
                                                        t.phiDeg / kDeg);
        EXPECT_NEAR(RVector3::GetDistance(p, t.a), t.r, 1e-12) << t.name;
        EXPECT_NEAR(RVector3::GetAngle(p, t.a, t.b) * kDeg, t.thetaDeg, 1e-9) << t.name;
        const double phi = RVector3::GetDihedral(p, t.a, t.b, t.c) * kDeg;
        EXPECT_NEAR(std::remainder(phi - t.phiDeg, 360.0), 0.0, 1e-9) << t.name;
    }
}

TEST(ZMatrixPlacement, StraightAnglesPutTheAtomOnTheBondLine)
{
    const RVector3 a{0, 0, 0}, b{0, 2, 0}, c{1, 2, 1};
    EXPECT_TRUE(PlaceByDistanceAngleDihedral(a, b, c, {}, 1.5, 0.0, 1.0).IsSimilarTo({0, 1.5, 0}, 1e-12));
    EXPECT_TRUE(PlaceByDistanceAngleDihedral(a, b, c, {}, 1.5, M_PI, 1.0).IsSimilarTo({0, -1.5, 0}, 1e-12));
}

TEST(ZMatrixPlacement, CollinearReferencesKeepTheAtomsSide)
{
    // A dihedral of 180 degrees about a straight a-b-c chain means nothing:
    // distance and angle place the atom, on the side where it already was.
    const RVector3 a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0}, p{0.3, 0.0, -0.8};
    const RVector3 placed = PlaceByDistanceAngleDihedral(a, b, c, p, 1.2, 120.0 / kDeg, M_PI);
    EXPECT_NEAR(RVector3::GetDistance(placed, a), 1.2, 1e-12);
    EXPECT_NEAR(RVector3::GetAngle(placed, a, b) * kDeg, 120.0, 1e-9);
    EXPECT_NEAR(placed.y, 0.0, 1e-12);
    EXPECT_LT(placed.z, 0.0);
}

TEST(ZMatrixPlacement, DegenerateCurrentPositions)
{
    // On the reference itself: along +z.
    EXPECT_TRUE(PlaceByDistance({1, 1, 1}, {1, 1, 1}, 2.0).IsSimilarTo({1, 1, 3}, 1e-12));
    EXPECT_TRUE(PlaceByDistance({0, 0, 0}, {0, 3, 4}, 1.0).IsSimilarTo({0, 0.6, 0.8}, 1e-12));
    // On the a-b line: some perpendicular, still with the right angle.
    const RVector3 onLine = PlaceByDistanceAngle({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 1.0, M_PI / 2);
    EXPECT_TRUE(onLine.IsSimilarTo({0, 1, 0}, 1e-12));
    const RVector3 alongY = PlaceByDistanceAngle({0, 0, 0}, {0, 1, 0}, {0, -1, 0}, 1.0, M_PI / 2);
    EXPECT_TRUE(alongY.IsSimilarTo({1, 0, 0}, 1e-12)) << alongY.GetStr();
    // a and b on top of each other: no angle to keep.
    EXPECT_TRUE(PlaceByDistanceAngle({0, 0, 0}, {0, 0, 0}, {2, 0, 0}, 1.0, 1.0).IsSimilarTo({1, 0, 0}, 1e-12));
}

// ---- deriving rows from positions ----

TEST(ZMatrixDerive, ReferencesPreferTheLowestBondedPartner)
{
    // Atom 3 is nearest to atom 2 but bonded to atoms 1 and 2.
    TMainModel model = ModelOf({{0, 0, 0}, {1.5, 0, 0}, {1.5, 1.5, 0}, {0.2, 1.4, 0.3}});
    model.XYZToZMatrixAll(true);
    EXPECT_EQ(Refs(model.m_ZMatrix[0]), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(Refs(model.m_ZMatrix[1]), (std::array<int, 3>{0, -1, -1}));
    EXPECT_EQ(Refs(model.m_ZMatrix[2]), (std::array<int, 3>{1, 0, -1})); // nearer to atom 1
    EXPECT_EQ(Refs(model.m_ZMatrix[3]), (std::array<int, 3>{2, 1, 0}));  // nearest, then its chain

    model.m_Bonds.Add(RBond::Create(2, 3, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(3, 1, BOND_SINGLE));
    model.XYZToZMatrix(3);
    EXPECT_EQ(Refs(model.m_ZMatrix[3]), (std::array<int, 3>{1, 0, 2})); // chain ends: first free indices

    const RZMatrixItem& row = model.m_ZMatrix[3];
    EXPECT_DOUBLE_EQ(row.m_geod[0], model.GetAtomDistance(3, 1));
    EXPECT_DOUBLE_EQ(row.m_geod[1], model.GetAtomAngle(3, 1, 0));
    EXPECT_DOUBLE_EQ(row.m_geod[2], model.GetAtomDihedral(3, 1, 0, 2));

    TMainModel nearFirst = ModelOf({{0, 0, 0}, {1.5, 0, 0}, {-1.0, 0.5, 0}});
    nearFirst.XYZToZMatrixAll(true);
    EXPECT_EQ(Refs(nearFirst.m_ZMatrix[2]), (std::array<int, 3>{0, 1, -1}));
}

TEST(ZMatrixDerive, AllMakesOneRowPerAtomAndKeepsFlags)
{
    TMainModel model = ModelOf({{0, 0, 0}, {1.2, 0, 0}, {1.2, 1.2, 0}});
    model.m_ZMatrix.SetCount(5);
    model.m_ZMatrix[1].SetLopt1("0");
    model.XYZToZMatrixAll(true);
    ASSERT_EQ(model.m_ZMatrix.GetCount(), 3);
    EXPECT_EQ(model.m_ZMatrix[1].GetStr(), "1.2 0 0 0 -1 1 0 -1 1");
    EXPECT_EQ(model.m_ZMatrix[2].GetLopt1(), "1");

    model.m_ZMatrix.SetCount(1);
    model.m_Atoms.Add(RAtom::Create(1, 0, 0, 1));
    model.XYZToZMatrixAll(true);
    EXPECT_TRUE(model.HasCompleteZMatrix());
}

TEST(ZMatrixDerive, LimitSkipsLargeModels)
{
    std::vector<RVector3> positions;
    for (int i = 0; i <= TMainModel::kZMatrixAtomLimit; ++i) positions.push_back({1.1 * (i % 10), 1.1 * (i / 10), 0});
    TMainModel model = ModelOf(positions);
    model.m_ZMatrix.SetCount(1);
    model.XYZToZMatrixAll(true);
    EXPECT_EQ(model.m_ZMatrix.GetCount(), 1);
    model.XYZToZMatrixAll(false);
    EXPECT_TRUE(model.HasCompleteZMatrix());
}

// ---- rebuilding positions ----

// Derives the Z-matrix, disturbs every position the rows fix, rebuilds and
// compares with the original positions.
void ExpectRoundTrip(TMainModel model, const std::string& what)
{
    model.XYZToZMatrixAll(false);
    ASSERT_TRUE(model.HasCompleteZMatrix()) << what;
    const std::vector<RVector3> original = Positions(model);

    // Atom 1 keeps only its direction from atom 0, atom 2 only its side of
    // the 0-1 line; the others keep nothing.
    const auto at = [&](int i) { return original[static_cast<size_t>(i)]; };
    const RVector3 a1 = at(model.m_ZMatrix[1].m_na);
    model.SetAtomPosition(1, a1 + (at(1) - a1) * 3.0);
    const RZMatrixItem& row2 = model.m_ZMatrix[2];
    const RVector3 a2 = at(row2.m_na);
    const RVector3 u = (a2 - at(row2.m_nb)).GetNormalized();
    const RVector3 side = (at(2) - a2) - u * ((at(2) - a2) * u);
    model.SetAtomPosition(2, a2 + side.GetNormalized() * 0.5);
    for (int i = 3; i < model.GetAtomCount(); ++i) model.SetAtomPosition(i, {0.01 * i, 0, 0});

    model.ZMatrixToXYZAll();
    for (int i = 0; i < model.GetAtomCount(); ++i)
        EXPECT_TRUE(model.m_Atoms[i].GetPosition().IsSimilarTo(at(i), 1e-9))
            << what << " atom " << i << ": " << model.m_Atoms[i].GetPosition().GetStr() << " vs " << at(i).GetStr();
}

TEST(ZMatrixRebuild, RoundTripReproducesRealMolecules)
{
    std::vector<std::string> files = {EthanolPath()};
    files.push_back(FixturePath("xyz/test3d.xyz"));
    for (const std::string& file : files) {
        TMainModel model = Sample(file);
        ExpectRoundTrip(model, file + " without bonds");
        model.ConnectBondsAll();
        ASSERT_GT(model.GetBondCount(), 0);
        ExpectRoundTrip(model, file + " with bonds");
    }
}

TEST(ZMatrixRebuild, EditedDihedralMovesOnlyLaterAtoms)
{
    TMainModel model = Sample(EthanolPath());
    model.ConnectBondsAll();
    model.XYZToZMatrixAll(true);
    const int k = 8; // hydroxyl hydrogen: refers to O, C, C
    const RZMatrixItem row = model.m_ZMatrix[k];
    ASSERT_EQ(Refs(row), (std::array<int, 3>{2, 1, 0}));
    const RVector3 before = model.m_Atoms[k - 1].GetPosition();

    model.m_ZMatrix[k].SetGeod3(row.GetGeod3() + 30.0);
    model.ZMatrixToXYZTail(k);
    EXPECT_EQ(model.m_Atoms[k - 1].GetPosition(), before);
    EXPECT_NEAR(model.GetAtomDistance(k, 2), row.GetGeod1(), 1e-12);
    EXPECT_NEAR(model.GetAtomAngle(k, 2, 1), row.GetGeod2(), 1e-9);
    EXPECT_NEAR(std::remainder(model.GetAtomDihedral(k, 2, 1, 0) - (row.GetGeod3() + 30.0), 360.0), 0.0, 1e-9);

    model.ResetGeodAll();
    EXPECT_NEAR(model.m_ZMatrix[k].GetGeod3(), model.GetAtomDihedral(k, 2, 1, 0), 1e-12);
}

TEST(ZMatrixRebuild, ReferencesPastTheLastAtomAreReported)
{
    struct Case {
        std::array<int, 3> refs;
        const char* connected;
        bool moves;
    };
    const Case cases[] = {
        {{0, 1, 7}, "1, 2 and 8", true},
        {{9, 1, 2}, "10, 2 and 3", false},
    };
    for (const Case& c : cases) {
        TMainModel model = ModelOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0.5, 0.5}});
        model.XYZToZMatrixAll(true);
        model.m_ZMatrix[3] = RZMatrixItem::Create(2.0, 90.0, 0.0, c.refs[0], c.refs[1], c.refs[2]);
        const RVector3 before = model.m_Atoms[3].GetPosition();
        ScopedRecording recorder;
        model.ZMatrixToXYZ(3);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, std::string("Invalid Z-Matrix connectivity. 4 th atom is connected to ") +
                                                 c.connected + ". Please check the input file.");
        if (c.moves) {
            // distance and angle from the valid references
            EXPECT_NEAR(model.GetAtomDistance(3, 0), 2.0, 1e-12);
            EXPECT_NEAR(model.GetAtomAngle(3, 0, 1), 90.0, 1e-9);
        } else {
            EXPECT_EQ(model.m_Atoms[3].GetPosition(), before);
        }
    }
}

TEST(ZMatrixRebuild, TailAndAllFormsNeedACompleteZMatrix)
{
    const std::vector<std::pair<const char*, std::function<void(TMainModel&)>>> operations = {
        {"XYZToZMatrixTail", [](TMainModel& m) { m.XYZToZMatrixTail(0); }},
        {"ZMatrixToXYZAll", [](TMainModel& m) { m.ZMatrixToXYZAll(); }},
        {"ZMatrixToXYZTail", [](TMainModel& m) { m.ZMatrixToXYZTail(1); }},
        {"ResetGeodAll", [](TMainModel& m) { m.ResetGeodAll(); }},
        {"ResetGeodTail", [](TMainModel& m) { m.ResetGeodTail(1); }},
    };
    for (const auto& [name, operation] : operations) {
        TMainModel model = ModelOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        model.m_ZMatrix.Add(RZMatrixItem::Create(-1, -1, -1));
        model.m_ZMatrix.Add(RZMatrixItem::Create(5.0, 0.0, 0.0, 0, -1, -1));
        const TMainModel before = model;
        operation(model);
        EXPECT_EQ(model.m_ZMatrix, before.m_ZMatrix) << name;
        EXPECT_EQ(Positions(model), Positions(before)) << name;
    }
}

// ---- whole-matrix queries ----

TEST(ZMatrixQueries, TextMatchAndConstraints)
{
    TMainModel model = ModelOf({{0, 0, 0}, {1.5, 0, 0}, {1.5, 1.5, 0}});
    EXPECT_EQ(model.GetStrZmatrix(), "");
    model.XYZToZMatrixAll(true);
    EXPECT_EQ(model.GetStrZmatrix(), "0 -1 1 0 -1 1 0 -1 1\n1.5 0 1 0 -1 1 0 -1 1\n1.5 1 1 90 0 1 0 -1 1");
    EXPECT_FALSE(model.HasConstrainedZMatrix());

    TMainModel copy = model;
    EXPECT_TRUE(model.MatchZmatrix(copy));
    copy.m_ZMatrix[2].SetLopt2("0");
    copy.m_ZMatrix[2].SetLopt3("0"); // no dihedral reference: not a constraint
    EXPECT_FALSE(model.MatchZmatrix(copy));
    EXPECT_TRUE(copy.HasConstrainedZMatrix());
    EXPECT_EQ(copy.GetNumConstrainedDegreeZMatrix(), 1);
    copy.m_ZMatrix.Delete(2);
    EXPECT_FALSE(model.MatchZmatrix(copy));
    EXPECT_FALSE(copy.HasConstrainedZMatrix()); // incomplete
}

} // namespace
