#include "analysis/Spectrum.h"
#include "fileio/TextRecords.h"
#include "model/PhysConst.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCm1PerEv = 8065;
constexpr double kFwhmToSigma = 2.35482;

template <class Shape>
RCurve Curve(const std::vector<RSpectrumLine>& lines, double xMin, double xMax, Shape shape)
{
    RCurve curve;
    curve.x.resize(kSpectrumPoints);
    curve.y.resize(kSpectrumPoints);
    for (int i = 0; i < kSpectrumPoints; ++i) {
        const double x = xMin + i * (xMax - xMin) / (kSpectrumPoints - 1);
        double y = 0;
        for (const RSpectrumLine& line : lines) y += line.intensity * shape(x - line.x);
        curve.x[static_cast<size_t>(i)] = static_cast<float>(x);
        curve.y[static_cast<size_t>(i)] = static_cast<float>(y);
    }
    return curve;
}

} // namespace

RCurve LorentzianCurve(const std::vector<RSpectrumLine>& lines, double xMin, double xMax, double fwhm)
{
    if (fwhm <= 0) return {};
    const double half = fwhm / 2;
    return Curve(lines, xMin, xMax, [half](double d) { return 1 / (1 + (d / half) * (d / half)); });
}

RCurve GaussianCurve(const std::vector<RSpectrumLine>& lines, double xMin, double xMax, double fwhm)
{
    if (fwhm <= 0) return {};
    const double sigma = fwhm / kFwhmToSigma;
    return Curve(lines, xMin, xMax, [sigma](double d) { return std::exp(-d * d / (2 * sigma * sigma)); });
}

std::vector<RSpectrumLine> VibrationalLines(const TQMProp& prop, EVibIntensity kind, double scale)
{
    std::vector<RSpectrumLine> lines;
    if (!prop.HasIntensity(kind)) return lines;
    for (const RVibMode& mode : prop.m_modes) lines.push_back({scale * mode.freq, mode.intensity[kind]});
    return lines;
}

std::string IrWindowTitle(const TQMProp& prop, const std::string& fileName)
{
    std::string title = "IR Spectrum";
    if (prop.HasIntensity(VIB_RAMAN)) title += "/Raman";
    if (prop.HasIntensity(VIB_ROT_STR)) title += "/VCD";
    return title + " (" + fileName + ")";
}

double TwoStepX(double wavenumber)
{
    const double x = wavenumber > 2000 ? 2000 + (wavenumber - 2000) / 2 : wavenumber;
    return x * 1.335;
}

std::string PeakPositionText(double frequency, double scale, EXUnit unit)
{
    const double f = scale * frequency;
    switch (unit) {
    case EXUnit::Wavenumber: return FormatDecimals(f, 1);
    case EXUnit::ElectronVolt: return FormatDecimals(f / kCm1PerEv, 4);
    case EXUnit::Nanometre: return f <= 0 ? "" : FormatDecimals(1e7 / f, 0);
    }
    return "";
}

std::vector<RSpectrumLine> ExcitationLines(const std::vector<RExcitation>& states, int n)
{
    std::vector<RSpectrumLine> lines;
    for (size_t k = 0; k < states.size() && static_cast<int>(k) < n; ++k) lines.push_back({states[k].nm, states[k].f});
    return lines;
}

double UvVisAutoYMax(const std::vector<RExcitation>& states)
{
    double largest = 0;
    for (const RExcitation& state : states) largest = std::max(largest, state.f);
    if (largest <= 0) return 2;
    const double p = std::pow(10.0, std::trunc(std::log10(largest)) + 1);
    const double value = largest < p / 5 ? p / 5 : largest < p / 2 ? p / 2 : p;
    return value < 1 ? 2 : std::round(value);
}

std::vector<std::string> UvVisPeakList(const std::vector<RExcitation>& states)
{
    std::vector<std::string> lines{"       eV      nm        f"};
    for (size_t k = 0; k < states.size(); ++k) {
        const RExcitation& s = states[k];
        lines.push_back(RightJustify(std::to_string(k + 1), 3) + RightJustify(FormatDecimals(PhysConst::kHcEVnm / s.nm, 3), 8) +
                        RightJustify(FormatDecimals(s.nm, 2), 9) + RightJustify(FormatDecimals(s.f, 4), 9));
    }
    return lines;
}

std::vector<RNmrLine> NmrLines(const std::vector<std::string>& elements, const std::vector<double>& shieldings,
                               const std::string& element, std::optional<double> reference, double tolerance)
{
    std::vector<RNmrLine> lines;
    for (size_t i = 0; i < shieldings.size() && i < elements.size(); ++i) {
        if (element != "All" && elements[i] != element) continue;
        RNmrLine line{static_cast<int>(i), reference ? *reference - shieldings[i] : shieldings[i], 1};
        for (const RNmrLine& earlier : lines)
            if (std::abs(earlier.value - line.value) < tolerance) ++line.height;
        lines.push_back(line);
    }
    return lines;
}

RNmrAxis NmrAxis(double low, double high)
{
    if (high < low) std::swap(low, high);
    const double range = std::max(high - low, 1e-6);
    double step = std::pow(10.0, std::floor(std::log10(range)) - 1);
    double minor = step / 4;
    if (range / step > 30) {
        step *= 5;
        minor = step / 5;
    } else if (range / step > 12) {
        step *= 2;
        minor = step / 4;
    }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step, minor};
}

std::string SpectrumCsv(const std::vector<float>& x, const std::vector<std::vector<float>>& columns, char sep)
{
    std::string text;
    for (size_t i = 0; i < x.size(); ++i) {
        text += FormatDecimals(x[i], 4);
        for (const auto& column : columns) text += sep + (i < column.size() ? FormatDecimals(column[i], 6) : "");
        text += "\n";
    }
    return text;
}
