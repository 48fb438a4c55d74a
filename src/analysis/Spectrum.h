#pragma once
#include "solvers/QMProp.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Line spectra turned into curves on a fixed grid, and the axis and label
// rules of the IR, UV-Vis and NMR windows. Pure functions: the windows draw
// what these return.

inline constexpr int kSpectrumPoints = 1001;

struct RSpectrumLine {
    double x = 0;         // position: cm-1, nm or ppm
    double intensity = 0; // peak height
};

struct RCurve {
    std::vector<float> x;
    std::vector<float> y;
};

// Lorentzians of full width fwhm at half maximum whose peak heights equal the
// line intensities; empty for fwhm 0 (sticks only).
RCurve LorentzianCurve(const std::vector<RSpectrumLine>& lines, double xMin, double xMax, double fwhm);
// Gaussians in wavelength (FWHM in nm) with peak heights f.
RCurve GaussianCurve(const std::vector<RSpectrumLine>& lines, double xMin, double xMax, double fwhm);

// The modes that carry kind, at scale times their frequencies.
std::vector<RSpectrumLine> VibrationalLines(const TQMProp& prop, EVibIntensity kind, double scale);
// "IR Spectrum", with "/Raman" or "/VCD" when present, and the file name.
std::string IrWindowTitle(const TQMProp& prop, const std::string& fileName);

// The x position of a wavenumber on the "Two-step" axis: above 2000 cm-1
// compressed by half, all scaled by 1.335.
double TwoStepX(double wavenumber);

enum class EXUnit { Wavenumber, ElectronVolt, Nanometre };
// A clicked mode's scaled frequency in the chosen unit; "" in nm for
// frequencies <= 0.
std::string PeakPositionText(double frequency, double scale, EXUnit unit);

// The first n states as (wavelength, oscillator strength).
std::vector<RSpectrumLine> ExcitationLines(const std::vector<RExcitation>& states, int n);
// The UV-Vis window's automatic Y maximum for the largest oscillator strength.
double UvVisAutoYMax(const std::vector<RExcitation>& states);
// Header and one line per state: number, eV, nm, f.
std::vector<std::string> UvVisPeakList(const std::vector<RExcitation>& states);

struct RNmrLine {
    int atom = 0;     // 0-based
    double value = 0; // shift or shielding, ppm
    int height = 1;   // 1 + earlier lines within the tolerance
};
// Lines in atom order for element ("All" for every atom); shifts
// (reference - shielding) when a reference is given, else shieldings.
std::vector<RNmrLine> NmrLines(const std::vector<std::string>& elements, const std::vector<double>& shieldings,
                               const std::string& element, std::optional<double> reference, double tolerance);

struct RNmrAxis {
    double min = 0;
    double max = 0;
    double step = 0;
    double minorStep = 0;
};
// Ticks of a whole power of ten, doubled or multiplied by five while there
// would be too many; limits rounded outward to whole steps.
RNmrAxis NmrAxis(double low, double high);

// Rows of x and one column per curve, separated by sep.
std::string SpectrumCsv(const std::vector<float>& x, const std::vector<std::vector<float>>& columns, char sep);
