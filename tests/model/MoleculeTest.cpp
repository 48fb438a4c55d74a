#include "model/Molecule.h"

#include <gtest/gtest.h>

namespace {

// Appends a water (O, H, H) with bonds O-H, O-H.
void AddWater(TModel& model, double x, double charge = 0.0)
{
    const int o = model.GetAtomCount();
    model.m_Atoms.Add(RAtom::Create("O", x, 0, 0));
    model.m_Atoms.Add(RAtom::Create("H", x + 0.96, 0, 0));
    model.m_Atoms.Add(RAtom::Create("H", x - 0.24, 0.93, 0));
    model.m_Atoms[o].m_dChargeUser = charge;
    model.m_Bonds.Add(RBond::Create(o, o + 1, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(o + 2, o, BOND_SINGLE));
}

void AddMethane(TModel& model, double x)
{
    const int c = model.GetAtomCount();
    model.m_Atoms.Add(RAtom::Create("C", x, 0, 0));
    for (int k = 0; k < 4; ++k) {
        model.m_Atoms.Add(RAtom::Create("H", x + k, 1, 0));
        model.m_Bonds.Add(RBond::Create(c, c + 1 + k, BOND_SINGLE));
    }
}

TEST(Molecule, SplitIgnoresRedBondsAndNumbersByFirstAtom)
{
    TModel model;
    AddWater(model, 0);
    AddWater(model, 5);
    model.m_Bonds.Add(RBond::Create(1, 3, BOND_RED)); // a hydrogen bond
    model.m_Atoms.Add(RAtom::Create("Ar", 9, 9, 9));
    std::vector<int> iMol;
    std::vector<std::unique_ptr<TModel>> mols;
    EXPECT_EQ(TMolecule::SplitMolecules(model, iMol, mols), 3);
    EXPECT_EQ(iMol, (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
    ASSERT_EQ(mols.size(), 3u);
    EXPECT_EQ(mols[1]->GetAtomCount(), 3);
    EXPECT_EQ(mols[1]->m_Bonds[1].m_iAtom1, 2) << "bonds renumbered within the molecule";
    EXPECT_EQ(mols[1]->m_Atoms[0].GetPosition().x, 5.0);
    EXPECT_EQ(mols[2]->GetBondCount(), 0);
}

TEST(Molecule, SameMoleculesNeedSameOrderAndBondsButNotBondTypes)
{
    TModel a, b;
    AddWater(a, 0);
    AddWater(b, 3);
    b.m_Bonds[0].m_type = BOND_DOUBLE;
    EXPECT_TRUE(TMolecule::IsSameMolecules(a, b, false));
    b.m_Atoms[0].m_dChargeUser = -0.8;
    EXPECT_TRUE(TMolecule::IsSameMolecules(a, b, false));
    EXPECT_FALSE(TMolecule::IsSameMolecules(a, b, true));
    std::swap(b.m_Atoms[0], b.m_Atoms[1]);
    EXPECT_FALSE(TMolecule::IsSameMolecules(a, b, false));
}

TEST(Molecule, MolInfoPerKind)
{
    TModel model;
    AddWater(model, 0, -0.8);
    AddMethane(model, 10);
    AddWater(model, 20, -0.8);
    AddWater(model, 30, -0.8);

    const auto infos = TMolecule::GetMolInfo(model, true);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].sComposition, "H2O");
    EXPECT_EQ(infos[0].nMol, 3);
    EXPECT_EQ(infos[0].nSite, 3);
    EXPECT_EQ(infos[0].sMolIDs, "1,3-4");
    EXPECT_TRUE(infos[0].bMolIDSeparated);
    EXPECT_TRUE(infos[0].bHasCharge);
    EXPECT_TRUE(infos[0].bHasSameCharge);
    EXPECT_NEAR(infos[0].dMolWeight, 18.015, 1e-9);
    EXPECT_EQ(infos[1].sComposition, "CH4");
    EXPECT_EQ(infos[1].iAtomFirst, 3);
    EXPECT_FALSE(infos[1].bHasCharge);

    EXPECT_TRUE(TMolecule::IsSortedByMolecules(model));
    EXPECT_FALSE(TMolecule::IsSortedByMolecularSpecies(model));
    EXPECT_TRUE(TMolecule::ContainsMolNoCharge(model));

    // Different charges split one composition into two kinds when charges count.
    model.m_Atoms[12].m_dChargeUser = 0.1;
    EXPECT_EQ(TMolecule::GetMolInfo(model, true).size(), 3u);
    const auto ignoring = TMolecule::GetMolInfo(model, false);
    ASSERT_EQ(ignoring.size(), 2u);
    EXPECT_FALSE(ignoring[0].bHasSameCharge);
}

TEST(Molecule, InterleavedAtomsAreNotSortedByMolecule)
{
    TModel model;
    AddWater(model, 0);
    AddWater(model, 5);
    std::swap(model.m_Atoms[2], model.m_Atoms[3]);
    for (RBond& b : model.m_Bonds) {
        for (int32_t* a : {&b.m_iAtom1, &b.m_iAtom2}) *a = (*a == 2) ? 3 : (*a == 3 ? 2 : *a);
    }
    EXPECT_FALSE(TMolecule::IsSortedByMolecules(model));
}

} // namespace
