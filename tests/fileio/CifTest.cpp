/*
 * Checks CIF reading through OpenFile on small texts written into a temporary home: cut
 * uncertainties, space-group expansion, listed operations overriding the symbol, dotted tags, and
 * failures that leave the model untouched. Writing is then checked as a P1 file through SaveFile
 * and TCIF::SaveCIF, and pymatgen reads it back to confirm the cell and the interatomic distances.
 * The last test switches on the setting that hands expansion to pymatgen and restores it
 * afterwards.
 */
#include "fileio/Cif.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "fileio/SaveFile.h"
#include "jobs/Env.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// A cubic 5.431 cell shared by the tests; the "(2)" on a must be dropped for a to read as 5.431.
const std::string kHeader = "data_test\n_cell_length_a 5.431(2)\n_cell_length_b 5.431\n_cell_length_c 5.431\n"
                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";

// Reads the whole written file so the tests can search it for formatted lines.
std::string Slurp(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CifTest, UncertaintiesAreCutAndAFileWithoutOperationsKeepsItsAtoms)
{
    ScopedUserHome home;
    const std::string file =
        home.Write("p1.cif", kHeader + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                                       "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                       "Si1 0 0 0\nSi2 0.25(1) 0.25 0.25\n");
    TMainModel model;
    ASSERT_TRUE(OpenFile(file, model));
    // With only P 1 and no listed operations, the two sites stay two atoms; the fractional 0.25(1)
    // becomes 0.25 and then the Cartesian 5.431 / 4, and the label Si2 gives the element Si.
    ASSERT_EQ(model.GetAtomCount(), 2);
    EXPECT_DOUBLE_EQ(model.m_Cell.m_vector[0].x, 5.431);
    EXPECT_NEAR(model.m_Atoms[1].GetPosition().x, 5.431 / 4, 1e-12);
    EXPECT_EQ(model.m_Atoms[1].GetElement(), "Si");
    EXPECT_EQ(model.m_sample, "Zelvane");
}

// Text fields, quoted values with blanks, loops before the atoms and a second
// block: the tokenizer carries the reader past all of them.
TEST(CifTest, RealCifSyntaxIsRead)
{
    ScopedUserHome home;
    const std::string text = "data_empty\n_journal_name_full 'no atoms here'\n\n" + kHeader +
                             "_publ_section_title\n;\nA title; with _cell_length_a 99 inside\nloop_ too\n;\n"
                             "_chemical_name_common \"silicon, diamond  form\"\n"
                             "_symmetry_space_group_name_H-M 'F d -3 m'\n_symmetry_Int_Tables_number 227\n"
                             "loop_\n_publ_author_name\n'Doe, J.' 'Roe, R.'\n"
                             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                             "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\nSi1 Si 0 0 0 1.0\n"
                             "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nSi1 0.01\n";
    const std::string file = home.Write("si.cif", text);
    TMainModel model;
    ScopedRecording rec;
    ASSERT_TRUE(OpenFile(file, model));
    // The F d -3 m operations expand the one site at the origin to 8 atoms, which shows the atoms
    // come from the second block and not from the empty first one.
    EXPECT_EQ(model.GetAtomCount(), 8);
    EXPECT_DOUBLE_EQ(model.m_Cell.m_vector[0].x, 5.431);
    // The only message reports the two blocks, so the text field, the quoted values and the
    // unrelated loops raise no errors.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages[0].text.find("holds 2 data blocks"), std::string::npos) << rec.messages[0].text;
}

TEST(CifTest, ListedOperationsAreUsedExactly)
{
    ScopedUserHome home;
    // The symbol says P 21/c (4 operations); the file lists two.
    const std::string file =
        home.Write("ops.cif", kHeader + "_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n"
                                        "_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\nloop_\n"
                                        "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                        "_atom_site_fract_z\nO1 0.1 0.2 0.3\n");
    TMainModel model;
    ASSERT_TRUE(OpenFile(file, model));
    // O1 is a general position, so the two listed operations give 2 atoms where the four of P 21/c
    // would give 4.
    EXPECT_EQ(model.GetAtomCount(), 2);
    int blocks = 0;
    // ReadCrystal still records the group number 14 and the file's symbol, even though only the
    // listed operations are applied.
    const TCrystal cryst = TCIF::ReadCrystal(file, blocks);
    EXPECT_EQ(cryst.m_iSG, 14);
    EXPECT_EQ(cryst.m_strHM, "P 1 21/c 1");
}

// Dotted (DDLm) tag names and decimal translations, as some programs write them.
TEST(CifTest, DottedTagsAndDecimalTranslationsAreRead)
{
    ScopedUserHome home;
    const std::string file = home.Write(
        "dotted.cif", "data_x\n_cell.length_a 4\n_cell.length_b 4\n_cell.length_c 4\n_cell.angle_alpha 90\n"
                      "_cell.angle_beta 90\n_cell.angle_gamma 90\nloop_\n_space_group_symop.id\n"
                      "_space_group_symop.operation_xyz\n1 x,y,z\n2 x+0.5,y+0.5,z+0.5\nloop_\n_atom_site.label\n"
                      "_atom_site.fract_x\n_atom_site.fract_y\n_atom_site.fract_z\nFe1 0 0 0\n");
    TMainModel model;
    ASSERT_TRUE(OpenFile(file, model));
    ASSERT_EQ(model.GetAtomCount(), 2);
    // The decimal translation 0.5 in a cell of 4 puts the second Fe at x = 2.
    EXPECT_NEAR(model.m_Atoms[1].GetPosition().x, 2, 1e-12);
}

TEST(CifTest, MalformedFilesKeepTheStructure)
{
    struct RCase {
        const char* name;
        std::string text;
        const char* message;
    };
    // The atom loop header, which the cases reuse.
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    // Each case pairs a file with a fragment of its single error message; the unclosed quote is
    // reported by file name.
    const RCase cases[] = {
        {"quote.cif", kHeader + "_title 'open\n" + atoms + "C1 0 0 0\n", "quote.cif"},
        {"noatoms.cif", kHeader, "holds no atom sites"},
        {"nocell.cif", "data_x\n" + atoms + "C1 0 0 0\n", "gives no valid cell"},
        {"symop.cif", kHeader + "loop_\n_symmetry_equiv_pos_as_xyz\n'2x, y, z'\n" + atoms + "C1 0 0 0\n",
         "invalid symmetry operation"},
        {"element.cif", kHeader + atoms + "Qq1 0 0 0\n", "unknown atom type"},
        {"coordinate.cif", kHeader + atoms + "C1 0 ? 0\n", "has no fractional coordinates"},
    };
    ScopedUserHome home;
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMainModel model;
        // A preloaded Fe atom that must survive each failed read, so a failure leaves the model as
        // it was.
        model.m_Atoms.Add(RAtom::Create("Fe", 1, 2, 3));
        ScopedRecording rec;
        EXPECT_FALSE(OpenFile(home.Write(c.name, c.text), model));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_NE(rec.messages[0].text.find(c.message), std::string::npos) << rec.messages[0].text;
        ASSERT_EQ(model.GetAtomCount(), 1);
    }
}

TEST(CifTest, WriterGivesAP1File)
{
    ScopedUserHome home;
    TMainModel model;
    model.m_Cell.SetLengthAngles(5, 5, 5, 90, 90, 90);
    model.m_Atoms.Add(RAtom::Create("Na", 0, 0, 0));
    // In the 5 cell, z = 7.5 is written as the fractional 1.5, not wrapped to 0.5, as the expected
    // line checks.
    model.m_Atoms.Add(RAtom::Create("Cl", 2.5, 2.5, 7.5)); // outside the cell: not wrapped
    const std::string file = home.File("out.cif");
    ASSERT_TRUE(SaveFile(file, FTYPE_CIF, model));
    const std::string text = Slurp(file);
    EXPECT_NE(text.find("_cell_length_a                    5.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("_symmetry_space_group_name_H-M    'P 1'\n"), std::string::npos);
    EXPECT_NE(text.find("   Cl  0.500000  0.500000  1.500000\n"), std::string::npos);

    TMainModel noCell;
    noCell.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    ScopedRecording rec;
    // Without a cell there is no P1 file to write, and the writer reports this in exactly one
    // message.
    EXPECT_FALSE(SaveFile(home.File("none.cif"), FTYPE_CIF, noCell));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "The cell does not exist.");
}

// pymatgen reads the written file as the same structure.
TEST(CifTest, WrittenFileReadsBackInPymatgen)
{
    ScopedUserHome home;
    TMainModel model;
    // A triclinic cell, so every length and angle has to survive the round trip.
    model.m_Cell.SetLengthAngles(4.1, 5.2, 6.3, 80, 95, 105);
    model.m_Atoms.Add(RAtom::Create("Ti", 0.1, 0.2, 0.3));
    model.m_Atoms.Add(RAtom::Create("O", 1.5, 2.0, 3.5));
    model.m_Atoms.Add(RAtom::Create("O", 3.0, 1.0, 0.5));
    const std::string file = home.File("p1.cif");
    ASSERT_TRUE(TCIF::SaveCIF(file, model));
    const std::string script = "import warnings; warnings.filterwarnings('ignore')\n"
                               "from pymatgen.io.cif import CifParser\n"
                               "s = CifParser('" + file + "').get_structures(primitive=False)[0]\n"
                               "print(len(s), *['%.4f' % x for x in s.lattice.abc + s.lattice.angles])\n"
                               "for site in s: print(site.specie, *['%.4f' % x for x in site.coords])\n";
    const std::string scriptFile = home.Write("read.py", script);
    // The script prints the atom count and the six cell constants, then one line per site with its
    // element and Cartesian coordinates.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("/usr/bin/python3 " + scriptFile).c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe.get())) out += buf;
    std::istringstream in(out);
    int n = 0;
    double c[6];
    in >> n >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5];
    // The count is checked first because the six constants are read from the same line; a script
    // failure shows as n = 0, with the raw output attached.
    ASSERT_EQ(n, 3) << out;
    const double expected[6] = {4.1, 5.2, 6.3, 80, 95, 105};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(c[i], expected[i], 1e-4);
    // pymatgen turns the cell to its own orientation: compare distances from the first atom.
    std::vector<RVector3> sites;
    for (int i = 0; i < 3; ++i) {
        std::string element;
        RVector3 v;
        in >> element >> v.x >> v.y >> v.z;
        EXPECT_EQ(element, model.m_Atoms[i].GetElement());
        sites.push_back(v);
    }
    // Distances from atom 0 do not depend on how pymatgen orients the cell, so they stand in for
    // the coordinates.
    for (int i = 1; i < 3; ++i) {
        const RVector3 ours = model.m_Atoms[i].GetPosition() - model.m_Atoms[0].GetPosition();
        const RVector3 theirs = sites[static_cast<size_t>(i)] - sites[0];
        EXPECT_NEAR(std::sqrt(ours * ours), std::sqrt(theirs * theirs), 1e-3);
    }
}

} // namespace

namespace {

// With the setting on, pymatgen (the configured Python) expands the file first.
TEST(CifTest, PymatgenExpandsWhenConfigured)
{
    ScopedUserHome home;
    // A reference into the shared settings; its old value is put back before any assertion, so a
    // failure cannot leave it switched on for later tests.
    bool& expand = TEnv::Settings().Values().m_file.m_expandCifWithPymatgen;
    const bool saved = expand;
    expand = true;
    TMainModel model;
    ScopedRecording rec;
    const bool opened = OpenFile(FixturePath("cif/iza_clinoptilolite_no_symops.cif"), model);
    expand = saved;
    ASSERT_TRUE(opened);
    // A fixture with no symmetry operations still gives 196 atoms once pymatgen has expanded it.
    EXPECT_EQ(model.GetAtomCount(), 196);
    ASSERT_FALSE(rec.messages.empty());
    // The first recorded message shows that the pymatgen path was taken.
    EXPECT_EQ(rec.messages[0].text, "Parsing CIF using pymatgen...");
}

} // namespace
