#include "analysis/SpectrumReference.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "solvers/OutputText.h"

#include <algorithm>
#include <filesystem>

namespace {

const char* const kIrScaleText =
    "# Scaling factors were taken from the following site:\n"
    "#   NIST Computational Chemistry Comparison and Benchmark Database,\n"
    "#   NIST Standard Reference Database Number 101\n"
    "#   Release 22, May 2022\n"
    "#   https://cccbdb.nist.gov/vibscalejust.asp\n"
    "0.954  AM1\n0.974  PM3\n0.817  HF/STO-3G\n0.906  HF/3-21G\n0.903  HF/3-21G*\n0.903  HF/6-31G\n"
    "0.899  HF/6-31G*\n0.903  HF/6-31G**\n0.904  HF/6-31+G**\n0.904  HF/6-311G*\n0.909  HF/6-311G**\n"
    "0.900  HF/LANL2DZ\n0.965  B3LYP/3-21G\n0.962  B3LYP/3-21G*\n0.962  B3LYP/6-31G\n0.960  B3LYP/6-31G*\n"
    "0.961  B3LYP/6-31G**\n0.964  B3LYP/6-31+G**\n0.966  B3LYP/6-311G*\n0.967  B3LYP/6-311G**\n"
    "0.961  B3LYP/LANL2DZ\n";

bool Exists(const std::string& file)
{
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

std::string NmrText()
{
    std::string text = "# NMR Shielding\n";
    for (const RNmrReference& r : DefaultNmrReferences())
        text += LeftJustify(r.element, 4) + RightJustify(FormatDecimals(r.shielding, 3), 8) + "  \"" + r.description +
                "\"\n";
    return text;
}

std::vector<RNmrReference> ParseNmr(const std::vector<std::string>& lines, const std::string& element)
{
    std::vector<RNmrReference> refs;
    for (const std::string& line : lines) {
        if (line.starts_with("#")) continue;
        const auto words = SplitTokens(line);
        const auto value = ReadNumber(WordAt(words, 1));
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (words.size() < 2 || !value || words[0] != element) continue;
        refs.push_back({element, *value, open < close ? line.substr(open + 1, close - open - 1) : ""});
    }
    return refs;
}

} // namespace

bool EnsureIrScaleFile(const std::string& folder)
{
    const std::string file = folder + kIrScaleFile;
    return Exists(file) || WriteFileAtomically(file, kIrScaleText);
}

std::vector<RIrScale> ReadIrScales(const std::string& folder)
{
    std::vector<RIrScale> scales;
    std::vector<std::string> lines;
    if (!EnsureIrScaleFile(folder) || !ReadTextLines(folder + kIrScaleFile, lines)) return scales;
    for (const std::string& line : lines) {
        if (line.find('#') != std::string::npos) continue;
        const auto words = SplitTokens(line);
        const auto factor = ReadNumber(WordAt(words, 0));
        if (!factor) continue;
        const size_t label = line.find(words[1 < words.size() ? 1 : 0]);
        scales.push_back({*factor, words.size() > 1 ? Trimmed(line.substr(label)) : ""});
    }
    return scales;
}

std::vector<RNmrReference> ReadNmrReferences(const std::string& folder, const std::string& element)
{
    const std::string file = folder + kNmrRefFile;
    std::vector<std::string> lines;
    if (Exists(file) && ReadTextLines(file, lines)) {
        auto refs = ParseNmr(lines, element);
        if (refs.size() >= 2) return refs;
    }
    WriteFileAtomically(file, NmrText());
    const auto defaults = DefaultNmrReferences();
    std::vector<RNmrReference> refs;
    std::copy_if(defaults.begin(), defaults.end(), std::back_inserter(refs),
                 [&](const RNmrReference& r) { return r.element == element; });
    return refs;
}

std::vector<RNmrReference> DefaultNmrReferences()
{
    return {{"C", 200.003, "TMS HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"C", 192.618, "TMS HF/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"C", 189.696, "TMS B3LYP/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"C", 182.502, "TMS B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"C", 249.429, "TMS HF/STO-3G GIAO//HF/STO-3G"},
            {"C", 199.049, "CH4 HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"H", 32.597, "TMS HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"H", 32.073, "TMS HF/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"H", 32.186, "TMS B3LYP/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"H", 31.822, "TMS B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"H", 32.637, "TMS HF/6-31G(d) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 32.057, "TMS HF/6-31G(d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 32.004, "TMS HF/6-31+G(d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 31.942, "TMS HF/6-311+G(d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 31.755, "TMS B3LYP/6-31G(d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 31.678, "TMS B3LYP/6-31+G(d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 31.942, "TMS B3LYP/6-311+G(d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 31.862, "TMS B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d,p)"},
            {"H", 33.753, "TMS HF/STO-3G GIAO//HF/STO-3G"},
            {"Si", 449.863, "TMS HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"Si", 413.914, "TMS B3LYP/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"Si", 328.035, "TMS B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"N", 260.785, "NH3 HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"N", 258.506, "NH3 B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"O", 323.012, "H2O HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"O", 320.351, "H2O B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"},
            {"B", 106.67, "B2H6 HF/6-31G(d) GIAO//B3LYP/6-31G(d)"},
            {"B", 83.75, "B2H6 B3LYP/6-311+G(2d,p) GIAO//B3LYP/6-31G(d)"}};
}
