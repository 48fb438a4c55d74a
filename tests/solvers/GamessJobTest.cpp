/*
 * Tests writing a GAMESS job folder and the names and configuration text it uses.
 * WriteGamessJobFiles takes the model, the parameter set, its keyword text and a process count. It
 * fills an RSaveProjResult with the script and output names. The input it writes is read back with
 * ReadGamessInputText, and the stored settings are reloaded with LoadChild and compared.
 * GamessJobOption and GamessJobConf are checked on their own.
 */
#include "model/MainModel.h"
#include "jobs/WorkDirNode.h"
#include "solvers/GamessInput.h"
#include "solvers/GamessJob.h"
#include "solvers/GamessParam.h"
#include "support/TempDir.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <filesystem>

// A job folder holds the structure, the settings, the input with the atoms
// and filled placeholders, the configuration and the script.
TEST(GamessJob, FolderHoldsInputSettingsAndScript)
{
    TMainModel water;
    water.m_sample = "water job";
    // A bent three-atom molecule, so the filled input must say NZVAR=3 (3N-6).
    water.m_Atoms.Add(RAtom::Create(8, RVector3{0, 0, 0.1}));
    water.m_Atoms.Add(RAtom::Create(1, RVector3{0.78, 0, -0.45}));
    water.m_Atoms.Add(RAtom::Create(1, RVector3{-0.78, 0, -0.45}));
    TGamessParam param;
    param.SetVal("RUNTYP", std::string("HESSIAN"));
    param.SetVal("ICHARG", std::string("0"));
    const std::vector<std::string> keyword = param.GetKeyword();

    TempDir dir;
    RSaveProjResult files;
    // The 4 is the process count that appears as NUM_PROC=4 in gms_conf.sh.
    ASSERT_TRUE(WriteGamessJobFiles(dir.Path().string(), water, param, keyword, 4, true, files, true));
    for (const char* name : {"input.zvm", "used.gmsset", "gms.inp", "gms_conf.sh", "run.sh"})
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
    EXPECT_EQ(files.m_sJobScript, "run.sh");
    EXPECT_EQ(files.m_sJobOutput, "gms.out");

    const std::string input = ReadText(dir.File("gms.inp"));
    EXPECT_NE(input.find("RUNTYP=HESSIAN"), std::string::npos);
    EXPECT_NE(input.find("NZVAR=3"), std::string::npos);
    // The $DATA block opens with m_sample as its title and C1, and the first atom line starts with
    // " O ".
    EXPECT_NE(input.find(" $DATA\nwater job\nC1\n O "), std::string::npos) << input;
    TMainModel read;
    std::string error;
    ASSERT_TRUE(ReadGamessInputText(Lines(input), read, error)) << error;
    EXPECT_EQ(read.GetAtomCount(), 3);

    TGamessParam used;
    ASSERT_TRUE(used.LoadChild(dir.File("used.gmsset")));
    // The settings saved to used.gmsset must load back equal to the set that was used.
    EXPECT_TRUE(used.Match(param));
    EXPECT_NE(ReadText(dir.File("gms_conf.sh")).find("GAMESS_BIN='rungms'\nNUM_PROC=4"), std::string::npos);
    const std::string script = ReadText(dir.File("run.sh"));
    EXPECT_NE(script.find("\"$GAMESS_BIN\" gms.inp 00 \"$NUM_PROC\" > gms.out"), std::string::npos);
    EXPECT_NE(script.find("gms.pun"), std::string::npos);
}

TEST(GamessJob, FolderOptionNamesMethodAndRunType)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> values;
        const char* option;
    };
    // The option is the lowercase method and run type joined by "_". With DFTTYP=NONE the SCF type
    // stands in, "-" becomes "_", and an empty RUNTYP gives "energy".
    const Case cases[] = {
        {{}, "b3lypv1r_optimize"},
        {{{"DFTTYP", "NONE"}, {"SCFTYP", "UHF"}, {"RUNTYP", "ENERGY"}}, "uhf_energy"},
        {{{"DFTTYP", "M06-2X"}, {"RUNTYP", ""}}, "m06_2x_energy"},
    };
    for (const Case& c : cases) {
        TGamessParam param;
        for (const auto& [key, value] : c.values) param.SetVal(key, std::string(value));
        EXPECT_EQ(GamessJobOption(param), c.option);
    }
    // A process count of 0 is written as 1, and a path with a space stays whole inside single
    // quotes.
    EXPECT_NE(GamessJobConf("/opt/my gms/rungms", 0, false).find("GAMESS_BIN='/opt/my gms/rungms'\nNUM_PROC=1"),
              std::string::npos);
}
