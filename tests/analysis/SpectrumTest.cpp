// Spectrum curves and the rules of the spectrum windows, checked numerically.
#include "analysis/Spectrum.h"
#include "analysis/SpectrumReference.h"
#include "analysis/Vibration.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The grid value nearest x.
float At(const RCurve& curve, double x)
{
    size_t best = 0;
    for (size_t i = 0; i < curve.x.size(); ++i)
        if (std::abs(curve.x[i] - x) < std::abs(curve.x[best] - x)) best = i;
    return curve.y[best];
}

TEST(Spectrum, LorentzianPeaksHaveTheLineIntensityAndHalfWidth)
{
    // Lines on grid points (4.2 cm-1 apart).
    const RCurve curve = LorentzianCurve({{1008, 40}, {2998.8, 10}}, 0, 4200, 20);
    ASSERT_EQ(curve.x.size(), 1001u);
    EXPECT_FLOAT_EQ(curve.x.front(), 0);
    EXPECT_FLOAT_EQ(curve.x.back(), 4200);
    EXPECT_NEAR(At(curve, 1008), 40 + 10 / (1 + 199.08 * 199.08), 1e-3);
    EXPECT_NEAR(At(curve, 2998.8), 10 + 40 / (1 + 199.08 * 199.08), 1e-3);
    // Half height at half the width from a peak on the grid (4.2 cm-1 spacing).
    const RCurve fine = LorentzianCurve({{1000, 40}}, 990, 1010, 20);
    EXPECT_NEAR(At(fine, 1010), 20, 1e-4);
    EXPECT_TRUE(LorentzianCurve({{1000, 40}}, 0, 4200, 0).x.empty()); // sticks only
}

TEST(Spectrum, ScaledFrequenciesMoveCurveAndSticks)
{
    TQMProp prop;
    prop.m_modes.resize(2);
    prop.m_modes[0].freq = 3000;
    prop.m_modes[0].intensity[VIB_IR] = 5;
    prop.m_modes[1].freq = 0;
    prop.m_nIntensityModes[VIB_IR] = 2;
    const auto lines = VibrationalLines(prop, VIB_IR, 0.960);
    EXPECT_DOUBLE_EQ(lines[0].x, 2880);
    const RCurve curve = LorentzianCurve(lines, 2870, 2890, 20);
    EXPECT_NEAR(At(curve, 2880), 5, 1e-4);
    EXPECT_TRUE(VibrationalLines(prop, VIB_RAMAN, 1).empty());
    EXPECT_EQ(IrWindowTitle(prop, "a.log"), "IR Spectrum (a.log)");
    prop.m_nIntensityModes[VIB_RAMAN] = 2;
    EXPECT_EQ(IrWindowTitle(prop, "a.log"), "IR Spectrum/Raman (a.log)");

    EXPECT_EQ(PeakPositionText(3000, 0.96, EXUnit::Wavenumber), "2880.0");
    EXPECT_EQ(PeakPositionText(8065, 1, EXUnit::ElectronVolt), "1.0000");
    EXPECT_EQ(PeakPositionText(2000, 1, EXUnit::Nanometre), "5000");
    EXPECT_EQ(PeakPositionText(0, 1, EXUnit::Nanometre), "");
    EXPECT_DOUBLE_EQ(TwoStepX(1000), 1335);
    EXPECT_DOUBLE_EQ(TwoStepX(4000), 3000 * 1.335);
}

TEST(Spectrum, UvVisCurvePeakListAndAutomaticMaximum)
{
    std::vector<RExcitation> states{{232.39, 0.1707, 5.3351, "Singlet-BU", ""},
                                    {199.49, 0.0, 6.2152, "Singlet-AG", ""},
                                    {230.68, 0.6779, 5.3746, "Singlet-BU", ""}};
    const RCurve one = GaussianCurve(ExcitationLines(states, 1), 100, 300, 20);
    EXPECT_NEAR(At(one, 232.4), 0.1707, 1e-4);
    // Half maximum at half the FWHM.
    const RCurve half = GaussianCurve({{200, 1}}, 190, 210, 20);
    EXPECT_NEAR(At(half, 210), 0.5, 1e-4);
    // A state with f = 0 adds nothing but is listed.
    const RCurve two = GaussianCurve(ExcitationLines(states, 2), 100, 300, 20);
    EXPECT_EQ(one.y, two.y);
    const auto list = UvVisPeakList(states);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "       eV      nm        f");
    EXPECT_EQ(list[1], "  1   5.335   232.39   0.1707");
    EXPECT_EQ(list[2], "  2   6.215   199.49   0.0000");

    struct RCase {
        double f;
        double yMax;
    } cases[] = {{0.19, 2}, {0.6779, 2}, {0, 2}, {1.2, 2}, {3, 5}, {7, 10}, {12, 20}};
    for (const RCase& c : cases) {
        states[2].f = c.f;
        states[0].f = std::min(c.f, 0.1);
        EXPECT_DOUBLE_EQ(UvVisAutoYMax(states), c.yMax) << c.f;
    }
}

TEST(Spectrum, NmrLinesShiftsAndDegeneracy)
{
    const std::vector<std::string> elements{"C", "C", "H", "C"};
    const std::vector<double> shieldings{114.00, 114.03, 31.0, 150.0};
    auto lines = NmrLines(elements, shieldings, "C", std::nullopt, 0.05);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].height, 1);
    EXPECT_EQ(lines[1].height, 2); // 0.03 ppm from the first
    EXPECT_EQ(lines[2].height, 1);
    lines = NmrLines(elements, shieldings, "All", 189.696, 0.05);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0].value, 75.696, 1e-9);
    EXPECT_EQ(lines[2].atom, 2);

    const RNmrAxis axis = NmrAxis(31.0, 150.0);
    EXPECT_DOUBLE_EQ(axis.step, 10);
    EXPECT_DOUBLE_EQ(axis.min, 30);
    EXPECT_DOUBLE_EQ(axis.max, 150);
    EXPECT_LE((axis.max - axis.min) / axis.step, 12);
    EXPECT_DOUBLE_EQ(NmrAxis(0, 1000).step, 100);
    EXPECT_DOUBLE_EQ(NmrAxis(0, 350).step, 50);
}

TEST(SpectrumReference, FilesCreatedWithTheirEntries)
{
    TempDir dir;
    const std::string folder = dir.File("");
    const auto scales = ReadIrScales(folder);
    ASSERT_EQ(scales.size(), 21u);
    EXPECT_DOUBLE_EQ(scales[0].factor, 0.954);
    EXPECT_EQ(scales[0].label, "AM1");
    EXPECT_EQ(scales[15].label, "B3LYP/6-31G*");

    auto carbon = ReadNmrReferences(folder, "C");
    ASSERT_EQ(carbon.size(), 6u);
    EXPECT_DOUBLE_EQ(carbon[2].shielding, 189.696);
    EXPECT_EQ(carbon[2].description, "TMS B3LYP/6-31G(d) GIAO//B3LYP/6-31G(d)");
    EXPECT_EQ(ReadNmrReferences(folder, "H").size(), 13u);
    // A user file with one carbon reference is rewritten.
    std::ofstream(folder + kNmrRefFile) << "# mine\nC   190.000  \"one\"\n";
    EXPECT_EQ(ReadNmrReferences(folder, "C").size(), 6u);
    std::ifstream in(folder + kNmrRefFile);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "# NMR Shielding");
    EXPECT_EQ(second, "C    200.003  \"TMS HF/6-31G(d) GIAO//B3LYP/6-31G(d)\"");
}

TEST(Spectrum, CsvRows)
{
    EXPECT_EQ(SpectrumCsv({1, 2}, {{0.5f, 0.25f}, {1, 0}}, ','), "1.0000,0.500000,1.000000\n2.0000,0.250000,0.000000\n");
}

TEST(Vibration, FramesSwingAlongTheDisplacement)
{
    const TGroup<RVector3> base{RVector3{0, 0, 0}, RVector3{1, 0, 0}};
    const auto frames = VibrationFrames(base, {RVector3{0, 0, 1}}, 0.5, 4);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_NEAR(frames[1][0].z, 0.5, 1e-12);  // a quarter period
    EXPECT_NEAR(frames[3][0].z, -0.5, 1e-12);
    EXPECT_DOUBLE_EQ(frames[1][1].x, 1);      // no displacement given
}

} // namespace
