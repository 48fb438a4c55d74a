/*
 * Tests how GAMESS keyword text, group lines and input files are written and read. Helpers load
 * fixture molecules from output files or build them from atomic-number/position pairs. Round-trip
 * tests write input with GamessInputText from a keyword list and a molecule, then read it back
 * with ReadGamessInputText. They compare the keyword set stored in m_strList1 and the atoms. The
 * helpers report failures with EXPECT rather than ASSERT, so a failed read hands back a model that
 * later assertions then reject.
 */
#include "model/MainModel.h"
#include "solvers/GamessGroups.h"
#include "solvers/GamessInput.h"
#include "solvers/GamessOutput.h"
#include "solvers/GamessParam.h"
#include "support/Fixtures.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Whole-line equality, not a substring search, so leading blanks and the closing "$END" must match
// exactly.
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TMainModel FixtureMolecule(const std::string& file)
{
    TMainModel model;
    std::string error;
    EXPECT_TRUE(ReadGamessOutputFile(FixturePath("gamess/" + file), model, error)) << error;
    model.m_sample = "From " + file;
    return model;
}

// Atoms are added in vector order, so atom indices in the tests follow the order of the pairs.
TMainModel Molecule(const std::vector<std::pair<int, RVector3>>& atoms)
{
    TMainModel model;
    for (const auto& [z, p] : atoms) model.m_Atoms.Add(RAtom::Create(z, p));
    return model;
}

// The differing keys are returned so that a comparison against an empty vector prints exactly
// which keys differ. The call's own result must be true.
std::vector<std::string> ParamDiff(const TGamessParam& a, const TGamessParam& b)
{
    std::vector<std::string> keys;
    EXPECT_TRUE(a.FindParamDiff(b, keys));
    return keys;
}

// Interatomic distances do not change under rotation and translation, so they still compare
// structures rebuilt from z-matrices in a different orientation.
double Distance(const TMainModel& m, int i, int j)
{
    return (m.m_Atoms[i].GetPosition() - m.m_Atoms[j].GetPosition()).Norm();
}

// On a failed read, the message carries both the error and the whole text that was parsed.
TMainModel ReadBack(const std::string& text)
{
    TMainModel read;
    std::string error;
    EXPECT_TRUE(ReadGamessInputText(Lines(text), read, error)) << error << "\n" << text;
    return read;
}

} // namespace

TEST(GamessParam, DefaultTextIsTheDefaultSet)
{
    const std::vector<std::string> text = GetGamessKeywordDefault();
    EXPECT_TRUE(IsGamessKeyword(text));
    TGamessParam fromText;
    fromText.SetFromKeyword(text);
    // An empty difference means every key parsed from the default text equals the
    // default-constructed value.
    EXPECT_EQ(ParamDiff(fromText, TGamessParam()), std::vector<std::string>{});
    // Written again, the set keeps the placeholders and the $DATA layout.
    const std::vector<std::string> written = TGamessParam().GetKeyword();
    // GetKeyword leaves %ZMATDLC% and %NZVAR% unfilled; only GamessInputText replaces them, as
    // PlaceholdersFollowTheStructure checks.
    EXPECT_TRUE(HasLine(written, " $ZMAT %ZMATDLC% $END"));
    EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                            [](const std::string& l) { return l.find("NZVAR=%NZVAR%") != std::string::npos; }));
    const std::vector<std::string> tail(written.end() - 5, written.end());
    EXPECT_EQ(tail, (std::vector<std::string>{" $DATA", "%ZV_SAMPLE%", "%ZV_POINTGROUP%", "%ZV_XYZ%", " $END"}));
    // A $DATA block with a literal title and point group and no placeholders is not accepted as
    // keyword text.
    EXPECT_FALSE(IsGamessKeyword({" $CONTRL RUNTYP=ENERGY $END", " $DATA", "t", "C1", " $END"}));
}

TEST(GamessGroups, WrapsAtSixtyColumnsWithBlankContinuations)
{
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> lines;
    };
    const std::string w51(51, 'A'); // " $SCF" + " " + 51 = 57 columns, " $END" makes 62
    const std::string w54(54, 'B'); // " $SCF" + " " + 54 = 60 columns exactly
    // Wider than the sixty-column limit, to show that an overlong word is never split.
    const std::string w70(70, 'C');
    const Case cases[] = {
        {"short group on one line", {"DIRSCF=.T."}, {" $SCF DIRSCF=.T. $END"}},
        {"empty group", {}, {" $SCF $END"}},
        {"exactly sixty columns stays", {w54}, {" $SCF " + w54, " $END"}},
        {"$END moves to a continuation", {w51}, {" $SCF " + w51, " $END"}},
        {"a word longer than the width stays whole", {w70, "X=1"}, {" $SCF", " " + w70, " X=1 $END"}},
        {"words continue on blank-led lines",
         {"SCFTYP=RHF", "RUNTYP=OPTIMIZE", "COORD=UNIQUE", "MAXIT=200", "NZVAR=12", "DFTTYP=B3LYPV1R", "ICHARG=-1"},
         {" $SCF SCFTYP=RHF RUNTYP=OPTIMIZE COORD=UNIQUE MAXIT=200", " NZVAR=12 DFTTYP=B3LYPV1R ICHARG=-1 $END"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = WrapGamessGroup("SCF", c.words);
        EXPECT_EQ(lines, c.lines);
        // Every line after the first must start with a blank. The read-back below treats such
        // lines as continuations of the same group.
        for (size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k][0], ' ');
        // The wrapped lines are one group again, with every word.
        const std::vector<RGamessGroup> groups = ParseGamessGroups(lines);
        // ASSERT stops the case before groups[0] is indexed when the parse yields no group or
        // several groups.
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].name, "SCF");
        // The comparison is exact and in order, so wrapping may neither reorder, split nor drop
        // words.
        EXPECT_EQ(groups[0].words, c.words);
    }
}

TEST(GamessGroups, ReadsCommentsSpacedEqualsAndTextOutsideGroups)
{
    // The line before the first group belongs to no group. The text after "!" is dropped,
    // including its "$END", so CONTRL runs on to the next line's "$end".
    const std::vector<RGamessGroup> groups = ParseGamessGroups({
        "a line outside any group",
        " $contrl scftyp=uhf ! comment $END in a comment",
        "   mult = 3 icharg= -1 $end",
        " $DATA",
        "title ! kept",
        "C1",
        " $END",
        " $guess guess=huckel",
    });
    // The three groups are CONTRL, DATA and GUESS; the outside line and the commented "$END" add
    // none.
    ASSERT_EQ(groups.size(), 3u);
    // Keys are upper-cased but values keep their case ("uhf"). The spaced forms "mult = 3" and
    // "icharg= -1" each join into one word.
    EXPECT_EQ(groups[0].words, (std::vector<std::string>{"SCFTYP=uhf", "MULT=3", "ICHARG=-1"}));
    // $DATA content is kept as raw records, including the "!" part, rather than split into words.
    EXPECT_EQ(groups[1].records, (std::vector<std::string>{"title ! kept", "C1"}));
    EXPECT_EQ(groups[2].name, "GUESS"); // unclosed: runs to the end
    // A lowercase key still finds the value of the unclosed GUESS group.
    EXPECT_EQ(GamessWordValue(groups[2], "guess"), "huckel");
}

// Inputs generated for the fixture molecules read back to the same keyword
// set and the same atoms, in every coordinate form.
TEST(GamessInput, GeneratedInputsReadBackToTheSameKeywordsAndAtoms)
{
    // A named list of key/value settings applied with SetVal over the default set.
    struct Variant {
        const char* name;
        std::vector<std::pair<const char*, const char*>> values;
    };
    // The variants cover each COORD form (default, CART, ZMT, ZMTMPC), free text in CONTRL_OTHERS
    // and OTHERS, and boolean keys turned off.
    const Variant variants[] = {
        {"default", {}},
        {"cartesian energy with solvent", {{"COORD", "CART"}, {"RUNTYP", "ENERGY"}, {"SOLVNT", "WATER"}, {"SMD", "TRUE"}}},
        {"z-matrix with TDDFT", {{"COORD", "ZMT"}, {"TDDFT", "EXCITE"}, {"NSTATE", "5"}, {"HSSEND", ".T."}}},
        {"mopac-style z-matrix, ion", {{"COORD", "ZMTMPC"}, {"ICHARG", "1"}, {"MULT", "2"}, {"SCFTYP", "UHF"}}},
        {"free text and other groups",
         {{"CONTRL_OTHERS", "QMTTOL=1.0E-6 INTTYP=HONDO"}, {"OTHERS", " $ELPOT IEPOT=1 WHERE=PDC $END"},
          {"DIRSCF", "FALSE"}, {"ZMATDLC", "FALSE"}}},
        {"fragments", {{"COORD", "CART"}, {"OTHERS", " $FMO NFRAG=1 $END"}}},
    };
    for (const char* file : {"us2018_water_mp2.out", "us2018_dvb_gopt_a.out"}) {
        const TMainModel molecule = FixtureMolecule(file);
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(file) + ": " + v.name);
            TGamessParam param;
            // Values are passed as std::string; a bare string literal would convert to bool first
            // if a bool overload of SetVal exists.
            for (const auto& [key, value] : v.values) param.SetVal(key, std::string(value));
            const std::string text = GamessInputText(param.GetKeyword(), molecule);
            // No generated line may be wider than 80 columns.
            for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 80u) << line;

            const TMainModel read = ReadBack(text);
            TGamessParam back;
            // The reader stores the keyword text it found in m_strList1. Parsing that text must
            // give exactly the set that was written.
            back.SetFromKeyword(read.m_strList1);
            EXPECT_EQ(ParamDiff(back, param), std::vector<std::string>{});
            EXPECT_EQ(read.m_sample, molecule.m_sample);
            ASSERT_EQ(read.GetAtomCount(), molecule.GetAtomCount());
            // Both "ZMT" and "ZMTMPC" start with "ZMT". Their atoms are rebuilt from internal
            // coordinates, so only distances are compared for them and not positions.
            const bool zMatrix = param.GetValStr("COORD").starts_with("ZMT");
            for (int i = 0; i < molecule.GetAtomCount(); ++i) {
                EXPECT_EQ(read.m_Atoms[i].GetNumber(), molecule.m_Atoms[i].GetNumber());
                if (!zMatrix) {
                    EXPECT_TRUE(read.m_Atoms[i].GetPosition().IsSimilarTo(molecule.m_Atoms[i].GetPosition(), 1e-8));
                }
                // Every pair j<i is checked, so a distorted structure fails even when each atom's
                // element is right.
                for (int j = 0; j < i; ++j) EXPECT_NEAR(Distance(read, i, j), Distance(molecule, i, j), 1e-5);
            }
        }
    }
}

TEST(GamessInput, PlaceholdersFollowTheStructure)
{
    struct Case {
        const char* name;
        TMainModel model;
        const char* coord;
        std::string nzvar;
        bool dlc;
    };
    const TMainModel water = FixtureMolecule("us2018_water_mp2.out");
    // A linear molecule laid along z, with both O atoms 1.16 from the C.
    const TMainModel co2 = Molecule({{6, {0, 0, 0}}, {8, {0, 0, 1.16}}, {8, {0, 0, -1.16}}});
    const TMainModel argon = Molecule({{18, {0, 0, 0}}});
    const Case cases[] = {
        {"bent molecule", water, "UNIQUE", "NZVAR=3", true},
        {"linear molecule", co2, "CART", "NZVAR=4", true},
        {"one atom has no internal coordinates", argon, "UNIQUE", "NZVAR=0", false},
        {"z-matrix needs no delocalised coordinates", water, "ZMT", "NZVAR=3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGamessParam param;
        param.SetVal("COORD", std::string(c.coord));
        const std::string text = GamessInputText(param.GetKeyword(), c.model);
        EXPECT_NE(text.find(c.nzvar), std::string::npos) << text;
        EXPECT_EQ(text.find(" $ZMAT DLC=.T. AUTO=.T. $END") != std::string::npos, c.dlc) << text;
        // When no DLC is expected there is no $ZMAT group at all. Otherwise the first $ZMAT found
        // is the DLC one.
        EXPECT_EQ(text.find(" $ZMAT"), c.dlc ? text.find(" $ZMAT DLC") : std::string::npos);
        // Every %...% placeholder must have been filled.
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        EXPECT_NE(text.find("\nC1\n"), std::string::npos);
    }
}

TEST(GamessInput, ReadsHandWrittenInputsAndRefusesWhatItCannotTake)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int atoms;          // -1: refused
        const char* error;  // part of the message
    };
    // Inline basis lines and the blank line after each atom are skipped; COORD=CART with CNV
    // symmetry needs every atom listed. Unique atoms under CNV, z-matrix variables, a missing
    // $DATA and an empty atom list are each refused, with the given text in the message.
    const Case cases[] = {
        {"bohr units and an inline basis",
         {" $CONTRL UNITS=BOHR $END", " $DATA", "water", "C1", "O 8.0 0 0 0", "   N31 6", "", "H 1.0 0 1.4 1.1",
          "   N31 6", "", "H 1.0 0 -1.4 1.1", "   N31 6", "", " $END"},
         3, ""},
        {"cartesian with symmetry lists every atom",
         {" $CONTRL COORD=CART $END", " $DATA", "t", "CNV 2", "", "O 8 0 0 0", "H 1 0 .76 .59", "H 1 0 -.76 .59",
          " $END"},
         3, ""},
        {"symmetry-unique atoms beyond C1", {" $DATA", "t", "CNV 2", "", "O 8 0 0 0", "H 1 0 .76 .59", " $END"}, -1,
         "CNV"},
        {"z-matrix variables", {" $CONTRL COORD=ZMT $END", " $DATA", "t", "C1", "O", "H 1 ROH", " $END"}, -1, "row 2"},
        {"no $DATA", {" $CONTRL RUNTYP=ENERGY $END"}, -1, "$DATA"},
        {"no atoms", {" $DATA", "t", "C1", " $END"}, -1, "Coordinates not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMainModel model;
        // A sentinel title shows whether a refused read touched the model.
        model.m_sample = "unchanged";
        std::string error;
        const bool ok = ReadGamessInputText(c.lines, model, error);
        EXPECT_EQ(ok, c.atoms >= 0) << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(model.m_sample, "unchanged");
            continue;
        }
        ASSERT_EQ(model.GetAtomCount(), c.atoms);
        // Keyword text stored by a successful read must itself be recognised as a GAMESS keyword
        // set.
        EXPECT_TRUE(IsGamessKeyword(model.m_strList1));
    }
}

TEST(GamessInput, BohrUnitsAreConvertedBothWaysAndUnknownWordsKept)
{
    // Two H atoms 1.4 bohr apart; the $ELPOT group spans two lines.
    const TMainModel read = ReadBack(" $CONTRL UNITS=BOHR QMTTOL=1E-6 $END\n $ELPOT IEPOT=1\n WHERE=PDC $END\n"
                                     " $DATA\nx\nC1\nH 1 0 0 0\nH 1 0 0 1.4\n $END\n");
    // 1.4 bohr times the bohr length in ångström is about 0.740848 in model units.
    EXPECT_NEAR(Distance(read, 0, 1), 1.4 * 0.529177210903, 1e-9);
    TGamessParam param;
    param.SetFromKeyword(read.m_strList1);
    // CONTRL words without their own key land in CONTRL_OTHERS in source order, UNITS included.
    EXPECT_EQ(param.GetValStr("CONTRL_OTHERS"), "UNITS=BOHR QMTTOL=1E-6");
    // Unknown groups are kept verbatim under OTHERS, one entry per line.
    EXPECT_EQ(param.GetValSL("OTHERS"), (std::vector<std::string>{" $ELPOT IEPOT=1", " WHERE=PDC $END"}));
    EXPECT_FALSE(param.GetValBool("DIRSCF")); // absent keys stay unset
    // SCFTYP was not in the input, so it reads as empty.
    EXPECT_EQ(param.GetValStr("SCFTYP"), "");
    // Written again in bohr, the atoms stay where they were.
    EXPECT_NE(GamessInputText(read.m_strList1, read).find("  1.4000000000"), std::string::npos);
}
