/*
 * Reads the text output of a Gaussian run into a model, a result record and an RGaussianOutput.
 * ReadGaussianOutputLines makes several passes over one line vector: the log's energy parse, the
 * properties, the frames (each accepted orientation block with the energies after it), the summary
 * filter, and the structure pass. The structure pass replaces the model's atoms with the last
 * orientation block and attaches charges, spins, dipole and transition dipoles. Bonds, Z-matrix,
 * keyword lines and the calc result follow only when that pass finds a geometry.
 * TOrientationFilter keeps state across a pass, so each pass makes its own.
 */
#include "solvers/GaussianOut.h"
#include "fileio/TextRecords.h"
#include "model/CalcResult.h"
#include "model/DebugLog.h"
#include "model/MainModel.h"
#include "solvers/GaussianProps.h"
#include "solvers/FrameModels.h"
#include "solvers/OutputText.h"
#include "solvers/RouteWrap.h"

#include <array>
#include <fstream>
#include <optional>

namespace {

using TWords = std::vector<std::string_view>;

// Transition dipoles are read in atomic units and multiplied by this to give debye; the other
// dipoles are stored as read.
constexpr double kAuToDebye = 2.54175;
// The negative atomic numbers that orientation tables print for ghost atoms and point charges,
// matching RGaussianFrame::numbers.
constexpr int kGhost = -2;
constexpr int kPointCharge = -1;

enum class EOrientation { None, Standard, Other };

// Standard orientation always starts a block; input and Z-matrix
// orientation only until a standard one has been met.
EOrientation OrientationOf(const std::string& line)
{
    // A cheap case-sensitive check: lines without lowercase "orientation:" never reach the
    // lowercased copy or the marker tests.
    if (line.find("orientation:") == std::string::npos) return EOrientation::None;
    const std::string lower = LowerCase(line);
    // The two leading spaces must be there, so a line that only mentions an orientation mid-text
    // does not match.
    if (Has(lower, "  standard orientation:")) return EOrientation::Standard;
    if (Has(lower, "  input orientation:") || Has(lower, "  z-matrix orientation:")) return EOrientation::Other;
    return EOrientation::None;
}

// Once a standard block has been seen, later input or Z-matrix blocks are ignored, so the same
// geometry is not taken twice.
class TOrientationFilter {
public:
    bool Starts(const std::string& line)
    {
        const EOrientation kind = OrientationOf(line);
        // The flag is set before the test, so the first standard block already counts and turns
        // off every later Other block.
        if (kind == EOrientation::Standard) m_bStandardSeen = true;
        return kind == EOrientation::Standard || (kind == EOrientation::Other && !m_bStandardSeen);
    }

private:
    bool m_bStandardSeen = false;
};

// Ghost atoms and point charges become the element table's pseudo-atoms,
// or its dummy atom when the table has none.
RAtom AtomOf(int atomicNumber, const RVector3& position)
{
    int number = atomicNumber;
    if (atomicNumber == kPointCharge) number = 111;
    if (atomicNumber == kGhost) number = 109;
    RAtom atom = RAtom::Create(number, position);
    // When Create gives a negative m_iParam for the chosen number, the atom is rebuilt as element
    // 0 at the same position.
    if (atom.m_iParam < 0) atom = RAtom::Create(0, position);
    return atom;
}

void AddFrameAtoms(const RGaussianFrame& frame, TMainModel& model)
{
    // numbers and positions are indexed together; ReadOrientationBlock always adds them in pairs,
    // so their counts match.
    for (int k = 0; k < frame.numbers.GetCount(); ++k) model.m_Atoms.Add(AtomOf(frame.numbers[k], frame.positions[k]));
}

// The atom lines of the block whose marker is at lines[i]; i is left on
// the last line read.
void ReadOrientationBlock(const std::vector<std::string>& lines, size_t& i, RGaussianFrame& frame)
{
    // Together with the loop's ++i, the first atom row is taken to be five lines after the marker.
    i += 4;
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The dashed separator closes the table and leaves i on it.
        if (line.starts_with(" -")) return;
        const TWords words = SplitTokens(line);
        const auto number = ReadInteger(WordAt(words, 1));
        // If word 2 reads as an integer, it is treated as an extra column and the coordinates
        // start at word 3; otherwise they start at word 2.
        const size_t first = ReadInteger(WordAt(words, 2)) ? 3 : 2;
        const auto x = ReadNumber(WordAt(words, first));
        const auto y = ReadNumber(WordAt(words, first + 1));
        const auto z = ReadNumber(WordAt(words, first + 2));
        if (!number || !x || !y || !z) return; // a cut or garbled table ends here
        frame.numbers.Add(*number);
        frame.positions.Add(RVector3{*x, *y, *z});
    }
    // Reached only when the lines run out, so i stays a valid index for the caller.
    i = lines.size() - 1;
}

// The third (and fourth) word of the count lines after a header line.
std::vector<double> ReadAtomColumn(const std::vector<std::string>& lines, size_t headerLine, int count, size_t word)
{
    std::vector<double> values;
    // Reading starts on the line after headerLine. It stops after count values or at the first
    // line whose chosen word is not a number, so a short vector can come back; ApplyAtomValues
    // then drops it through its size check.
    for (size_t k = headerLine + 1; k < lines.size() && static_cast<int>(values.size()) < count; ++k) {
        const auto v = ReadNumber(WordAt(SplitTokens(lines[k]), word));
        if (!v) break;
        values.push_back(*v);
    }
    return values;
}

// Each field holds the last block of its kind in the file. esp set to an empty vector marks that
// an ESP fit section has begun; the section's values arrive later.
struct RAtomValues {
    std::optional<std::vector<double>> mulliken, spin, esp, natural;
    std::optional<RVector3> dipole;
    std::vector<RVector3> tdm;
};

// Called for every line outside orientation blocks; n is the atom count of the latest block. A
// later block of the same kind overwrites the earlier one.
void ReadAtomValues(const std::vector<std::string>& lines, size_t& i, int n, RAtomValues& values)
{
    const std::string& line = lines[i];
    // Convergence outcomes are only logged and leave values unchanged.
    if (Has(line, "Optimization completed") || Has(line, "Number of steps exceeded")) {
        TDebugLog::Write(Trimmed(line));
    } else if (Has(line, "Mulliken charges and spin densities:")) {
        // Callers pass i + 1, so values start two lines below the marker. The combined table gives
        // charge as word 2 and spin as word 3 of the same rows.
        values.mulliken = ReadAtomColumn(lines, i + 1, n, 2);
        values.spin = ReadAtomColumn(lines, i + 1, n, 3);
    } else if (Has(line, "Mulliken atomic charges:") || Has(line, "Mulliken charges:")) {
        values.mulliken = ReadAtomColumn(lines, i + 1, n, 2);
    } else if (Has(line, "Mulliken atomic spin densities:")) {
        values.spin = ReadAtomColumn(lines, i + 1, n, 2);
    } else if (Has(line, "Charges from ESP fit,")) {
        // Only flags the section, so the Charge=/Dipole= line below it is read as a dipole.
        values.esp.emplace();
    } else if (Has(line, "ESP charges:")) {
        values.esp = ReadAtomColumn(lines, i + 1, n, 2);
    } else if (values.esp && Has(line, "Charge=") && Has(line, "Dipole=")) {
        const TWords words = SplitTokens(line);
        const auto x = ReadNumber(WordAt(words, 3)), y = ReadNumber(WordAt(words, 4)), z = ReadNumber(WordAt(words, 5));
        if (x && y && z) values.dipole = RVector3{*x, *y, *z};
    } else if (Has(line, "Summary of Natural Population Analysis:")) {
        // The search for the column header stops at the first row of equals signs; charges are
        // word 2 of the rows after the header.
        for (size_t k = i + 1; k < lines.size() && !Has(lines[k], "=========================="); ++k)
            if (Has(lines[k], "Atom  No    Charge")) {
                values.natural = ReadAtomColumn(lines, k + 1, n, 2);
                break;
            }
    } else if (Has(line, "Dipole moment (field-independent") && i + 1 < lines.size()) {
        const TWords words = SplitTokens(lines[i + 1]);
        // In "X= a Y= b Z= c ..." the numbers are tokens 1, 3 and 5.
        const auto x = ReadNumber(WordAt(words, 1)), y = ReadNumber(WordAt(words, 3)), z = ReadNumber(WordAt(words, 5));
        if (x && y && z) values.dipole = RVector3{*x, *y, *z};
    } else if (Has(LowerCase(line), "transition electric dipole moments (au)")) {
        // Only the last table is kept. Rows start two lines below the marker, must begin with
        // eight spaces, and stop after 100 rows or at the first bad number.
        values.tdm.clear();
        for (size_t k = i + 2; k < lines.size() && k < i + 102 && lines[k].starts_with("        "); ++k) {
            const TWords words = SplitTokens(lines[k]);
            const auto x = ReadNumber(WordAt(words, 1)), y = ReadNumber(WordAt(words, 2)), z = ReadNumber(WordAt(words, 3));
            if (!x || !y || !z) break;
            values.tdm.push_back(RVector3{*x, *y, *z} * kAuToDebye);
        }
    }
}

void ApplyAtomValues(const RAtomValues& values, const RGaussianFrame& frame, TMainModel& model)
{
    // n is the atom count after AddFrameAtoms, which equals the frame's size, so frame.numbers[k]
    // lines up with m_Atoms[k].
    const int n = model.GetAtomCount();
    const auto fits = [n](const std::optional<std::vector<double>>& v) {
        // A column is applied only when it has exactly one value per atom; a cut or mismatched
        // table leaves the atoms and the has-flag untouched.
        return v && static_cast<int>(v->size()) == n && n > 0;
    };
    const auto apply = [&](const std::optional<std::vector<double>>& v, double RAtom::*field, bool& flag) {
        if (!fits(v)) return;
        flag = true;
        for (int k = 0; k < n; ++k) {
            // Ghost atoms get 0 whatever the table printed for them.
            model.m_Atoms[k].*field = frame.numbers[k] == kGhost ? 0.0 : (*v)[static_cast<size_t>(k)];
        }
    };
    apply(values.mulliken, &RAtom::m_dChargeMulliken, model.m_bHasChargeMulliken);
    apply(values.spin, &RAtom::m_dSpinDensity, model.m_bHasSpinDensity);
    apply(values.esp, &RAtom::m_dChargeESP, model.m_bHasChargeESP);
    apply(values.natural, &RAtom::m_dChargeNBO, model.m_bHasChargeNBO);
    if (values.dipole) model.SetDipole(*values.dipole);
    // Transition dipoles are appended in table order.
    for (const RVector3& v : values.tdm) model.m_vTDM.Add(v);
}

// The energy a frame's lines report, later lines (MP2, ONIOM) overriding SCF.
std::optional<double> FrameEnergyOf(const std::string& line)
{
    // In " SCF Done:  E(RB3LYP) =  -76.4  A.U." the tokens SCF, Done:, E(RB3LYP), = put the energy
    // at index 4. The " E(" ... " Done:" form uses the same position.
    if (Has(line, "SCF Done:") || (Has(line, " E(") && Has(line, " Done:")))
        return ReadNumber(WordAt(SplitTokens(line), 4));
    // The energy is the first token after "EUMP2 =", whatever comes before it on the line.
    if (Has(line, "EUMP2 =")) return ReadNumber(WordAt(SplitTokens(line.substr(line.find("EUMP2 =") + 7)), 0));
    if (Has(line, "extrapolated energy =")) return ReadNumber(WordAt(SplitTokens(line.substr(line.find('=') + 1)), 0));
    // Semi-empirical "Energy= x NIter= n" lines carry the energy in token 1.
    if (Has(line, " Energy=") && Has(line, "NIter=")) return ReadNumber(WordAt(SplitTokens(line), 1));
    return std::nullopt;
}

// Plain case-sensitive substring markers; GaussianSummary keeps any line that contains any one of
// them.
const std::array kSummaryMarkers{
    "Revision", "processors via shared memory", "processors via Linda", " #p", " #P", "Multiplicity =", "SCF Done",
    "EUMP2 =", "Maximum Force", "RMS     Force", "Maximum Displacement", "RMS     Displacement", " E(Corr)=",
    "Stationary point found", "Normal termination of Gaussian", "primitive gaussians", "alpha electrons", "NAtoms=",
    "Polarizable Continuum Model", "Stoichiometry", "Framework group", "<Sx>=",
    " Dipole moment (field-independent basis, Debye):", "Zero-point correction",
    // failures
    "electrons is impossible", "error was detected in the input line", "Charge and Multiplicity card seems defective",
    "Convergence criterion not met", "Number of steps exceeded", "minimum amount of memory required",
    "occupied orbitals but only", "End of file in", "No data on chk file", "NMR only for HF, DFT, and MP2",
    "NMR only allowed for single points", "Atom specifications unexpectedly found", "Bad file opened by FileIO",
    "Bad length for file", "RdChkP:  Unable to locate"};

// Every pass over a file's lines, the final geometry into model.
bool ReadGaussianOutput(const std::string& file, TMainModel& model, RGaussianOutput& output, std::string& error)
{
    std::vector<std::string> lines;
    // The two error texts tell an unreadable file apart from a file that holds no orientation
    // block.
    if (!ReadTextLines(file, lines)) {
        error = "ERROR: Cannot open " + file;
        return false;
    }
    if (ReadGaussianOutputLines(lines, file, model, output)) return true;
    error = "Coordinate not found\n" + file;
    return false;
}

} // namespace

bool IsGaussianOutput(const std::string& file)
{
    return HeadHasAnyOf(file, {"Entering Gaussian System", "Gaussian, Inc."});
}

// Each accepted orientation block opens a frame; energy and IRC-coordinate lines after it belong
// to that frame until the next block. Lines before the first block are skipped. Several energy
// lines in one frame leave the last one.
std::vector<RGaussianFrame> ReadGaussianFrames(const std::vector<std::string>& lines)
{
    std::vector<RGaussianFrame> frames;
    TOrientationFilter filter;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (filter.Starts(line)) {
            // A frame that got no energy was the same geometry printed again.
            if (!frames.empty() && !frames.back().hasEnergy) frames.pop_back();
            frames.emplace_back();
            ReadOrientationBlock(lines, i, frames.back());
            continue;
        }
        if (frames.empty()) continue;
        if (const auto e = FrameEnergyOf(line)) {
            frames.back().energy = *e;
            frames.back().hasEnergy = true;
        } else if (Has(line, "NET REACTION COORDINATE UP TO THIS POINT =")) {
            // The reaction coordinate is the first token after the first '=' on the line.
            if (const auto c = ReadNumber(WordAt(SplitTokens(line.substr(line.find('=') + 1)), 0)))
                frames.back().coordinate = *c;
        }
    }
    // A single frame is kept without an energy, so a one-geometry file still yields one frame.
    if (frames.size() > 1 && !frames.back().hasEnergy) frames.pop_back();
    return frames;
}

bool ReadGaussianStructure(const std::vector<std::string>& lines, TMainModel& model)
{
    TOrientationFilter filter;
    RGaussianFrame last;
    bool found = false;
    RAtomValues values;
    // Until the first block, columns are sized to the model's current atoms; after each block n
    // becomes that block's count.
    int n = model.GetAtomCount();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (filter.Starts(lines[i])) {
            RGaussianFrame block;
            ReadOrientationBlock(lines, i, block);
            // Only the last block is kept. The values gathered over the whole file are applied to
            // it.
            last = std::move(block);
            found = true;
            n = last.numbers.GetCount();
            continue;
        }
        ReadAtomValues(lines, i, n, values);
    }
    // A block whose table broke at its first row counts as no geometry, and the model is left as
    // it was.
    if (!found || last.numbers.Empty()) return false;
    // Init resets the model, so the sample title is saved before and restored after.
    const std::string title = model.m_sample;
    model.Init();
    model.m_sample = title;
    AddFrameAtoms(last, model);
    ApplyAtomValues(values, last, model);
    return true;
}

std::vector<std::string> GaussianKeywordsFromOutput(const std::vector<std::string>& lines)
{
    std::vector<std::string> keywords;
    size_t i = 0;
    // Lines before the first line containing '#' are Link 0 lines when they start with " %". If no
    // line has '#', only those are returned.
    for (; i < lines.size() && !Has(lines[i], "#"); ++i)
        if (lines[i].starts_with(" %")) keywords.push_back(Trimmed(lines[i]));
    if (i == lines.size()) return keywords;
    std::string route;
    // Route lines up to the next dashed line are trimmed and joined with no separator, then
    // rewrapped.
    for (; i < lines.size() && !lines[i].starts_with(" -"); ++i) route += Trimmed(lines[i]);
    for (const std::string& wrapped : WrapRoute(route)) keywords.push_back(wrapped);
    keywords.emplace_back();
    // The title follows the next separator, before the "Symbolic" section.
    for (++i; i < lines.size() && !lines[i].starts_with(" Symbolic"); ++i) {
        // The title is the line after a dashed separator, unless that line is already the "
        // Symbolic" section.
        if (!lines[i].starts_with(" -") || i + 1 >= lines.size() || lines[i + 1].starts_with(" Symbolic")) continue;
        keywords.push_back(Trimmed(lines[i + 1]));
        keywords.emplace_back();
        break;
    }
    std::string chargeLine;
    int pairs = 0;
    // Up to 3 consecutive charge/multiplicity lines are collected within 120 lines. Once one is
    // found, the first line without both markers ends the search.
    for (size_t k = i; k < lines.size() && k < i + 120 && pairs < 3; ++k) {
        const std::string lower = LowerCase(lines[k]);
        if (!Has(lower, "charge =") || !Has(lower, "multiplicity =")) {
            if (pairs > 0) break;
            continue;
        }
        std::string text = lines[k];
        for (char& c : text)
            if (c == '=') c = ' ';
        const TWords words = SplitTokens(text);
        if (words.size() < 4) break;
        chargeLine += (pairs ? " " : "") + std::string(words[1]) + " " + std::string(words[3]);
        ++pairs;
    }
    if (pairs > 0) keywords.push_back(chargeLine);
    return keywords;
}

std::vector<std::string> GaussianSummary(const std::vector<std::string>& lines)
{
    std::vector<std::string> summary;
    bool thermo = false;
    for (const std::string& line : lines) {
        // From a line with both "Temperature" and "Kelvin", every line is kept until and including
        // the "Log10(Q)" line.
        if (Has(line, "Temperature") && Has(line, "Kelvin")) thermo = true;
        bool take = thermo;
        for (const char* marker : kSummaryMarkers) take = take || Has(line, marker);
        if (take) summary.push_back(line);
        if (thermo && Has(line, "Log10(Q)")) thermo = false;
    }
    return summary;
}

RCalcResult GaussianCalcResult(const TMainModel& model, const RGaussianOutput& output)
{
    RCalcResult result;
    const TQMProp& prop = output.prop;
    result.program = "gaussian";
    result.normalTermination = output.log.m_bNormalTermination;
    // Charge and multiplicity are copied only when the property pass found them; otherwise the
    // result keeps its defaults.
    if (prop.m_bHasChargeMulti) {
        result.charge = prop.m_iCharge;
        result.multiplicity = prop.m_iMultiplicity;
    }
    result.energies = output.log.GetAllEnergies();
    // The final energy is the last value of GetAllEnergies, in file order.
    if (!result.energies.empty()) result.finalEnergy = result.energies.back();
    result.optimizationCompleted = output.log.m_bOptimizationCompleted;
    for (const RVibMode& mode : prop.m_modes) {
        result.frequencies.push_back(mode.freq);
        // Intensities are pushed per mode only when that kind is present, so each list is either
        // empty or as long as frequencies.
        if (prop.HasIntensity(VIB_IR)) result.irIntensities.push_back(mode.intensity[VIB_IR]);
        if (prop.HasIntensity(VIB_RAMAN)) result.ramanActivities.push_back(mode.intensity[VIB_RAMAN]);
    }
    for (const RExcitation& state : prop.m_excitations) result.excitedStates.push_back({state.label, state.ev, state.nm, state.f});
    // Charge columns come from the model's atoms, so the model must already have been through
    // ApplyAtomValues.
    const auto column = [&](bool present, double RAtom::*field, const char* name) {
        if (!present) return;
        std::vector<double>& values = result.charges[name];
        for (int k = 0; k < model.GetAtomCount(); ++k) values.push_back(model.m_Atoms[k].*field);
    };
    column(model.m_bHasChargeMulliken, &RAtom::m_dChargeMulliken, "mulliken");
    column(model.m_bHasChargeESP, &RAtom::m_dChargeESP, "esp");
    column(model.m_bHasChargeNBO, &RAtom::m_dChargeNBO, "natural");
    if (model.m_bHasDipole) result.dipole = model.m_vDipole;
    result.nmrIsotropic = prop.m_nmrShieldings;
    result.frames = static_cast<int>(output.frames.size());
    return result;
}

bool ReadGaussianOutputLines(const std::vector<std::string>& lines, const std::string& file, TMainModel& model,
                             RGaussianOutput& output)
{
    // The log, properties, frames and summary leave the model alone and are filled even when no
    // geometry is found.
    output.log.m_fileName = file;
    output.log.Parse(lines);
    ReadGaussianProperties(lines, output.prop);
    output.frames = ReadGaussianFrames(lines);
    output.summary = GaussianSummary(lines);
    // Bonds are connected before the Z-matrix is built. The result is built last because it reads
    // the charges from the model's atoms.
    if (!ReadGaussianStructure(lines, model)) return false;
    model.ConnectBondsAll();
    model.XYZToZMatrixAll(true);
    model.m_strList1 = GaussianKeywordsFromOutput(lines);
    model.m_pCalcResult = std::make_shared<const RCalcResult>(GaussianCalcResult(model, output));
    return true;
}

bool ReadGaussianOutputFile(const std::string& file, TMainModel& model, std::string& error)
{
    RGaussianOutput output;
    return ReadGaussianOutput(file, model, output, error);
}

bool ReadGaussianOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error)
{
    // The file is parsed into a separate model, so on failure both model and steps keep their old
    // contents.
    TMainModel final;
    RGaussianOutput output;
    if (!ReadGaussianOutput(file, final, output, error)) return false;
    // Each frame becomes a model through AddFrameAtoms, so ghost and point-charge numbers map as
    // in the final geometry.
    steps = BondedFrameModels(output.frames, AddFrameAtoms);
    model = std::move(final);
    return true;
}
