/*
 * Parses GAMESS text output into an RQMOutput. TGamessParser makes one pass over the lines and
 * matches each line against fixed marker texts. Block readers start at the shared index m_i.
 * Orbitals and Modes move m_i to the end of their block, so the main loop goes on after it. The
 * spin label, the beta flag, the mode list and the rigid-mode count are kept between lines. Run
 * finishes by dropping a last frame without energy, removing rigid modes and setting a warning
 * when no normal end was seen. ParseGamessOutput then derives HOMO indexes, and the two file
 * readers hand it to the shared QM output readers.
 */
#include "solvers/GamessOutput.h"
#include "fileio/TextRecords.h"
#include "model/PhysConst.h"
#include "solvers/OutputText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace {

using TWords = std::vector<std::string_view>;

constexpr double kBohrToAngstrom = 0.52917721092;
// IR intensities are printed in Debye^2/(amu Angstrom^2).
constexpr double kDebye2PerAmuAngstrom2ToKmPerMol = 42.2561;
// Atom lines "LABEL  CHARGE  X Y Z" from lines[first] on, until one does not fit.
RQMFrame ReadAtomBlock(const std::vector<std::string>& lines, size_t first, double scale)
{
    RQMFrame frame;
    for (size_t i = first; i < lines.size(); ++i) {
        const TWords words = SplitTokens(lines[i]);
        // Any line without exactly five words ends the block, such as a blank line or a following
        // header.
        if (words.size() != 5) break;
        const auto z = ReadNumber(words[1]);
        const auto x = ReadNumber(words[2]), y = ReadNumber(words[3]), w = ReadNumber(words[4]);
        // A non-numeric field or a charge outside 0 to 200 also ends the block, so text that
        // happens to have five words is not read as an atom.
        if (!z || !x || !y || !w || *z < 0 || *z > 200) break;
        // The nuclear charge is rounded to the atomic number: 6.0 gives 6.
        frame.numbers.push_back(static_cast<int>(std::lround(*z)));
        // With the Bohr scale, a coordinate of 1.0 becomes 0.52917721092 Angstrom; Angstrom tables
        // pass 1.0.
        frame.positions.push_back(RVector3{*x, *y, *w} * scale);
    }
    return frame;
}

// Values of the words after a row title ("FREQUENCY:", "IR INTENSITY:");
// an "I" after a frequency marks it imaginary.
std::vector<double> RowValues(const std::string& line, std::string_view title)
{
    std::vector<double> values;
    const size_t at = line.find(title);
    if (at == std::string::npos) return values;
    for (const std::string_view word : SplitTokens(std::string_view(line).substr(at + title.size()))) {
        // "FREQUENCY: 120.5 I 300.0" gives -120.5 and 300.0. An "I" with no number before it is
        // not negated; it fails ReadNumber and ends the row empty.
        if (word == "I" && !values.empty()) {
            values.back() = -values.back();
            continue;
        }
        const auto v = ReadNumber(word);
        // The first word that is not a number ends the row, so trailing text is not read.
        if (!v) break;
        values.push_back(*v);
    }
    return values;
}

class TGamessParser {
public:
    explicit TGamessParser(const std::vector<std::string>& lines) : m_lines(lines) { m_out.program = "gamess"; }

    RQMOutput Run()
    {
        // Block readers set m_i to the line before the one that ended their block, so the
        // increment here resumes on that line.
        for (m_i = 0; m_i < m_lines.size(); ++m_i) ReadLine(m_lines[m_i]);
        DropTrailingFrameWithoutEnergy(m_out.frames);
        // KeepVibrations runs only when a frequency row was read, so the rigid count alone does
        // not touch the modes.
        if (!m_modes.empty()) KeepVibrations();
        // The warning distinguishes an output with no geometry at all from one cut short after
        // some results.
        if (!m_out.normalTermination)
            m_out.warning = m_out.frames.empty() && !m_out.finalGeometry
                                ? "No geometry found in the GAMESS output."
                                : "The GAMESS output ends before the run terminated normally; values read so far are shown.";
        return std::move(m_out);
    }

private:
    void ReadLine(const std::string& line)
    {
        if (Has(line, "ATOM      ATOMIC                      COORDINATES (BOHR)")) {
            // Atom rows of the Bohr table start two lines below its title, and those of the
            // Angstrom table three lines below.
            Geometry(ReadAtomBlock(m_lines, m_i + 2, kBohrToAngstrom));
        } else if (Has(line, "COORDINATES OF ALL ATOMS ARE (ANGS)")) {
            Geometry(ReadAtomBlock(m_lines, m_i + 3, 1.0));
        } else if (Has(line, "FINAL") && Has(line, "ENERGY IS")) {
            // Each final energy is appended to the list and also set as the energy of the current
            // frame, which DropTrailingFrameWithoutEnergy depends on.
            if (const auto e = NumberAfter(line, "ENERGY IS")) {
                m_out.scfEnergies.push_back(*e);
                SetFrameEnergy(m_out.frames, *e);
            }
        } else if (Has(line, "E(MP2)=")) {
            if (const auto e = NumberAfter(line, "E(MP2)=")) m_out.mp2Energies.push_back(*e);
        } else if (Has(line, "CCSD(T) ENERGY:")) {
            if (const auto e = NumberAfter(line, "CCSD(T) ENERGY:")) m_out.ccsdtEnergies.push_back(*e);
        } else if (Has(line, "CHARGE OF MOLECULE")) {
            if (const auto q = NumberAfter(line, "=")) {
                // A charge read as -1.0 becomes -1 after rounding.
                m_out.prop.m_iCharge = static_cast<int>(std::lround(*q));
                m_out.prop.m_bHasChargeMulti = true;
            }
        } else if (Has(line, "SPIN MULTIPLICITY") || Has(line, "STATE MULTIPLICITY")) {
            if (const auto m = NumberAfter(line, "=")) m_out.prop.m_iMultiplicity = static_cast<int>(std::lround(*m));
        } else if (Has(line, "NUMBER OF OCCUPIED ORBITALS (ALPHA)")) {
            // The count is truncated by the cast, not rounded.
            if (const auto n = NumberAfter(line, "=")) m_out.prop.m_nAlphaElectrons = static_cast<int>(*n);
        } else if (Has(line, "NUMBER OF OCCUPIED ORBITALS (BETA )")) {
            if (const auto n = NumberAfter(line, "=")) m_out.prop.m_nBetaElectrons = static_cast<int>(*n);
        } else if (Has(line, "TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS")) {
            Mulliken();
        } else if (Has(line, "EQUILIBRIUM GEOMETRY LOCATED")) {
            m_out.optimizationCompleted = true;
        } else if (Has(line, "FAILURE TO LOCATE STATIONARY POINT")) {
            m_out.optimizationCompleted = false;
            m_out.prop.m_bOptimizationStopped = true;
        } else if (Has(line, "SCF IS UNCONVERGED") || Has(line, "SCF DID NOT CONVERGE")) {
            m_out.prop.m_bConvergenceNotMet = true;
        } else if (Has(line, "----- ALPHA SET -----") || Has(line, "----- BETA SET -----")) {
            // The set header only chooses where the next orbital section goes; the flag is cleared
            // after that section, so a later section without a header fills the alpha energies.
            m_bBetaOrbitals = Has(line, "BETA");
        } else if (Line(line, "EIGENVECTORS") || Line(line, "MOLECULAR ORBITALS")) {
            Orbitals(m_bBetaOrbitals ? m_out.prop.m_betaEnergies : m_out.prop.m_alphaEnergies);
            m_bBetaOrbitals = false;
        } else if (Has(line, "ARE TAKEN AS ROTATIONS AND TRANSLATIONS")) {
            const TWords words = SplitTokens(line);
            // The fourth word, read as an integer, is the number of leading modes that
            // KeepVibrations drops. Clearing the list keeps only the modes listed after the last
            // such line.
            if (const auto last = ReadInteger(WordAt(words, 3))) m_nRigid = *last;
            m_modes.clear();
        } else if (Has(line, "FREQUENCY:")) {
            Modes(line);
        } else if (Has(line, "SINGLET EXCITATIONS") || Has(line, "TRIPLET EXCITATIONS")) {
            m_spin = Has(line, "SINGLET") ? "Singlet" : "Triplet";
            // A new excitation block replaces the states of any earlier one.
            m_out.prop.m_excitations.clear();
        } else if (Has(line, "STATE #") && Has(line, "ENERGY =") && !m_spin.empty()) {
            ExcitedState(line);
        } else if (Has(line, "TERMINATED NORMALLY")) {
            m_out.normalTermination = true;
        }
    }

    // An orbital section title stands alone on its line.
    static bool Line(const std::string& line, std::string_view title) { return Trimmed(line) == title; }

    void Geometry(RQMFrame frame)
    {
        // A block with no readable atom rows is ignored, so neither the final geometry nor the
        // frames get an empty entry.
        if (frame.numbers.empty()) return;
        m_out.finalGeometry = frame;
        StartFrame(m_out.frames, std::move(frame));
    }

    // Runs on several processes may print each row twice, first without
    // the charges; the complete row counts.
    void Mulliken()
    {
        std::vector<double> charges;
        for (size_t i = m_i + 2; i < m_lines.size(); ++i) {
            const TWords words = SplitTokens(m_lines[i]);
            const auto index = ReadInteger(WordAt(words, 0));
            // Rows must be numbered 1, 2, 3 in order; the only exception is a row that repeats the
            // last number already stored.
            const int next = static_cast<int>(charges.size()) + 1;
            if (!index) break;
            const bool repeated = !charges.empty() && *index == next - 1;
            if (*index != next && !repeated) break;
            // A four-word row is the copy without charges: it adds nothing, and the next row with
            // that number is taken.
            if (words.size() == 4) continue;
            // The charge is the fourth word. A repeated row replaces the stored value, so the
            // complete copy wins whichever comes second.
            const auto charge = ReadNumber(WordAt(words, 3));
            if (!charge) break;
            if (repeated) charges.back() = *charge;
            else charges.push_back(*charge);
        }
        // Every population section replaces the charges, so the last one in the output is kept.
        m_out.mulliken = std::move(charges);
    }

    // Blocks of a column-number line, an energy line, a symmetry line and
    // coefficient lines; anything else ends the section.
    void Orbitals(std::vector<double>& energies)
    {
        std::vector<double> read;
        size_t i = m_i + 1;
        for (; i < m_lines.size(); ++i) {
            const TWords words = SplitTokens(m_lines[i]);
            // Blank lines and dashed rules inside a section are passed over.
            if (words.empty() || words[0].starts_with("---")) continue;
            const auto first = ReadInteger(words[0]);
            if (!first) break;
            // Lines starting with an integer that is not the next orbital number are coefficient
            // rows and are skipped. A coefficient row whose index equals that number is told apart
            // by a last word that is not an integer.
            if (*first != static_cast<int>(read.size()) + 1 || (words.size() > 1 && !ReadInteger(words.back()))) continue;
            // a column-number line: the energies follow, then the symmetries
            if (i + 1 >= m_lines.size()) break;
            const TWords values = SplitTokens(m_lines[i + 1]);
            // The energy line must have one value per column; a different word count ends the
            // section.
            if (values.size() != words.size()) break;
            for (const std::string_view v : values)
                if (const auto e = ReadNumber(v)) read.push_back(*e);
            ++i;
            // After the energy line, a next line that does not start with a number is taken as the
            // symmetry line and skipped.
            if (i + 1 < m_lines.size() && !ReadNumber(WordAt(SplitTokens(m_lines[i + 1]), 0))) ++i;
        }
        // Energies are replaced only when this section gave some, so an empty section keeps
        // earlier values.
        if (!read.empty()) energies = std::move(read);
        m_i = i - 1;
    }

    void Modes(const std::string& line)
    {
        const std::vector<double> freqs = RowValues(line, "FREQUENCY:");
        if (freqs.empty()) return;
        // New modes are appended at base, so several frequency rows of one listing add columns to
        // the same list.
        const size_t base = m_modes.size();
        for (const double f : freqs) {
            m_modes.emplace_back();
            m_modes.back().freq = f;
        }
        size_t i = m_i + 1;
        // Intensity rows are searched for on at most seven lines after the frequency row, and a
        // blank line stops the search. IR values are scaled to km/mol, so 1.0 becomes 42.2561.
        for (; i < m_lines.size() && i < m_i + 8; ++i) {
            const std::string& row = m_lines[i];
            if (Has(row, "IR INTENSITY:")) SetIntensity(base, RowValues(row, "IR INTENSITY:"), VIB_IR, kDebye2PerAmuAngstrom2ToKmPerMol);
            else if (Has(row, "RAMAN ACTIVITY:")) SetIntensity(base, RowValues(row, "RAMAN ACTIVITY:"), VIB_RAMAN, 1.0);
            else if (Has(row, "DEPOLARIZATION:")) SetIntensity(base, RowValues(row, "DEPOLARIZATION:"), VIB_DEPOLAR_P, 1.0);
            else if (Trimmed(row).empty()) break;
        }
        // Displacements: per atom an "X" line numbering the atom, then "Y" and "Z".
        const size_t n = freqs.size();
        // The ++i skips the line the intensity search stopped on. Each step then takes three rows:
        // the X, Y and Z lines of one atom.
        for (++i; i + 2 < m_lines.size(); i += 3) {
            std::array<TWords, 3> rows;
            bool ok = true;
            for (size_t c = 0; c < 3 && ok; ++c) {
                rows[c] = SplitTokens(m_lines[i + c]);
                // The axis label is the word just before the last n values. With five columns, an
                // X row of eight words has its label at index 2.
                ok = rows[c].size() > n && rows[c][rows[c].size() - n - 1] == std::string_view("XYZ").substr(c, 1);
            }
            const size_t atom = m_modes[base].displacement.size() + 1;
            // The X row must start with the next atom number (1, 2, ...), so the next header or an
            // unnumbered row ends the displacements.
            if (!ok || ReadInteger(rows[0][0]) != static_cast<int>(atom)) break;
            std::vector<RVector3> moved(n);
            for (size_t c = 0; c < 3 && ok; ++c)
                for (size_t k = 0; k < n && ok; ++k) {
                    const auto v = ReadNumber(rows[c][rows[c].size() - n + k]);
                    ok = v.has_value();
                    if (ok) (c == 0 ? moved[k].x : c == 1 ? moved[k].y : moved[k].z) = *v;
                }
            if (!ok) break;
            // Column k of the three rows becomes atom's displacement in mode base + k.
            for (size_t k = 0; k < n; ++k) m_modes[base + k].displacement.push_back(moved[k]);
        }
        m_i = i - 1;
    }

    void SetIntensity(size_t base, const std::vector<double>& values, EVibIntensity kind, double scale)
    {
        // Values beyond the modes of this row are dropped by the bound check.
        for (size_t k = 0; k < values.size() && base + k < m_modes.size(); ++k)
            m_modes[base + k].intensity[kind] = values[k] * scale;
        // A kind marked here makes KeepVibrations report a count for it.
        m_kinds[kind] = true;
    }

    // The rigid translations and rotations are left out.
    void KeepVibrations()
    {
        // A negative rigid count counts as zero, and the count is capped at the number of modes.
        // Example: 9 modes and m_nRigid 6 leave the last 3.
        const size_t skip = std::min(static_cast<size_t>(std::max(m_nRigid, 0)), m_modes.size());
        m_out.prop.m_modes.assign(m_modes.begin() + static_cast<std::ptrdiff_t>(skip), m_modes.end());
        for (int kind = 0; kind < VIB_KIND_COUNT; ++kind)
            if (m_kinds[static_cast<size_t>(kind)]) m_out.prop.m_nIntensityModes[static_cast<size_t>(kind)] = static_cast<int>(m_out.prop.m_modes.size());
    }

    void ExcitedState(const std::string& line)
    {
        const auto ev = NumberAfter(line, "ENERGY =");
        // A missing or non-positive energy is skipped, which also keeps the division below away
        // from zero.
        if (!ev || *ev <= 0) return;
        RExcitation state;
        state.ev = *ev;
        state.nm = PhysConst::kHcEVnm / *ev;
        std::string symmetry;
        // Oscillator strength and symmetry are looked for on the five lines after the state line;
        // the fifth word of the symmetry line is the label.
        for (size_t i = m_i + 1; i < m_lines.size() && i < m_i + 6; ++i) {
            if (const auto f = NumberAfter(m_lines[i], "OSCILLATOR STRENGTH =")) state.f = *f;
            if (Has(m_lines[i], "SYMMETRY OF STATE")) symmetry = std::string(WordAt(SplitTokens(m_lines[i]), 4));
        }
        // The label is the spin alone, or the spin and symmetry joined by "-".
        state.label = symmetry.empty() ? m_spin : m_spin + "-" + symmetry;
        m_out.prop.m_excitations.push_back(std::move(state));
    }

    // The parser only refers to the caller's lines, so they must outlive Run.
    const std::vector<std::string>& m_lines;
    // Shared cursor: block readers read ahead from it, and some move it past their block.
    size_t m_i = 0;
    RQMOutput m_out;
    // All listed modes, rigid ones included, until KeepVibrations copies the vibrations out.
    std::vector<RVibMode> m_modes;
    std::array<bool, VIB_KIND_COUNT> m_kinds{};
    int m_nRigid = 0;
    // Empty until a singlet or triplet header is seen; while empty, state lines are ignored.
    std::string m_spin;
    bool m_bBetaOrbitals = false;
};

} // namespace

bool IsGamessOutput(const std::string& file)
{
    // A file counts as GAMESS output when its head holds any one of these markers.
    return HeadHasAnyOf(file, {"GAMESS VERSION", "Firefly version", "PC GAMESS"});
}

RQMOutput ParseGamessOutput(const std::vector<std::string>& lines)
{
    RQMOutput out = TGamessParser(lines).Run();
    TQMProp& prop = out.prop;
    // The HOMO index is zero-based and set only when the orbital energies reach it: 5 alpha
    // electrons and 10 energies give index 4.
    if (prop.m_nAlphaElectrons > 0 && prop.m_nAlphaElectrons <= static_cast<int>(prop.m_alphaEnergies.size()))
        prop.m_iHomoAlpha = prop.m_nAlphaElectrons - 1;
    if (prop.m_nBetaElectrons > 0 && prop.m_nBetaElectrons <= static_cast<int>(prop.m_betaEnergies.size()))
        prop.m_iHomoBeta = prop.m_nBetaElectrons - 1;
    return out;
}

bool ReadGamessOutputFile(const std::string& file, TMainModel& model, std::string& error)
{
    return ReadQMOutputFile(file, ParseGamessOutput, model, error);
}

bool ReadGamessOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error)
{
    return ReadQMOutputSteps(file, ParseGamessOutput, model, steps, error);
}
