#include "model/MainModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TMainModel ChainOf(int n, int element = 6)
{
    TMainModel model;
    for (int i = 0; i < n; ++i) model.m_Atoms.Add(RAtom::Create(element, 1.5 * i, 0.0, 0.0));
    return model;
}

std::vector<std::pair<int, int>> BondPairs(const TModel& model)
{
    std::vector<std::pair<int, int>> pairs;
    for (const RBond& b : model.m_Bonds) pairs.emplace_back(b.m_iAtom1, b.m_iAtom2);
    return pairs;
}

TEST(ModelDeleteAtom, RenumbersBondsMarksAndSelection)
{
    TMainModel model = ChainOf(5);
    model.m_Bonds.Add(RBond::Create(0, 3, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(2, 4, BOND_DOUBLE));
    model.m_Bonds.Add(RBond::Create(1, 2, BOND_SINGLE));
    model.SetSelectedAtom(3);
    model.SetSelectedAtom(4);
    model.SetMultiSelect(4, true);
    model.SetMultiSelect(3, true);
    model.SetMultiSelect(1, true);
    model.m_MDFF.m_sTop = "a.top";

    model.DeleteAtom(3);

    EXPECT_EQ(model.GetAtomCount(), 4);
    EXPECT_EQ(BondPairs(model), (std::vector<std::pair<int, int>>{{2, 3}, {1, 2}}));
    EXPECT_EQ(model.m_Bonds[0].m_type, BOND_DOUBLE);
    EXPECT_EQ(model.GetSelectedAtomAll(), (std::array<int32_t, 4>{3, -1, -1, -1}));
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (std::vector<int>{3, 1}));
    EXPECT_TRUE(model.IsModified());
    EXPECT_TRUE(model.m_MDFF.m_sTop.empty());

    model.DeleteAtom(7); // out of range: nothing happens
    EXPECT_EQ(model.GetAtomCount(), 4);
}

TEST(ModelDeleteAtom, MaintainsActivatedAtomsAndCompleteZMatrix)
{
    TMainModel model = ChainOf(4);
    model.m_Atoms[3].SetPosition({3.0, 1.0, 0.5});
    model.m_ZMatrix.SetCount(4);
    model.m_ZMatrix[1].m_na = 0;
    model.m_ZMatrix[2] = RZMatrixItem{{1.5, 180, 0}, {"1", "1", "1"}, 1, 0, -1};
    model.m_ZMatrix[3] = RZMatrixItem{{1.0, 90, 0}, {"1", "1", "1"}, 2, 1, 0};
    model.SetActivated(3, true);
    model.SetActivated(1, true);

    model.DeleteAtom(1);

    ASSERT_EQ(model.m_ZMatrix.GetCount(), 3);
    // Rows that referred to the deleted atom are rebuilt from positions.
    const RZMatrixItem& rebuilt = model.m_ZMatrix[2];
    EXPECT_EQ(rebuilt.m_na, 1);
    EXPECT_NEAR(rebuilt.m_geod[0], model.GetAtomDistance(2, 1), 1e-12);
    EXPECT_EQ(model.m_iActivated.ToArray(), (std::vector<int>{2}));
}

TEST(ModelMarkedAtoms, RepeatedPickMovesToFront)
{
    TMainModel model = ChainOf(8);
    model.SetSelectedAtom(5);
    model.SetSelectedAtom(6);
    model.SetSelectedAtom(5);
    EXPECT_EQ(model.GetSelectedAtomAll(), (std::array<int32_t, 4>{5, 6, -1, -1}));

    for (int i : {1, 2, 3, 4}) model.SetSelectedAtom(i);
    EXPECT_EQ(model.GetSelectedAtomAll(), (std::array<int32_t, 4>{4, 3, 2, 1}));
    model.SetSelectedAtom(8); // beyond the atom count: ignored
    EXPECT_EQ(model.GetSelectedAtom(0), 4);

    model.SetSelectedAtomAll({7, 6, 5, 4});
    EXPECT_EQ(model.GetSelectedAtomAll(), (std::array<int32_t, 4>{7, 6, 5, 4}));

    model.m_iSelectedAtom = {3, 3, -1, 2};
    model.OrderSelectedAtom();
    EXPECT_EQ(model.GetSelectedAtomAll(), (std::array<int32_t, 4>{3, 2, -1, -1}));
}

TEST(ModelMarkedAtoms, RemoveOverlapUsesLowestFreeIndex)
{
    TMainModel model = ChainOf(5);
    model.m_iSelectedAtom = {2, 2, 0, 2};
    model.RemoveOverlapInSelectedAtom();
    EXPECT_EQ(model.GetSelectedAtomAll(), (std::array<int32_t, 4>{2, 1, 0, 3}));

    TMainModel small = ChainOf(2);
    small.m_iSelectedAtom = {1, 1, 1, 1};
    small.RemoveOverlapInSelectedAtom();
    EXPECT_EQ(small.GetSelectedAtomAll(), (std::array<int32_t, 4>{1, 1, 0, 0})) << "no free index left";
}

TEST(ModelMultiSelect, ToggleAndSetKeepOrderWithoutDuplicates)
{
    TMainModel model = ChainOf(5);
    model.ToggleMultiSelect(3);
    model.ToggleMultiSelect(1);
    model.SetMultiSelect(3, true);
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (std::vector<int>{3, 1}));
    model.ToggleMultiSelect(3);
    EXPECT_FALSE(model.IsMultiSelect(3));
    model.SetMultiSelect(1, false);
    EXPECT_TRUE(model.m_iMultiSelect.Empty());
}

TEST(ModelBonds, AddBondCyclesTypesAndDeleteBondStepsDown)
{
    TMainModel model = ChainOf(3);
    const std::vector<EBondType> cycle{BOND_SINGLE, BOND_CONJUGATE, BOND_DOUBLE, BOND_TRIPLE, BOND_RED, BOND_SINGLE};
    for (const EBondType expected : cycle) {
        model.AddBond(2, 0);
        ASSERT_EQ(model.GetBondCount(), 1);
        EXPECT_EQ(model.m_Bonds[0].m_type, expected);
    }
    EXPECT_EQ(model.m_Bonds[0].m_iAtom1, 0) << "lower index first";

    model.m_Bonds[0].m_type = BOND_TRIPLE;
    for (const EBondType expected : {BOND_DOUBLE, BOND_CONJUGATE, BOND_SINGLE}) {
        model.DeleteBond(0, false);
        EXPECT_EQ(model.m_Bonds[0].m_type, expected);
    }
    model.DeleteBond(0, false);
    EXPECT_EQ(model.GetBondCount(), 0);

    model.AddBond(0, 1);
    model.AddBond(0, 1); // conjugate
    model.DeleteBond(0, true);
    EXPECT_EQ(model.GetBondCount(), 0);
    model.AddBond(0, 5); // invalid atom: nothing
    EXPECT_EQ(model.GetBondCount(), 0);
}

TEST(ModelBonds, ValenceSumsSkipRedAndConjugateCleanUp)
{
    TMainModel model = ChainOf(4);
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_CONJUGATE));
    model.m_Bonds.Add(RBond::Create(1, 2, BOND_TRIPLE));
    model.m_Bonds.Add(RBond::Create(2, 3, BOND_RED));
    EXPECT_EQ(model.GetBondOrders().ToArray(), (std::vector<int>{4, 7, 3, 0}));
    EXPECT_EQ(model.GetBondOrderOnAtom(1), 7);
    model.CheckConjugateBond();
    EXPECT_EQ(model.m_Bonds[0].m_type, BOND_SINGLE);
    EXPECT_EQ(model.GetBondIndex(3, 2), 2);
    EXPECT_EQ(model.GetBondedAtoms(1, 0).ToArray(), (std::vector<int>{2}));
    EXPECT_EQ(model.Get2ndBondedAtoms(0).ToArray(), (std::vector<int>{2}));
}

TEST(ModelMerge, ContinuesResiduesAndOffsetsBonds)
{
    TMainModel model = ChainOf(2);
    model.m_Atoms[1].m_residueSeq = 7;
    model.m_bHasChargeMulliken = true;
    model.m_bHasChargeUser = true;
    model.SetDipole({1, 2, 3});
    model.SetSelectedAtom(1);

    TMainModel other = ChainOf(3, 8);
    other.m_Atoms[2].m_residueSeq = 2;
    other.m_Bonds.Add(RBond::Create(0, 2, BOND_DOUBLE, 1, 0, -1));
    other.SetMultiSelect(1, true);
    other.m_bHasChargeUser = true;

    model.Merge(other);

    ASSERT_EQ(model.GetAtomCount(), 5);
    EXPECT_EQ(model.m_Atoms[2].m_residueSeq, 8);
    EXPECT_EQ(model.m_Atoms[4].m_residueSeq, 9);
    EXPECT_EQ(model.m_Bonds[0], RBond::Create(2, 4, BOND_DOUBLE, 1, 0, -1));
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (std::vector<int>{3}));
    EXPECT_EQ(model.GetSelectedAtom(0), 1);
    EXPECT_FALSE(model.m_bHasChargeMulliken);
    EXPECT_TRUE(model.m_bHasChargeUser);
    EXPECT_FALSE(model.m_bHasDipole);
}

TEST(ModelMerge, AppendsOrRebuildsACompleteZMatrix)
{
    TMainModel model = ChainOf(2);
    model.m_ZMatrix.SetCount(2);
    model.m_ZMatrix[1].m_na = 0;
    TMainModel withZ = ChainOf(2);
    withZ.m_ZMatrix.SetCount(2);
    withZ.m_ZMatrix[1].m_na = 0;

    TMainModel a = model;
    a.Merge(withZ);
    ASSERT_EQ(a.m_ZMatrix.GetCount(), 4);
    EXPECT_EQ(a.m_ZMatrix[3].m_na, 2);
    EXPECT_EQ(a.m_ZMatrix[2].m_na, -1);

    TMainModel b = model;
    TMainModel far = ChainOf(2);
    far.Shift({10, 0, 0});
    b.Merge(far);
    ASSERT_EQ(b.m_ZMatrix.GetCount(), 4);
    EXPECT_EQ(b.m_ZMatrix[2].m_na, 1); // rebuilt: nearest earlier atom
    EXPECT_NEAR(b.m_ZMatrix[2].m_geod[0], b.GetAtomDistance(2, 1), 1e-12);
}

TEST(ModelMass, CentresMassAndDensity)
{
    TMainModel water;
    water.m_Atoms.Add(RAtom::Create("O", 0, 0, 0));
    water.m_Atoms.Add(RAtom::Create("H", 0.96, 0, 0));
    water.m_Atoms.Add(RAtom::Create("H", -0.24, 0.93, 0));
    const double mass = 15.999 + 2 * 1.008;
    EXPECT_NEAR(water.GetMass(), mass, 1e-9);
    EXPECT_NEAR(water.GetMassCenter().x, (0.96 - 0.24) * 1.008 / mass, 1e-12);
    EXPECT_NEAR(water.GetGeometryCenter().y, 0.31, 1e-12);
    EXPECT_EQ(water.GetDensity(), 0.0) << "no cell";
    EXPECT_EQ(water.GetMolFormula(), "H2O");

    water.m_Cell.SetLengthAngles(10, 10, 10, 90, 90, 90);
    EXPECT_NEAR(water.GetDensity(), mass / 1000.0 * 1.66053906717, 1e-9);
    EXPECT_NEAR(water.GetCenter().x, 5.0, 1e-12);

    water.m_Atoms[0].m_occupancy = 0.5;
    EXPECT_NEAR(water.GetMass(), mass - 15.999 / 2, 1e-9);
    EXPECT_TRUE(water.HasPartialOccupancy());
    EXPECT_EQ(TMainModel().GetMassCenter(), RVector3{});
}

TEST(ModelFormula, HillOrder)
{
    TMainModel model;
    for (const char* e : {"O", "H", "C", "H", "C", "Cl", "H"}) model.m_Atoms.Add(RAtom::Create(e));
    EXPECT_EQ(model.GetMolFormula(), "C2H3ClO");
    EXPECT_EQ(model.GetStrElem(), "OHCHCClH");
}

TEST(ModelAtom, AssignKeepsAltLocAndChainAndLoptChecksIndex)
{
    RAtom target = RAtom::Create("C");
    target.m_altLoc = "B";
    target.m_chain = "Z";
    RAtom source = RAtom::Create("N", 1, 2, 3);
    source.m_altLoc = "A";
    source.m_chain = "X";
    source.m_name = "N1";
    target.Assign(source);
    EXPECT_EQ(target.GetElement(), "N");
    EXPECT_EQ(target.m_name, "N1");
    EXPECT_EQ(target.m_altLoc, "B");
    EXPECT_EQ(target.m_chain, "Z");

    target.SetLopt(2, "0");
    EXPECT_TRUE(target.HasConstrainedDir());
    EXPECT_FALSE(target.IsConstrainedAllDir());
    EXPECT_EQ(target.GetLopt(4), "");
    EXPECT_EQ(target.GetStrInfo(), "[N,1,2,3]");
}

TEST(ModelAtom, ElementLookUps)
{
    RAtom atom = RAtom::Create(17);
    EXPECT_EQ(atom.GetElement(), "Cl");
    EXPECT_FALSE(atom.SetNumber(500));
    EXPECT_EQ(atom.GetNumber(), 17);
    EXPECT_FALSE(atom.SetElement("Qq", false));
    EXPECT_EQ(atom.GetElement(), "Cl");
    EXPECT_TRUE(RAtom::Create(1).IsHydrogen());
}

TEST(ModelAssign, PosCellRequiresEqualCounts)
{
    TMainModel a = ChainOf(3), b = ChainOf(2);
    EXPECT_FALSE(a.AssignPosCell(b));
    b = ChainOf(3);
    b.m_Atoms[2].SetPosition({9, 9, 9});
    b.m_Cell.SetLengthAngles(5, 5, 5, 90, 90, 90);
    EXPECT_TRUE(a.AssignPosCell(b));
    EXPECT_EQ(a.m_Atoms[2].GetPosition(), (RVector3{9, 9, 9}));
    EXPECT_TRUE(a.m_Cell.m_bExist);
}

TEST(ModelFilePath, PartsAndNewExtension)
{
    TMainModel model;
    model.SetFilePath("/data/run 1/benzene.opt.xyz");
    EXPECT_EQ(model.GetFolder(), "/data/run 1");
    EXPECT_EQ(model.GetFileName(), "benzene.opt.xyz");
    EXPECT_EQ(model.GetExt(), ".xyz");
    EXPECT_EQ(model.GetFileNameNoExt(), "benzene.opt");
    EXPECT_EQ(model.GetFilePathNewExt(".mol"), "/data/run 1/benzene.opt.mol");
}

} // namespace

namespace {

TEST(ModelTopology, AngleAndDihedralListsOfButane)
{
    TMainModel butane = ChainOf(4);
    for (int i = 0; i < 3; ++i) butane.AddBond(i, i + 1);
    butane.m_Atoms.Add(RAtom::Create(1, -1, 0, 0));
    butane.AddBond(0, 4);
    using A3 = std::array<int, 3>;
    using A4 = std::array<int, 4>;
    EXPECT_EQ(butane.GetAngleList(), (std::vector<A3>{{1, 0, 4}, {0, 1, 2}, {1, 2, 3}}));
    EXPECT_EQ(butane.GetDihedralList(false), (std::vector<A4>{{4, 0, 1, 2}, {0, 1, 2, 3}}));
    EXPECT_EQ(butane.GetDihedralList(true), (std::vector<A4>{{0, 1, 2, 3}}));
}

TEST(ModelGeometry, PrincipalAxesAlignmentRmsAndMoleculeCentres)
{
    TMainModel rod;
    for (int i = 0; i < 3; ++i) rod.m_Atoms.Add(RAtom::Create(6, 1.0 + i, 1.0 + i, 2.0));
    rod.AlignToPrincipalAxes();
    // A linear molecule has its smallest moment along its own axis: x.
    const RVector3 d = rod.m_Atoms[2].GetPosition() - rod.m_Atoms[0].GetPosition();
    EXPECT_NEAR(std::fabs(d.x), std::sqrt(8.0), 1e-9);
    EXPECT_NEAR(d.y, 0.0, 1e-9);
    EXPECT_NEAR(d.z, 0.0, 1e-9);
    EXPECT_NEAR(rod.GetMassCenter().x, 2.0, 1e-9) << "rotation about the mass centre";

    TMainModel a = ChainOf(2), b = ChainOf(2);
    b.m_Atoms[1].Position().y = 2.0;
    double rms = -1;
    ASSERT_TRUE(a.GetRMS(b, rms));
    EXPECT_NEAR(rms, std::sqrt(2.0), 1e-12);
    EXPECT_FALSE(a.GetRMS(ChainOf(3), rms));

    TMainModel two = ChainOf(4);
    two.AddBond(0, 1);
    two.AddBond(2, 3);
    EXPECT_EQ(two.GetCentersOfGeometries().ToArray(), (std::vector<RVector3>{{0.75, 0, 0}, {3.75, 0, 0}}));
    EXPECT_EQ(two.GetMoleculeCount(), 2);
    EXPECT_EQ(two.GetUpperBound(), (RVector3{4.5, 0, 0}));
}

TEST(ModelCharges, ChargeKindPriorityAndStrictPresence)
{
    TMainModel model = ChainOf(2);
    EXPECT_EQ(model.GetChargeType(), ANNOTATION_NONE);
    model.m_bHasChargeESP = true;
    model.m_bHasChargeMulliken = true;
    EXPECT_EQ(model.GetChargeType(), ANNOTATION_CHARGE_MULLIKEN);
    EXPECT_FALSE(model.HasChargeStrict());
    model.m_Atoms[0].m_dChargeMulliken = 0.3;
    model.m_Atoms[1].m_dChargeMulliken = -0.1;
    EXPECT_TRUE(model.HasChargeStrict());
    EXPECT_NEAR(model.GetChargeTotal(), 0.2, 1e-12);
    model.SetToUserCharge();
    EXPECT_EQ(model.GetChargeType(), ANNOTATION_CHARGE_USER);
    EXPECT_EQ(model.m_Atoms[0].m_dChargeUser, 0.3);
    model.ClearOnEdit();
    EXPECT_FALSE(model.HasCharge());
}

} // namespace
