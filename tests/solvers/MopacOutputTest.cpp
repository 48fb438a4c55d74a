#include "model/MainModel.h"
#include "solvers/MopacOutput.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

// Values as the fixtures' expected.md lists them, read from the .out files.
TEST(MopacOut, FinalHeatEnergyAndFormulaOfEachFixture)
{
    struct Case {
        const char* file;
        const char* formula;
        int atoms;
        double heat, energy;
        bool endedNormally; // fecl6.out was cut before that line
    };
    const Case cases[] = {
        {"benzene.out", "C6 H6", 12, 22.95653, -817.56195, true},
        {"dvb_gopt_mopac2016.out", "C10 H10", 20, 51.24427, -1361.97388, true},
        {"fecl6.out", "Fe Cl6", 7, -117.04061, -2002.96940, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RMopacResults prop;
        ASSERT_TRUE(ReadMopacOut(FixturePath(std::string("mopac/") + c.file), prop));
        EXPECT_EQ(prop.m_program, "MOPAC");
        EXPECT_EQ(prop.m_formula, c.formula);
        EXPECT_EQ(prop.m_nFormulaAtoms, c.atoms);
        ASSERT_TRUE(prop.m_heatOfFormation);
        EXPECT_DOUBLE_EQ(*prop.m_heatOfFormation, c.heat);
        ASSERT_TRUE(prop.m_totalEnergy);
        EXPECT_DOUBLE_EQ(*prop.m_totalEnergy, c.energy);
        EXPECT_EQ(static_cast<int>(prop.m_geometry.size()), c.atoms);
        EXPECT_EQ(static_cast<int>(prop.m_chargesMulliken.size()), c.atoms);
        EXPECT_TRUE(prop.m_dipole.has_value());
        EXPECT_EQ(prop.m_bNormalTermination, c.endedNormally);
    }
}

TEST(MopacOut, LastGeometryChargesDipoleAndCyclesOfBenzene)
{
    RMopacResults prop;
    ASSERT_TRUE(ReadMopacOut(FixturePath("mopac/benzene.out"), prop));
    // The final block, not the input one.
    EXPECT_EQ(prop.m_geometry.front().m_element, "C");
    EXPECT_DOUBLE_EQ(prop.m_geometry.front().m_position.x, -4.511833285);
    EXPECT_EQ(prop.m_geometry.back().m_element, "H");
    EXPECT_DOUBLE_EQ(prop.m_geometry.back().m_position.y, -2.516377642);
    EXPECT_DOUBLE_EQ(prop.m_chargesMulliken.front(), -0.148087);
    EXPECT_DOUBLE_EQ(prop.m_chargesMulliken.back(), 0.148082);
    EXPECT_EQ(prop.m_optEnergies, (std::vector<double>{22.96148, 22.95891, 22.95702, 22.96101, 22.95653}));
    EXPECT_TRUE(prop.m_vibrations.empty());

    RMopacResults fe;
    ASSERT_TRUE(ReadMopacOut(FixturePath("mopac/fecl6.out"), fe));
    EXPECT_EQ(fe.m_geometry.front().m_element, "Fe");
    EXPECT_DOUBLE_EQ(fe.m_chargesMulliken.front(), 1.172685);
    EXPECT_DOUBLE_EQ(fe.m_dipole->x, -0.013);
}

TEST(MopacOut, ForceJobGivesVibrationsWithoutHeat)
{
    RMopacResults prop;
    ASSERT_TRUE(ReadMopacOut(FixturePath("mopac/h2o-force.out"), prop));
    EXPECT_FALSE(prop.m_heatOfFormation.has_value());
    EXPECT_EQ(prop.m_formula, "H2 O");
    ASSERT_EQ(prop.m_vibrations.size(), 3u);
    EXPECT_DOUBLE_EQ(prop.m_vibrations[0].m_freq, 1397.86);
    EXPECT_EQ(prop.m_vibrations[0].m_symmetry, "1A1");
    EXPECT_DOUBLE_EQ(prop.m_vibrations[0].m_transitionDipole, 0.5294);
    EXPECT_DOUBLE_EQ(prop.m_vibrations[2].m_freq, 2857.09);
    ASSERT_TRUE(prop.m_dipole);
    EXPECT_DOUBLE_EQ(prop.m_dipole->y, 1.692);
}

TEST(MopacArc, HeatAndFinalGeometry)
{
    struct Case {
        const char* file;
        size_t atoms;
        double heat, firstX, lastZ;
    };
    const Case cases[] = {
        {"benzene.arc", 12, 22.95653, -4.51183329, 0.0},
        {"dvb_gopt_mopac2016.arc", 20, 51.24427, 0.28037282, 0.00695569},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RMopacResults prop;
        ASSERT_TRUE(ReadMopacArc(FixturePath(std::string("mopac/") + c.file), prop));
        EXPECT_DOUBLE_EQ(*prop.m_heatOfFormation, c.heat);
        ASSERT_EQ(prop.m_geometry.size(), c.atoms);
        EXPECT_DOUBLE_EQ(prop.m_geometry.front().m_position.x, c.firstX);
        EXPECT_DOUBLE_EQ(prop.m_geometry.back().m_position.z, c.lastZ);
    }
}

TEST(MopacArc, InternalCoordinatesBecomeCartesian)
{
    TempDir dir;
    const std::string path = dir.File("w.arc");
    WriteText(path, "          HEAT OF FORMATION       =        -57.79986 KCAL/MOL\n"
                    "          FINAL GEOMETRY OBTAINED\n PM7\n title\n\n"
                    "  O     0.00000000  +0   0.0000000  +0   0.0000000  +0     0    0    0\n"
                    "  H     0.96000000  +1   0.0000000  +0   0.0000000  +0     1    0    0\n"
                    "  H     0.96000000  +1 104.5000000  +1   0.0000000  +0     1    2    0\n\n");
    RMopacResults prop;
    ASSERT_TRUE(ReadMopacArc(path, prop));
    ASSERT_EQ(prop.m_geometry.size(), 3u);
    const RVector3 d = prop.m_geometry[2].m_position - prop.m_geometry[0].m_position;
    EXPECT_NEAR(d.Norm(), 0.96, 1e-6);
}

TEST(MopacMgf, AtomsPositionsAndCharges)
{
    RMopacResults prop;
    ASSERT_TRUE(ReadMopacMgf(FixturePath("mopac/water.mgf"), prop));
    ASSERT_EQ(prop.m_geometry.size(), 3u);
    EXPECT_EQ(prop.m_geometry[0].m_element, "O");
    EXPECT_EQ(prop.m_geometry[1].m_element, "H");
    EXPECT_DOUBLE_EQ(prop.m_geometry[1].m_position.x, 0.9593835);
    EXPECT_DOUBLE_EQ(prop.m_chargesMulliken[0], -0.6494);
}

TEST(MopacMalformed, MessageNamesFileAndLineAndResultStaysAsItWas)
{
    struct Case {
        const char* name;
        bool (*read)(const std::string&, RMopacResults&);
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"bad.out", ReadMopacOut, "x\n          FINAL HEAT OF FORMATION =  abc KCAL/MOL\n", "bad.out:2:"},
        {"bad.out", ReadMopacOut, "\n CARTESIAN COORDINATES\n\n 1 C 0.0 zz 0.0\n", "bad.out:4:"},
        {"empty.out", ReadMopacOut, "nothing here\n", "empty.out: no MOPAC results"},
        {"bad.mgf", ReadMopacMgf, "    2 MOPAC\n   8 0 0 0 -0.6\n", "bad.mgf:1: atom count"},
        {"bad.mgf", ReadMopacMgf, "    1 MOPAC\n 999 0 0 0 0\n", "bad.mgf:2: atomic number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        const std::string path = dir.File(c.name);
        WriteText(path, c.text);
        RMopacResults prop;
        prop.m_formula = "kept";
        ScopedRecording recording;
        EXPECT_FALSE(c.read(path, prop));
        EXPECT_EQ(prop.m_formula, "kept");
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_NE(recording.messages[0].text.find(c.message), std::string::npos) << recording.messages[0].text;
    }
    RMopacResults prop;
    ScopedRecording recording;
    EXPECT_FALSE(ReadMopacOut("/nonexistent/x.out", prop));
    EXPECT_EQ(recording.messages.size(), 1u);
}

TEST(MopacResults, ApplyToModelOnlyWhenAtomsMatch)
{
    RMopacResults prop;
    ASSERT_TRUE(ReadMopacMgf(FixturePath("mopac/water.mgf"), prop));
    TMainModel water;
    for (const char* e : {"O", "H", "H"}) water.m_Atoms.Add(RAtom::Create(e));
    ASSERT_TRUE(prop.ApplyTo(water));
    EXPECT_DOUBLE_EQ(water.m_Atoms[1].GetPosition().x, 0.9593835);
    EXPECT_TRUE(water.m_bHasChargeMulliken);

    TMainModel other;
    for (const char* e : {"O", "O", "H"}) other.m_Atoms.Add(RAtom::Create(e));
    EXPECT_FALSE(prop.ApplyTo(other));
    EXPECT_DOUBLE_EQ(other.m_Atoms[1].GetPosition().x, 0.0);
}

TEST(MopacOut, ForceJobModesCarryIntensitiesAndDisplacementsInTheGeometryFrame)
{
    struct Case {
        const char* file;
        size_t modes;
        double freq0, dipole0;
    };
    // Older "FREQ." / "T-DIPOLE" rows and the newer "FREQUENCY" / "TRANSITION DIPOLE" ones.
    for (const Case& c : {Case{"mopac/h2o-force.out", 3, 1397.86, 0.5294}, Case{"mopac/nh3-force.out", 6, 1176.35, 1.2908}}) {
        SCOPED_TRACE(c.file);
        RMopacResults out;
        ASSERT_TRUE(ReadMopacOut(FixturePath(c.file), out));
        ASSERT_EQ(out.m_vibrations.size(), c.modes);
        EXPECT_DOUBLE_EQ(out.m_vibrations[0].m_freq, c.freq0);
        const TQMProp prop = out.ToQMProp();
        ASSERT_EQ(prop.m_modes.size(), c.modes);
        EXPECT_TRUE(prop.HasIntensity(VIB_IR));
        EXPECT_DOUBLE_EQ(prop.m_modes[0].intensity[VIB_IR], c.dipole0 * c.dipole0);
        EXPECT_EQ(out.ToCalcResult().irIntensities.size(), c.modes);
        for (const RVibMode& mode : prop.m_modes) ASSERT_EQ(mode.displacement.size(), out.m_geometry.size());
    }

    // Water lies in the xy plane of its input; the printed vectors, turned
    // back from the force orientation, keep their length and stay in plane.
    RMopacResults water;
    ASSERT_TRUE(ReadMopacOut(FixturePath("mopac/h2o-force.out"), water));
    const RVector3 o = water.m_vibrations[0].m_displacement[0];
    EXPECT_NEAR(o.Norm(), std::hypot(0.0320, 0.0420), 1e-9);
    for (const RQMVibration& mode : water.m_vibrations)
        for (const RVector3& d : mode.m_displacement) EXPECT_NEAR(d.z, 0.0, 1e-3);

    // Ammonia's umbrella mode moves nitrogen along the input's threefold (z) axis.
    RMopacResults ammonia;
    ASSERT_TRUE(ReadMopacOut(FixturePath("mopac/nh3-force.out"), ammonia));
    const RVector3 n = ammonia.m_vibrations[0].m_displacement[0];
    EXPECT_GT(std::abs(n.z), 10 * std::hypot(n.x, n.y));
}

TEST(MopacOut, MalformedNormalCoordinateRowNamesTheLine)
{
    TempDir dir;
    const std::string path = dir.File("bad.out");
    WriteText(path, "          NORMAL COORDINATE ANALYSIS (Total motion = 1 Angstrom)\n\n"
                           "   Root No.       1         2\n\n                 1 A1      1 B2\n\n"
                           "                1397.9    2809.4\n\n           1   -0.0320\n");
    RMopacResults prop;
    ScopedRecording recording;
    EXPECT_FALSE(ReadMopacOut(path, prop));
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_NE(recording.messages[0].text.find("bad.out:9:"), std::string::npos) << recording.messages[0].text;
}
