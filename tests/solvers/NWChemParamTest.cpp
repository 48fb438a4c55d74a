/*
 * Tests the NWChem input generator in three parts: the default keyword lines, the round trip from
 * a TNWChemParam's settings to keyword text and back, and the final input text. In that text the
 * model's atoms replace the placeholder line; the job script and configuration text are checked
 * there too. Each test builds its own parameter set or model, so no state is shared between them.
 */
#include "model/MainModel.h"
#include "solvers/NWChemJob.h"
#include "solvers/NWChemParam.h"
#include "solvers/ParamItem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// True only when some element equals line exactly, leading blanks included, so "  xc B3LYP" would
// not match "xc B3LYP".
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(NWChemParam, DefaultIsAB3lypOptimisation)
{
    const std::vector<std::string> keyword = GetNWChemKeywordDefault();
    EXPECT_TRUE(HasLine(keyword, "  xc B3LYP"));
    EXPECT_TRUE(HasLine(keyword, "  * library 6-31G*"));
    EXPECT_EQ(keyword.back(), "task dft optimize");
    EXPECT_TRUE(IsNWChemKeyword(keyword));
    EXPECT_FALSE(IsNWChemKeyword({"title \"x\"", "task scf energy"})); // nowhere to put the atoms
}

// Each setting written as keywords reads back to the same setting, and the
// task lines are what NWChem is told to do.
TEST(NWChemParam, KeywordTextReadsBackToTheSameSettings)
{
    // One row per theory and task pairing. The expected lines only need to appear somewhere in the
    // output, in any order, and an empty roots string means no NROOTS value is set.
    struct Case {
        const char* theory;
        const char* task;
        const char* mult;
        const char* roots;
        std::vector<std::string> expectedLines;
    };
    // Each row has its own worked case. A property task adds mulliken. Mult 2 under DFT writes
    // "mult 2". Five roots add a second TDDFT task. optimize+freq becomes two task lines. An SCF
    // triplet (mult 3) becomes two open shells with uhf.
    const Case cases[] = {
        {"dft", "property", "1", "", {"task dft property", "  mulliken"}},
        {"dft", "freq", "2", "", {"task dft freq", "  mult 2"}},
        {"dft", "energy", "1", "5", {"  nroots 5", "task dft energy", "task tddft energy"}},
        {"scf", "optimize+freq", "1", "", {"task scf optimize", "task scf freq"}},
        {"scf", "energy", "3", "", {"  nopen 2", "  uhf", "task scf energy"}},
        {"mp2", "optimize", "1", "", {"task mp2 optimize"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theory) + " " + c.task);
        TNWChemParam param;
        param.SetVal("THEORY", c.theory);
        param.SetVal("TASK", c.task);
        param.SetVal("MULT", c.mult);
        param.SetVal("NROOTS", c.roots);
        param.SetVal("BASIS", "STO-3G");
        param.SetVal("CHARGE", "-1");
        param.SetVal("TITLE", "a b");
        // The extra keyword lines are joined into one value, so the round trip also covers a
        // multi-line OTHERS entry.
        param.SetVal("OTHERS", JoinParamLines({"driver", "  maxiter 50", "end"}));
        const std::vector<std::string> keyword = param.GetKeyword();
        for (const std::string& line : c.expectedLines) EXPECT_TRUE(HasLine(keyword, line)) << line;
        TNWChemParam read;
        read.SetFromKeyword(keyword);
        for (const char* key : {"THEORY", "TASK", "MULT", "BASIS", "CHARGE", "TITLE", "OTHERS"})
            EXPECT_EQ(read.GetValStr(key), param.GetValStr(key)) << key;
        // For dft rows the read-back NROOTS must equal the row's roots ("5" in the TDDFT row);
        // rows of any other theory must read back an empty string.
        EXPECT_EQ(read.GetValStr("NROOTS"), std::string(c.theory) == "dft" ? c.roots : "");
    }
}

TEST(NWChemParam, InputPutsTheAtomsAtThePlaceholder)
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create(8, RVector3{0, 0, 0.1}));
    model.m_Atoms.Add(RAtom::Create(1, RVector3{0.78, 0, -0.45}));
    // The "%ZV_XYZ%" line is replaced by one line per atom: two blanks, the element symbol, then
    // three coordinates with eight decimals separated by two blanks. Oxygen at z 0.1 gives "  O
    // 0.00000000  0.00000000  0.10000000", and every line of the result ends in a newline.
    const std::string text = NWChemInputText({"geometry units angstroms", "%ZV_XYZ%", "end", "task scf"}, model);
    EXPECT_EQ(text, "geometry units angstroms\n  O  0.00000000  0.00000000  0.10000000\n"
                    "  H  0.78000000  0.00000000  -0.45000000\nend\ntask scf\n");
    EXPECT_NE(NWChemJobScript().find("\"$NWCHEM_BIN\" nw.nw > nw.out"), std::string::npos);
    // A binary path holding a blank is expected single-quoted in the configuration, with the
    // process count on the next line.
    EXPECT_NE(NWChemJobConf("/opt/my nw/nwchem", 2, true).find("NWCHEM_BIN='/opt/my nw/nwchem'\nNUM_PROC=2"),
              std::string::npos);
}
