// Gaussian keyword set and input files: keyword text in both directions,
// the input's column layout, and structures and keywords through a
// write-read round trip.
#include "fileio/FileIoFixtures.h"
#include "model/MainModel.h"
#include "solvers/GaussianGjf.h"
#include "solvers/GaussianParam.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// The cast through unsigned char keeps std::tolower defined for bytes above 127.
std::string LowerCaseForTest(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(GaussianParam, DefaultKeywordTextParses)
{
    TGaussianParam param(4);
    param.SetFromKeyword(TGaussianParam::GetInitialKeyword(4), {});
    // Values are stored in lowercase, and NPROC comes from the "%nprocshared" line.
    EXPECT_EQ(param.GetValStr("NPROC"), "4");
    EXPECT_EQ(param.GetValStr("HAMILTO"), "b3lyp");
    EXPECT_EQ(param.GetValStr("BASIS"), "6-31g*");
    EXPECT_EQ(param.GetValStr("CALCTYPE"), "opt");
    EXPECT_EQ(param.GetValStr("POP"), "full");
    EXPECT_TRUE(param.GetValBool("GFPRINT"));
    EXPECT_EQ(param.GetValStr("CHARGE"), "0");
    EXPECT_EQ(param.GetValStr("MULTIPLICITY"), "1");
    EXPECT_EQ(param.GetValSL("LINK0"), std::vector<std::string>{"!%chk=temp"});
    EXPECT_EQ(param.GetSample(), "Zelvane");
    // The charge line keeps a trailing blank, and the coordinates are left as the %ZV_XYZ%
    // placeholder.
    EXPECT_EQ(param.GetKeyword(),
              (std::vector<std::string>{"%nprocshared=4", "!%chk=temp", "# b3lyp/6-31g* opt pop=full gfprint", "",
                                        "Zelvane", "", "0 1 ", "%ZV_XYZ%"}));
}

TEST(GaussianParam, OptimisationCyclesFoldIntoTheJobAndBack)
{
    // OPTCYC is folded into the opt options as maxcyc, after any options already in parentheses.
    // Empty cycles leave the job as it is, and IRC ignores cycles.
    struct RCase {
        const char* calc;
        const char* cycles;
        const char* job;
    } cases[] = {{"opt", "100", "opt=(maxcyc=100)"},
                 {"opt=tight", "200", "opt=(tight,maxcyc=200)"},
                 {"opt=(ts,noeigentest,calcfc)", "400", "opt=(ts,noeigentest,calcfc,maxcyc=400)"},
                 {"opt=tight", "", "opt=tight"},
                 {"irc=(forward,maxpoint=20,stepsize=5,calcfc)", "100", "irc=(forward,maxpoint=20,stepsize=5,calcfc)"}};
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.calc);
        TGaussianParam param;
        param.SetVal("HAMILTO", std::string("HF"));
        param.SetVal("CALCTYPE", std::string(c.calc));
        param.SetVal("OPTCYC", std::string(c.cycles));
        EXPECT_EQ(param.GetRoute(), std::string("# HF ") + c.job + " ");
        TGaussianParam back;
        back.SetFromKeyword(param.GetKeyword(), {});
        EXPECT_EQ(back.GetValStr("CALCTYPE"), c.calc);
        // Only opt types are expected to split maxcyc back out into OPTCYC.
        if (std::string(c.calc).starts_with("opt")) {
            EXPECT_EQ(back.GetValStr("OPTCYC"), c.cycles);
        }
    }
}

TEST(GaussianParam, MethodsWithoutBasisAndRouteWrapping)
{
    TGaussianParam param;
    param.SetVal("BASIS", std::string("6-31G*"));
    param.SetVal("CALCTYPE", std::string("opt"));
    // These semi-empirical methods are written without the basis, though BASIS is set.
    for (const char* method : {"AM1", "pm3mm", "PM7", "INDO", "CNDO"}) {
        param.SetVal("HAMILTO", std::string(method));
        EXPECT_EQ(param.GetRoute(), std::string("# ") + method + " opt ");
    }
    param.SetVal("HAMILTO", std::string("ZINDO(nstates=10)"));
    EXPECT_EQ(param.GetRoute(), "# ZINDO(nstates=10)  "); // no job type
    // MP2 still needs a basis.
    EXPECT_TRUE(TGaussianParam::DoNeedBasis("MP2"));

    param.SetVal("HAMILTO", std::string("B3LYP"));
    param.SetVal("OTHERS", std::string("iop(3/33=1,5/33=3) integral=ultrafine density=current " +
                                       std::string(70, 'x') + " symmetry=loose"));
    param.SetVal("SCRF", std::string("scrf=(smd,solvent=CH2ClCH2Cl)"));
    const auto lines = param.GetKeywordBase();
    size_t routeLines = 0;
    for (const std::string& line : lines) {
        // Only the 70-character word may pass 60 columns, on a line of its own.
        if (line.size() > 60) {
            EXPECT_EQ(line, std::string(70, 'x')); // a longer word stands alone
        }
        // This counts the "#" line and the non-empty lines after it up to the first blank (at most
        // 10). The route must wrap onto at least three lines.
        if (line.starts_with("#") || (routeLines > 0 && !line.empty() && routeLines < 10)) ++routeLines;
        if (line.empty()) break;
    }
    EXPECT_GE(routeLines, 3u);
    TGaussianParam back;
    back.SetFromKeyword(param.GetKeyword(), {});
    // Read back, the route words come out lowercased.
    EXPECT_EQ(back.GetValStr("SCRF"), "scrf=(smd,solvent=ch2clch2cl)");
    EXPECT_EQ(back.GetValStr("BASIS"), "6-31g*");
    // OTHERS reads back lowercased and ends with one blank.
    EXPECT_EQ(back.GetValStr("OTHERS"), LowerCaseForTest(param.GetValStr("OTHERS")) + " ");
}

TEST(GaussianParam, EveryItemSurvivesTheKeywordText)
{
    TGaussianParam param(8);
    // The values are given in the form the reader produces, so each must read back unchanged.
    const std::vector<std::pair<const char*, std::string>> values{
        {"PRINT", "p"},          {"HAMILTO", "m062x"},        {"BASIS", "aug-cc-pvdz"}, {"POP", "(full,npa)"},
        {"CALCTYPE", "opt=modredundant"}, {"OPTCYC", "200"}, {"FREQ", "freq=raman"},   {"CHARGE", "-1"},
        {"MULTIPLICITY", "2"},   {"ONIOMCM", "0 1 0 1"},      {"TD", "td=(nstates=10)"}, {"NMR", "nmr=giao"},
        {"SCF", "scf=xqc"},      {"SCRF", "scrf=(pcm,solvent=water)"}, {"DISPERSION", "gd3bj"},
        {"OTHERS", "int=ultrafine "}};
    for (const auto& [key, value] : values) param.SetVal(key, value);
    for (const char* flag : {"GFINPUT", "GFPRINT", "NOSYMM", "GUESSREAD", "FCHK"}) param.SetVal(flag, true);
    param.SetVal("LINK0", std::vector<std::string>{"%chk=job.chk", "%mem=2GB"});
    param.SetVal("COMMENT", std::vector<std::string>{"first", "second title"});
    // Z-Matrix format makes the keyword text end in %ZV_ZMAT% instead of %ZV_XYZ%.
    param.SetVal("FORMAT", std::string("Z-Matrix"));
    const std::vector<std::string> text2{"", "--Link1--", "# hf geom=check"};
    TGaussianParam back;
    std::vector<std::string> keyword = param.GetKeyword();
    EXPECT_EQ(keyword.back(), "%ZV_ZMAT%");
    keyword.pop_back();
    // TEXT2 is passed in separately and must be kept verbatim.
    back.SetFromKeyword(keyword, text2);
    for (const auto& [key, value] : values) EXPECT_EQ(back.GetValStr(key), value) << key;
    for (const char* flag : {"GFINPUT", "GFPRINT", "NOSYMM", "GUESSREAD", "FCHK"}) EXPECT_TRUE(back.GetValBool(flag));
    EXPECT_EQ(back.GetValStr("NPROC"), "8");
    EXPECT_EQ(back.GetValSL("LINK0"), (std::vector<std::string>{"%chk=job.chk", "%mem=2GB"}));
    // With two comment lines, the sample is the last one.
    EXPECT_EQ(back.GetSample(), "second title");
    EXPECT_EQ(back.GetValSL("TEXT2"), text2);
}

// The model has O, H and a distant Cl in ONIOM layer "L", with bonds from ConnectBondsAll. The
// default keyword text is extended by a blank and a %ZV_PREFIX%.esp line, to test text after the
// coordinates.
TMainModel Water()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O", 0, 0, 0.1173));
    model.m_Atoms.Add(RAtom::Create("H", 0, 0.7572, -0.4692));
    model.m_Atoms.Add(RAtom::Create("Cl", -123.456789012345, 0.7572, -0.4692));
    model.m_Atoms[2].m_oniom = "L";
    model.ConnectBondsAll();
    TGaussianParam param;
    param.SetFromKeyword(TGaussianParam::GetInitialKeyword(2), {});
    model.m_strList1 = param.GetKeyword();
    model.m_strList1.push_back("");
    model.m_strList1.push_back("%ZV_PREFIX%.esp");
    return model;
}

TEST(GaussianGjf, CartesianColumnsAndTheTextAfterThem)
{
    ScopedUserHome home;
    std::string error;
    // The file path's name "water" becomes the value of %ZV_PREFIX%.
    const auto lines = TGaussianFileIO::GetGJFLines("/tmp/water.gjf", Water(), false, error);
    ASSERT_TRUE(error.empty()) << error;
    // The element sits in 3 columns and each coordinate in 16, with 11 decimals, or 10 for
    // -123.456789012345 to fit. The ONIOM layer closes the row, and a blank ends the coordinates
    // before the keyword's own blank and "water.esp".
    const std::vector<std::string> expected{
        "%nprocshared=2", "!%chk=temp", "# b3lyp/6-31g* opt pop=full gfprint", "", "Zelvane", "", "0 1 ",
        "O  0.00000000000   0.00000000000   0.11730000000   ",
        "H  0.00000000000   0.75720000000   -0.46920000000  ",
        "Cl -123.4567890123 0.75720000000   -0.46920000000  L",
        "", "", "water.esp"};
    EXPECT_EQ(lines, expected);
}

TEST(GaussianGjf, RefusalsLeaveNothingWritten)
{
    ScopedUserHome home;
    TMainModel model = Water();
    std::string error;
    // Keyword text that is not Gaussian input is refused, and no lines are returned.
    model.m_strList1 = {"&control", "/", "%ZV_COORD%"};
    EXPECT_TRUE(TGaussianFileIO::GetGJFLines("a.gjf", model, false, error).empty());
    EXPECT_EQ(error, "Keyword for Gaussian is not set. Configure Gaussian keyword in advance.");
    // Coordinates written as %ZV_COORD% are refused with a message naming the two placeholders
    // allowed.
    model.m_strList1 = {"# hf", "", "t", "", "0 1", "%ZV_COORD%"};
    error.clear();
    EXPECT_TRUE(TGaussianFileIO::GetGJFLines("a.gjf", model, false, error).empty());
    EXPECT_EQ(error, "ERROR: Use %ZV_XYZ% or %ZV_ZMAT% for gjf file instead of %ZV_COORD%.");
}

TEST(GaussianGjf, AutoChargeCountsAmmoniumAndAlkoxide)
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("N", 0, 0, 0));
    for (const RVector3& v : {RVector3{1, 0, 0}, RVector3{-1, 0, 0}, RVector3{0, 1, 0}, RVector3{0, -1, 0}})
        model.m_Atoms.Add(RAtom::Create("H", v));
    for (int h = 1; h <= 4; ++h) model.AddBond(0, h);
    // N with four bonded H gives +1.
    EXPECT_EQ(TGaussianFileIO::EstimateFormalCharge(model), 1);
    model.m_Atoms.Add(RAtom::Create("O", 5, 0, 0));
    model.m_Atoms.Add(RAtom::Create("C", 6.4, 0, 0));
    model.AddBond(5, 6);
    // The O bonded only to C gives -1, bringing the total back to 0.
    EXPECT_EQ(TGaussianFileIO::EstimateFormalCharge(model), 0);
    std::string error;
    model.m_strList1 = {"# hf", "", "t", "", "0 1", "%ZV_XYZ%"};
    const auto lines = TGaussianFileIO::GetGJFLines("a.gjf", model, true, error);
    EXPECT_EQ(lines[4], "0 1");
}

// Written and read back: same atoms, same keyword text.
void ExpectRoundTrip(const TMainModel& model, const std::string& file, double tolerance)
{
    ASSERT_TRUE(TGaussianFileIO::SaveGJF(file, model, false));
    TMainModel back;
    std::string error;
    ASSERT_TRUE(TGaussianFileIO::ReadGJF(file, back, error)) << error;
    ASSERT_EQ(back.GetAtomCount(), model.GetAtomCount());
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        EXPECT_EQ(back.m_Atoms[i].GetElement(), model.m_Atoms[i].GetElement());
        EXPECT_EQ(back.m_Atoms[i].m_oniom, model.m_Atoms[i].m_oniom);
        for (int j = 0; j < i; ++j) EXPECT_NEAR(back.GetAtomDistance(i, j), model.GetAtomDistance(i, j), tolerance);
    }
    // Trailing lines that are empty or all blanks are dropped on both sides before the keyword
    // texts are compared.
    auto trimmed = [](std::vector<std::string> lines) {
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
        return lines;
    };
    EXPECT_EQ(trimmed(back.m_strList1), trimmed(model.m_strList1));
}

TEST(GaussianGjf, FixtureInputsRoundTrip)
{
    ScopedUserHome home;
    for (const char* name : {"g16_dvb_gopt.gjf", "g09_dvb_gopt_crlf.gjf"}) {
        SCOPED_TRACE(name);
        TMainModel model;
        std::string error;
        ASSERT_TRUE(TGaussianFileIO::ReadGJF(FixturePath(std::string("gaussian/") + name), model, error)) << error;
        ASSERT_EQ(model.GetAtomCount(), 20);
        EXPECT_EQ(model.m_sample, "Title Card Required");
        // The 20 bonds come from the read, not from the file's coordinate lines.
        EXPECT_EQ(model.GetBondCount(), 20);
        EXPECT_NEAR(model.GetAtomDistance(0, 1), 1.39155762, 1e-7); // B1
        // A z-matrix input keeps its coordinates as the %ZV_ZMAT% placeholder.
        EXPECT_NE(std::find(model.m_strList1.begin(), model.m_strList1.end(), "%ZV_ZMAT%"), model.m_strList1.end());
        // The z-matrix round trip uses a looser tolerance (1e-6) than the Cartesian ones (1e-10).
        ExpectRoundTrip(model, home.File("zmat.gjf"), 1e-6);

        // The same structure as Cartesian coordinates.
        for (std::string& line : model.m_strList1)
            if (line == "%ZV_ZMAT%") line = "%ZV_XYZ%";
        // The placeholder switch alone makes the writer emit Cartesian coordinates; a .com name is
        // accepted too.
        ExpectRoundTrip(model, home.File("xyz.com"), 1e-10);
    }
    TMainModel water = Water();
    water.m_strList1.pop_back();
    ExpectRoundTrip(water, home.File("water.gjf"), 1e-10);
}

TEST(GaussianGjf, ConstantsAndOniomInZMatrix)
{
    ScopedUserHome home;
    // R2 and R3 sit in the section after the first blank line, A3 in the one after the next. The
    // trailing "H" on row 3 is that atom's ONIOM layer.
    const std::string file = home.Write("c.gjf", "# hf opt=z-matrix\n\nt\n\n0 1\nO\nH 1 R2\nH 1 R3 2 A3 H\n\n"
                                                 "R2  0.96\nR3  0.96\n\nA3  104.5\n\n");
    TMainModel model;
    std::string error;
    ASSERT_TRUE(TGaussianFileIO::ReadGJF(file, model, error)) << error;
    ASSERT_EQ(model.GetAtomCount(), 3);
    // The angle H-O-H, with O as the middle atom, is 104.5.
    EXPECT_NEAR(model.GetAtomAngle(1, 0, 2), 104.5, 1e-9);
    // A3, in the second section, is marked "0", and R3, in the first, is marked "1".
    EXPECT_EQ(model.m_ZMatrix[2].m_lopt[1], "0");
    EXPECT_EQ(model.m_ZMatrix[2].m_lopt[0], "1");
    EXPECT_EQ(model.m_Atoms[2].m_oniom, "H");
    std::string unused;
    const auto lines = TGaussianFileIO::GetGJFLines(file, model, false, unused);
    // This takes eleven lines starting after the charge line: the rows, both sections with 9
    // decimals, and the trailing blanks.
    const std::vector<std::string> block(lines.begin() + 5, lines.begin() + 16);
    EXPECT_EQ(block, (std::vector<std::string>{"O ", "H  1 R2", "H  1 R3 2 A3 H", "", "R2  0.960000000",
                                                "R3  0.960000000", "", "A3  104.5000000", "", "", ""}));

    // Row 2 refers to atom 2, which is not defined yet, so the read fails and names "Z-matrix row
    // 2".
    EXPECT_FALSE(TGaussianFileIO::ReadGJF(home.Write("bad.gjf", "# hf\n\nt\n\n0 1\nO\nH 2 R2\n\nR2 1.0\n"), model,
                                          error));
    EXPECT_NE(error.find("Z-matrix row 2"), std::string::npos);
    EXPECT_EQ(model.GetAtomCount(), 3); // kept
}

} // namespace
