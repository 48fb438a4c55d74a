// The LAMMPS input written from the set-up items and from the shipped presets.
#include "fileio/FileIoFixtures.h"
#include "fileio/LammpsData.h"
#include "solvers/LammpsParam.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TMainModel Argon()
{
    TMainModel model;
    std::string error;
    EXPECT_TRUE(TLammpsData::Read(FixturePath("lammps/argon256.data"), model, error)) << error;
    return model;
}

TEST(LammpsParam, EachTaskWritesItsRun)
{
    ScopedUserHome home;
    const TMainModel argon = Argon();
    const struct {
        const char* task;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"nvt", {"fix zv all nvt temp 90.0 90.0 100.0", "velocity all create 90.0 12345 dist gaussian", "run 1000"}, {}},
        {"npt", {"fix zv all npt temp 90.0 90.0 100.0 iso 1.0 1.0 1000.0", "run 1000"}, {}},
        {"nve", {"fix zv all nve", "run 1000"}, {}},
        {"minimize", {"minimize 1.0e-6 1.0e-8 1000 10000"}, {"run 1000", "velocity all create 90.0 12345 dist gaussian"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        TLammpsParam param;
        param.SetVal("TASK", std::string(c.task));
        const auto input = param.GetInput(argon);
        ASSERT_TRUE(input);
        for (const std::string& line : {std::string("units real"), std::string("atom_style atomic"),
                                        std::string("boundary p p p"), std::string("read_data lmp.data"),
                                        std::string("pair_coeff 1 1 0.238100 3.4050"),
                                        std::string("dump zv all atom 100 lmp.dump"),
                                        std::string("write_data lmp_final.data")})
            EXPECT_TRUE(Has(*input, line)) << line;
        for (const std::string& line : c.present) EXPECT_TRUE(Has(*input, line)) << line;
        for (const std::string& line : c.absent) EXPECT_FALSE(Has(*input, line)) << line;
    }
}

TEST(LammpsParam, MetalUnitsConvertTheBuiltInEpsilonAndGivenCoefficientsWin)
{
    ScopedUserHome home;
    TLammpsParam param;
    param.SetVal("UNITS", std::string("metal"));
    auto input = param.GetInput(Argon());
    ASSERT_TRUE(input);
    EXPECT_TRUE(Has(*input, "pair_coeff 1 1 0.010325 3.4050"));
    param.SetVal("PAIRCOEFF", std::string("pair_coeff 1 1 0.01 3.4; pair_modify shift yes"));
    param.SetVal("OTHERS", std::string("neigh_modify every 1"));
    input = param.GetInput(Argon());
    ASSERT_TRUE(input);
    EXPECT_TRUE(Has(*input, "pair_coeff 1 1 0.01 3.4"));
    EXPECT_TRUE(Has(*input, "pair_modify shift yes"));
    EXPECT_TRUE(Has(*input, "neigh_modify every 1"));
}

TEST(LammpsParam, RefusesWhatLammpsCouldNotRun)
{
    ScopedUserHome home;
    ScopedRecording recording;
    TMainModel carbon;
    carbon.m_Atoms.Add(RAtom::Create("C"));
    EXPECT_FALSE(TLammpsParam().GetInput(carbon));
    ASSERT_FALSE(recording.messages.empty());
    EXPECT_NE(recording.messages.back().text.find("for C"), std::string::npos);
    for (const auto& [key, value] : {std::pair{"NSTEP", "ten"}, {"DUMP", "0"}, {"TEMPERATURE", ""},
                                     {"PAIRSTYLE", "lj/cut/coul/long 10.0"}}) {
        TLammpsParam param;
        param.SetVal(key, std::string(value));
        EXPECT_FALSE(param.GetInput(Argon())) << key;
        EXPECT_NE(recording.messages.back().text.find(key), std::string::npos) << recording.messages.back().text;
    }
}

TEST(LammpsParam, ShippedPresetsSetKnownItemsAndGiveInputs)
{
    ScopedUserHome home;
    const std::string file = std::string(ZELVANE_SOURCE_DIR) + "/data/" + kLammpsPresetFile;
    std::vector<RLammpsPreset> presets;
    std::string error;
    ASSERT_TRUE(ParseLammpsPresets(
        [&] {
            std::vector<std::string> lines;
            std::istringstream in(ReadText(file));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return lines;
        }(),
        presets, error))
        << error;
    ASSERT_GE(presets.size(), 3u);
    TMainModel ions = Argon(); // charges for the Coulomb presets
    for (int i = 0; i < ions.GetAtomCount(); ++i) ions.m_Atoms[i].m_dChargeUser = i % 2 ? 0.1 : -0.1;
    ions.m_bHasChargeUser = true;
    for (const RLammpsPreset& preset : presets) {
        SCOPED_TRACE(preset.name);
        TLammpsParam param;
        ASSERT_TRUE(ApplyLammpsPreset(file, preset.name, param));
        for (const auto& [key, value] : preset.values) EXPECT_EQ(param.GetValStr(key), value);
        const bool coulomb = param.GetValStr("PAIRSTYLE").find("coul") != std::string::npos;
        const auto input = param.GetInput(coulomb ? ions : Argon());
        ASSERT_TRUE(input);
        EXPECT_TRUE(Has(*input, coulomb ? "atom_style charge" : "atom_style atomic"));
    }
}

TEST(LammpsParam, PresetFileErrors)
{
    ScopedUserHome home;
    ScopedRecording recording;
    std::vector<RLammpsPreset> presets;
    std::string error;
    EXPECT_FALSE(ParseLammpsPresets({"# c", "[A]", "TASK=nve", "oops"}, presets, error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_FALSE(ParseLammpsPresets({"TASK=nve"}, presets, error)); // an item before any name

    TempDir dir;
    const std::string file = dir.File("p.txt");
    WriteText(file, "[A]\nTASK=nve\n[B]\nCOLOUR=red\n");
    TLammpsParam param;
    EXPECT_TRUE(ApplyLammpsPreset(file, "A", param));
    EXPECT_EQ(param.GetValStr("TASK"), "nve");
    EXPECT_FALSE(ApplyLammpsPreset(file, "B", param));
    EXPECT_NE(recording.messages.back().text.find("COLOUR"), std::string::npos);
    EXPECT_FALSE(ApplyLammpsPreset(file, "C", param));
    EXPECT_NE(recording.messages.back().text.find("presets: A, B"), std::string::npos);
}

} // namespace
