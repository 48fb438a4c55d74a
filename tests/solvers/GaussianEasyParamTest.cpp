/*
 * Tests how TGaussianEasyParam turns a few choices into a raw TGaussianParam through
 * UpdateRawParam. The choices are the calculation type, property, method and basis, plus scan and
 * solvent options. The results are the route, the LINK0 lines and the TEXT2 text that holds linked
 * jobs. TDefaultRaw gives each case the default keyword text for 2 processors, and TEasy applies
 * the four main choices. Questions raised during UpdateRawParam are captured by ScopedRecording,
 * whose preset answers steer the outcome. The scan-line builders and the blank line that ends a
 * written linked job are checked too.
 */
#include "solvers/GaussianEasyParam.h"
#include "model/MainModel.h"
#include "solvers/GaussianGjf.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using TLines = std::vector<std::string>;

// The raw set as a fresh dialog holds it: the built-in default keyword text.
struct TDefaultRaw : TGaussianParam {
    TDefaultRaw() : TGaussianParam(2) { SetFromKeyword(GetInitialKeyword(2), {}); }
};

struct TEasy : TGaussianEasyParam {
    TEasy(const char* calc, const char* property, const char* method = "B3LYP", const char* basis = "6-31G*")
        : TGaussianEasyParam(2)
    {
        // Choose is static so the same four settings can be applied to an existing
        // TGaussianEasyParam.
        Choose(*this, calc, property, method, basis);
    }
    static void Choose(TGaussianEasyParam& easy, const char* calc, const char* property, const char* method,
                       const char* basis);
};

void TEasy::Choose(TGaussianEasyParam& easy, const char* calc, const char* property, const char* method,
                   const char* basis)
{
    easy.SetVal("CALCTYPE", std::string(calc));
    easy.SetVal("PROPERTY", std::string(property));
    easy.SetVal("HAMILT", std::string(method));
    easy.SetVal("BASIS", std::string(basis));
}

// A property job linked after the main one, reading all else from the checkpoint.
TLines AllCheckJob(const std::string& route, const char* chk = "%chk=temp")
{
    // These are the expected lines of a linked job: separator, process count, checkpoint line and
    // route. The ChargeCoupling case passes the default "!%chk=temp" instead.
    return {"--Link1--", "%nprocshared=2", chk, route};
}

} // namespace

TEST(GaussianEasyParam, EveryCalculationTypeAndPropertyGivesItsRoute)
{
    struct Case {
        const char *calc, *property, *method, *basis;
        std::string route;
        TLines link0, text2;
    };
    // In "temp" the leading "!" of the default checkpoint line is gone; "untouched" keeps the
    // default line.
    const TLines temp{"%chk=temp"}, untouched{"!%chk=temp"};
    // ENERGY adds no job word, which leaves two blanks in the route. B3LYP-D3 becomes B3LYP plus
    // empiricaldispersion=gd3. After OPT or OPTTS, TD and NMR move to a linked job that reads
    // geometry and guess from the checkpoint.
    const Case cases[] = {
        {"OPT", "NONE", "B3LYP", "6-31G*", "# B3LYP/6-31G* opt pop=full gfprint ", temp, {}},
        {"ENERGY", "IR", "B3LYP", "6-31G*", "# B3LYP/6-31G*  pop=full gfprint freq ", temp, {}},
        {"OPT", "IRRaman", "B3LYP-D3", "6-31G*",
         "# B3LYP/6-31G* opt pop=full gfprint freq=raman empiricaldispersion=gd3 ", temp, {}},
        {"ENERGY", "TD", "B3LYP", "6-31G*", "# B3LYP/6-31G*  pop=full gfprint td=(nstates=10) ", temp, {}},
        {"OPT", "TD", "B3LYP", "6-31G*", "# B3LYP/6-31G* opt ", temp,
         AllCheckJob("# B3LYP/6-31G* td=(nstates=10) guess=read geom=allcheck pop=full gfprint")},
        {"OPTTS", "NMR", "B3LYP", "6-31G*", "# B3LYP/6-31G* opt=(ts,noeigentest,calcfc) ", temp,
         AllCheckJob("# B3LYP/6-31G* nmr guess=read geom=allcheck pop=full gfprint")},
        {"ENERGY", "NMR", "B3LYP", "6-31G*", "# B3LYP/6-31G*  pop=full gfprint nmr ", temp, {}},
        {"ENERGY", "RESP", "HF", "6-31G*", "#p HF/6-31G*  pop=mk gfprint scf=tight iop(6/41=10,6/42=17,6/50=1)",
         temp, {"%ZV_PREFIX%.esp"}},
        // The property applies only after OPT and ENERGY for TDDFT, and never
        // after the types that set up their own jobs.
        {"OPTTS", "TD", "B3LYP", "6-31G*", "# B3LYP/6-31G* opt=(ts,noeigentest,calcfc) pop=full gfprint ", untouched, {}},
        {"OPTTD", "IR", "B3LYP", "6-31G*", "# B3LYP/6-31G* opt pop=full gfprint td ", untouched, {}},
        {"IRC", "IR", "PM6", "6-31G*", "# PM6 irc=(forward,maxpoint=20,stepsize=5,calcfc) gfprint ", untouched, {}},
        {"ChargeCoupling", "NMR", "B3LYP", "6-31G*", "# B3LYP/6-31G*  pop=full nosymm ", untouched,
         AllCheckJob("# B3LYP/6-31G* geom=allcheck guess=read nosymm iop(3/33=1,5/33=3)", "!%chk=temp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.calc) + "/" + c.property);
        TDefaultRaw raw;
        // A true result means the choices were applied to raw.
        ASSERT_TRUE(TEasy(c.calc, c.property, c.method, c.basis).UpdateRawParam(raw));
        EXPECT_EQ(raw.GetRoute(), c.route);
        EXPECT_EQ(raw.GetValSL("LINK0"), c.link0);
        EXPECT_EQ(raw.GetValSL("TEXT2"), c.text2);
    }
}

TEST(GaussianEasyParam, ReorganisationEnergyLinksThreeJobsOfTheIon)
{
    struct Case {
        const char* calc;
        const char* ion;
        int ionCharge;
    };
    // The cation has charge +1 and the anion -1; both are written as doublets.
    for (const Case& c : {Case{"ReorgCation", "Cation", 1}, Case{"ReorgAnion", "Anion", -1}}) {
        SCOPED_TRACE(c.calc);
        TEasy easy(c.calc, "IR");
        easy.SetVal("SCRF", std::string("scrf=(pcm,solvent=Water)"));
        TDefaultRaw raw;
        ASSERT_TRUE(easy.UpdateRawParam(raw));
        // The main job is a neutral optimisation; the IR property adds nothing here.
        EXPECT_EQ(raw.GetRoute(), "# B3LYP/6-31G* opt scrf=(pcm,solvent=Water) ");
        const std::string route = "# B3LYP/6-31G* geom=check scrf=(pcm,solvent=Water)";
        const std::string ion = std::to_string(c.ionCharge) + " 2";
        const TLines head{"--Link1--", "%nprocshared=2", "%chk=temp"};
        TLines expected;
        // There are three linked jobs: the ion's energy at the neutral geometry, the ion's
        // optimisation, then the neutral energy at the ion's geometry. Each is the head followed
        // by route, blank, title, blank, charge line and blank.
        for (const auto& [jobRoute, title, chargeLine] :
             {std::tuple{route, std::string(c.ion) + " energy//Neutral Geometry", ion},
              std::tuple{route + " opt", std::string(c.ion) + " optimization", ion},
              std::tuple{route, "Neutral energy//" + std::string(c.ion) + " Geometry", std::string("0 1")}}) {
            expected.insert(expected.end(), head.begin(), head.end());
            for (const std::string& line : {jobRoute, std::string(), title, std::string(), chargeLine, std::string()})
                expected.push_back(line);
        }
        expected.pop_back(); // the text keeps no trailing blank line; the input writer ends it
        EXPECT_EQ(raw.GetValSL("TEXT2"), expected);
    }
}

TEST(GaussianEasyParam, ScanNeedsItsAtomsAndRespAsksOffTheUsualLevel)
{
    TEasy easy("OPT", "NONE");
    easy.SetVal("SCAN", true);
    easy.SetVal("SCANTYPE", std::string("Angle"));
    easy.SetVal("STEP", std::string("5"));
    TDefaultRaw raw;
    const TLines before = raw.GetKeyword();
    {
        ScopedRecording recording;
        // An angle scan needs three atoms. With two, the call is refused with one message and raw
        // keeps its keyword text.
        EXPECT_FALSE(easy.UpdateRawParam(raw, {0, 1}));
        EXPECT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(raw.GetKeyword(), before);
    }
    // The zero-based atoms 0, 1, 3 are written one-based as "1 2 4"; the step size "5" is written
    // as "5." after the 10 steps.
    ASSERT_TRUE(easy.UpdateRawParam(raw, {0, 1, 3}));
    EXPECT_EQ(raw.GetRoute(), "# B3LYP/6-31G* opt=modredundant gfprint nosymm ");
    EXPECT_EQ(raw.GetValSL("TEXT2"), TLines{"A 1 2 4 S 10 5."});

    // Declining the level question leaves the set as it was.
    TDefaultRaw resp;
    ScopedRecording recording;
    // Answers are used in order: No refuses the first RESP request and leaves the set as before,
    // Yes lets the second one apply.
    recording.answers = {EMsgResult::No, EMsgResult::Yes};
    EXPECT_FALSE(TEasy("ENERGY", "RESP").UpdateRawParam(resp));
    EXPECT_EQ(resp.GetKeyword(), before);
    EXPECT_TRUE(TEasy("ENERGY", "RESP").UpdateRawParam(resp));
    ASSERT_EQ(recording.messages.size(), 2u);
    EXPECT_EQ(recording.messages[0].text,
              "RESP charges are usually calculated at the HF/6-31G* level.\nAre you sure you want to continue?");
    EXPECT_EQ(resp.GetValStr("POP"), "mk");
}

TEST(GaussianEasyParam, ScanLinesFromAtomsAndFromStoredDefinitions)
{
    struct Case {
        std::vector<int> atoms;
        int steps;
        const char* size;
        const char* line;
    };
    // The letter follows the atom count (B, A, D). An angle size of "10" is written "10.", while
    // other sizes stay as given.
    for (const Case& c : {Case{{1, 2}, 10, "0.1", "B 1 2 S 10 0.1"}, Case{{3, 1, 2}, 5, "10", "A 3 1 2 S 5 10."},
                          Case{{1, 2, 3, 4}, 36, "10.0", "D 1 2 3 4 S 36 10.0"}})
        EXPECT_EQ(GaussianScanLine(c.atoms, c.steps, c.size), c.line);

    struct Definition {
        const char* text;
        std::optional<std::string> line;
    };
    // The stored text is colon-separated: two fields, then scan type, steps, size, and four
    // zero-based atoms with -1 for unused ones. Non-numeric steps, a -1 where an atom is needed,
    // or too few fields give nullopt.
    for (const Definition& d : {Definition{"a:b:1:10:0.1:0:1:-1:-1", "B 1 2 S 10 0.1"},
                                Definition{"a:b:2:5:3:2:0:1:-1", "A 3 1 2 S 5 3."},
                                Definition{"a:b:3:36:10:0:1:2:3", "D 1 2 3 4 S 36 10."},
                                Definition{"a:b:1:ten:0.1:0:1:-1:-1", std::nullopt},
                                Definition{"a:b:1:10:0.1:0:-1:-1:-1", std::nullopt},
                                Definition{"a:b:1:10:0.1", std::nullopt}})
        EXPECT_EQ(GaussianScanLineOf(d.text), d.line) << d.text;
}

// The written input ends the last linked job's route with a blank line, as
// the program needs, though the stored text drops it.
TEST(GaussianEasyParam, LinkedJobInputEndsWithABlankLine)
{
    TDefaultRaw raw;
    // OPT with TD puts the TD job into TEXT2 as a linked job.
    ASSERT_TRUE(TEasy("OPT", "TD").UpdateRawParam(raw));
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("H"));
    model.m_Atoms.Add(RAtom::Create("H"));
    model.m_Atoms[1].SetPosition({0.74, 0, 0});
    model.m_strList1 = raw.GetKeyword();
    TempDir dir;
    const std::string file = dir.File("h2.gjf");
    ASSERT_TRUE(TGaussianFileIO::SaveGJF(file, model, false));
    const std::string text = ReadText(file);
    EXPECT_TRUE(text.ends_with("geom=allcheck pop=full gfprint\n\n")) << text;
}
