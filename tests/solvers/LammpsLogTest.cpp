// LAMMPS logs: every thermo block by column name, the final row and the run's end.
#include "solvers/LammpsLog.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double ValueOf(const std::vector<std::pair<std::string, double>>& row, const std::string& column)
{
    for (const auto& [name, value] : row)
        if (name == column) return value;
    ADD_FAILURE() << "no column " << column;
    return 0;
}

TEST(LammpsLog, MinimisationThenMdGivesTwoBlocksAndTheLastRow)
{
    RLammpsLog log;
    std::string error;
    ASSERT_TRUE(ReadLammpsLog(FixturePath("lammps/argon_min_nvt.log"), log, error)) << error;
    ASSERT_EQ(log.blocks.size(), 2u);
    EXPECT_EQ(log.blocks[0].rows.size(), 2u);
    EXPECT_EQ(log.blocks[1].rows.size(), 5u);
    EXPECT_EQ(log.blocks[1].columns,
              (std::vector<std::string>{"Step", "Temp", "PotEng", "KinEng", "TotEng", "Press", "Volume"}));
    EXPECT_EQ(log.units, "real");
    EXPECT_EQ(log.EnergyUnit(), "kcal/mol");
    EXPECT_TRUE(log.bCompleted);
    const auto last = log.FinalValues();
    EXPECT_EQ(ValueOf(last, "Step"), 200);
    EXPECT_DOUBLE_EQ(ValueOf(last, "Temp"), 40.082965);
    EXPECT_DOUBLE_EQ(ValueOf(last, "PotEng"), -439.46785);
    // Step 0 is in both blocks; the MD run's row is the one taken.
    const auto atZero = log.ValuesAtStep(0);
    ASSERT_TRUE(atZero);
    EXPECT_DOUBLE_EQ(ValueOf(*atZero, "Temp"), 90);
    EXPECT_DOUBLE_EQ(ValueOf(*log.ValuesAtStep(100), "Temp"), 43.119812);
    EXPECT_FALSE(log.ValuesAtStep(75));
}

TEST(LammpsLog, WarningsInsideABlockAndACutOffRun)
{
    TempDir dir;
    const std::string file = dir.File("cut.log");
    WriteText(file, "units metal\nStep Temp PotEng\n0 10 -1.5\nWARNING: Bond/angle/dihedral extent > half of "
                    "periodic box length (src/domain.cpp:936)\n10 12 -1.25\n20 nan -inf\nERROR: Lost atoms\n");
    RLammpsLog log;
    std::string error;
    ASSERT_TRUE(ReadLammpsLog(file, log, error)) << error;
    ASSERT_EQ(log.blocks.size(), 1u);
    EXPECT_EQ(log.blocks[0].rows.size(), 3u);
    EXPECT_FALSE(log.bCompleted);
    EXPECT_EQ(log.EnergyUnit(), "eV");
    EXPECT_TRUE(std::isnan(ValueOf(log.FinalValues(), "Temp")));
}

TEST(LammpsLog, ALogWithoutThermoOutputIsAnError)
{
    TempDir dir;
    const std::string file = dir.File("none.log");
    WriteText(file, "LAMMPS (29 Sep 2021)\nERROR: Unknown command: foo\n");
    RLammpsLog log;
    std::string error;
    EXPECT_FALSE(ReadLammpsLog(file, log, error));
    EXPECT_NE(error.find("holds no thermo output"), std::string::npos) << error;
    EXPECT_FALSE(ReadLammpsLog(dir.File("missing.log"), log, error));
}

} // namespace
