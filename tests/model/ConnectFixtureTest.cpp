// Bonds perceived from coordinates alone against the connectivity that the
// authors of real structure files recorded.
#include "fileio/Pdb.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"
#include "support/OpenBabel.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectFixture, MolSdfAndMol2Records)
{
    struct Case {
        const char* file;
        size_t records;
        size_t bondsOfFirst;
    };
    const Case cases[] = {
        {"mol/xtbtopo.mol", 1, 20},         // divinylbenzene: pairwise search
        {"mol/alanine_ketcher_2d.mol", 1, 6}, // a drawing at 1 A: second neighbours within reach
        {"mol/numrotors_mmmdl.mol", 1, 60}, // with Br and S
        {"sdf/marvin_molecule.sdf", 1, 49},
        {"sdf/pdb_ligand_10gs_vww.sdf", 1, 34},    // heavy atoms only
        {"sdf/kevlar_702atoms.sdf", 1, 751},       // polymer: cell-list search
        {"mol2/molecules_200_crlf.mol2", 200, 51}, // conformers of a drug-like molecule
        {"mol2/ligand_2w73.mol2", 1, 297},         // peptide ligand
        {"mol2/culgi_00.mol2", 1, 36},             // aromatic carboxylate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<TMainModel> records = ReadFixtureModels(c.file);
        ASSERT_EQ(records.size(), c.records);
        EXPECT_EQ(records[0].GetBondCount(), static_cast<int>(c.bondsOfFirst));
        for (const TMainModel& record : records) {
            TMainModel model = record;
            model.m_Bonds.DeleteAll();
            model.ConnectBondsAll({});
            EXPECT_EQ(BondPairs(model.m_Bonds), BondPairs(record.m_Bonds)) << record.m_sample;
        }
    }
}

// The ligand's CONECT records, as Open Babel reads them, against residue-wise perception.
TEST(ConnectFixture, PdbLigandMatchesItsConectRecords)
{
    if (!OpenBabelPresent()) GTEST_SKIP() << "obabel not installed";
    const std::string file = FixturePath("pdb/00T_ideal_het.pdb");
    const auto referee = OpenBabelModels(file, "pdb");
    ASSERT_TRUE(referee && referee->size() == 1);
    ASSERT_EQ(referee->front().GetBondCount(), 22);
    TMainModel ligand;
    ASSERT_TRUE(TPDB::ReadPDB(file, ligand));
    ligand.ConnectBondsPDB({});
    EXPECT_EQ(BondPairs(ligand.m_Bonds), BondPairs(referee->front().m_Bonds));
}

// A protein with hydrogens (3341 atoms, 214 residues): connecting residue by
// residue finds what the whole-model search finds.
TEST(ConnectFixture, ProteinResidueWiseEqualsWholeModel)
{
    TMainModel protein;
    ASSERT_TRUE(TPDB::ReadPDB(FixturePath("pdb/adk_open.pdb"), protein));
    ASSERT_EQ(protein.GetAtomCount(), 3341);
    protein.m_Cell.m_bExist = false; // the whole-model search would also bond across the cell's faces
    protein.ConnectBondsPDB({});
    const auto residueWise = BondPairs(protein.m_Bonds);
    protein.ConnectBondsAll({});
    EXPECT_EQ(residueWise.size(), 3365u);
    EXPECT_EQ(residueWise, BondPairs(protein.m_Bonds));
}

} // namespace
