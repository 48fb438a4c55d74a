/*
 * Parses the text of an NWChem run into an RQMOutput in one forward pass. ReadLine dispatches on
 * markers to helpers that read the block below the marker, and Modes moves the shared cursor m_i
 * past its block. Each geometry opens a frame that takes the next SCF or DFT energy. Normal modes
 * and IR intensities are buffered and only joined with the final geometry after all lines are
 * read. The free functions at the end wrap the parser for file detection and for loading into a
 * model.
 */
#include "solvers/NWChemOutput.h"
#include "fileio/TextRecords.h"
#include "model/PhysConst.h"
#include "solvers/OutputText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>

namespace {

using TWords = std::vector<std::string_view>;

// Returns empty when the line has no tokens or its last token is not a number.
std::optional<double> LastNumber(const std::string& line)
{
    const TWords words = SplitTokens(line);
    return words.empty() ? std::nullopt : ReadNumber(words.back());
}

std::string UpperCase(std::string_view text)
{
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// All atoms on one line: only two of their vibrations are rigid rotations.
bool IsLinear(const RQMFrame& frame)
{
    const auto& p = frame.positions;
    // Fewer than three atoms always count as linear. The cross product's norm is |axis| times an
    // atom's distance from the axis, so with a 1.2 Å axis the limit 1.2e-3 allows a distance under
    // 1e-3 Å. For axes shorter than 1 the limit stays at 1e-3.
    if (p.size() < 3) return true;
    const RVector3 axis = p[1] - p[0];
    for (size_t k = 2; k < p.size(); ++k)
        if (RVector3::OuterProd(axis, p[k] - p[0]).Norm() > 1e-3 * std::max(axis.Norm(), 1.0)) return false;
    return true;
}

class TNWChemParser {
public:
    // Holds a reference to lines, so the vector must outlive the parser.
    explicit TNWChemParser(const std::vector<std::string>& lines) : m_lines(lines) { m_out.program = "nwchem"; }

    RQMOutput Run()
    {
        // m_i is a member rather than a loop local because Modes advances it past the block it
        // consumed.
        for (m_i = 0; m_i < m_lines.size(); ++m_i) ReadLine(m_lines[m_i]);
        DropTrailingFrameWithoutEnergy(m_out.frames);
        KeepVibrations();
        // Normal termination is known only from a " Total times" line. Without one, the values
        // read so far are still returned, with a warning.
        if (!m_out.normalTermination)
            m_out.warning = "The NWChem output ends before the run terminated normally; values read so far are shown.";
        return std::move(m_out);
    }

private:
    void ReadLine(const std::string& line)
    {
        if (Has(line, "Output coordinates in angstroms")) {
            Geometry();
        } else if (Has(line, "Total SCF energy =") || Has(line, "Total DFT energy =")) {
            if (const auto e = NumberAfter(line, "energy =")) {
                m_out.scfEnergies.push_back(*e);
                // Only the first SCF or DFT energy after a geometry is attached to its frame;
                // later ones go only to scfEnergies.
                if (!m_out.frames.empty() && !m_out.frames.back().energy) SetFrameEnergy(m_out.frames, *e);
            }
        } else if (Has(line, "Total MP2 energy")) {
            if (const auto e = LastNumber(line)) m_out.mp2Energies.push_back(*e);
        } else if (Has(line, "CCSD(T)") && Has(LowerCase(line), "total energy")) {
            if (const auto e = LastNumber(line)) m_out.ccsdtEnergies.push_back(*e);
        } else if (Has(line, "Charge           :") || (Has(line, "  charge          =") && !m_bCharge)) {
            if (const auto q = LastNumber(line)) {
                m_out.prop.m_iCharge = static_cast<int>(std::lround(*q));
                m_out.prop.m_bHasChargeMulti = m_bCharge = true;
            }
        } else if (Has(line, "Spin multiplicity:")) {
            if (const auto m = LastNumber(line)) m_out.prop.m_iMultiplicity = static_cast<int>(std::lround(*m));
        } else if (Has(line, "  nopen           =")) {
            // nopen open shells give multiplicity nopen + 1, so nopen 2 is a triplet. This value
            // replaces one from an earlier Spin multiplicity line.
            if (const auto n = LastNumber(line)) m_out.prop.m_iMultiplicity = static_cast<int>(std::lround(*n)) + 1;
        } else if (Has(line, "Final") && Has(line, "Molecular Orbital Analysis")) {
            // Each analysis header points the orbital and HOMO pointers at the alpha or beta set
            // and clears it, so only the last analysis of each spin survives. Vector lines before
            // any header are skipped by the m_orbitals test.
            m_orbitals = Has(line, "Beta") ? &m_out.prop.m_betaEnergies : &m_out.prop.m_alphaEnergies;
            m_orbitals->clear();
            m_homo = Has(line, "Beta") ? &m_out.prop.m_iHomoBeta : &m_out.prop.m_iHomoAlpha;
            *m_homo = -1;
        } else if (line.starts_with(" Vector") && Has(line, "Occ=") && Has(line, "E=") && m_orbitals) {
            Orbital(line);
        } else if (Has(line, "Mulliken analysis of the total density")) {
            Mulliken();
        } else if (Has(line, "NWChem Geometry Optimization")) {
            m_out.optimizationCompleted = false;
        } else if (Has(line, "Optimization converged")) {
            m_out.optimizationCompleted = true;
        } else if (Has(line, "NORMAL MODE EIGENVECTORS IN CARTESIAN COORDINATES")) {
            m_modes.clear();
        } else if (line.starts_with(" P.Frequency") || line.starts_with(" Frequency")) {
            Modes(line);
        } else if (Has(line, "Infra Red Intensities")) {
            Intensities();
        } else if (Has(line, "NWChem TDDFT Module")) {
            m_out.prop.m_excitations.clear();
        } else if (line.starts_with("  Root ") && Has(line, " eV")) {
            Root(line);
        } else if (line.starts_with(" Total times")) {
            m_out.normalTermination = true;
        }
    }

    void Geometry()
    {
        RQMFrame frame;
        // The table starts four lines below the header. A row needs six tokens, an integer first,
        // and a third token read as an atomic number from 0 to 200. The first row that fails ends
        // the table.
        for (size_t i = m_i + 4; i < m_lines.size(); ++i) {
            const TWords words = SplitTokens(m_lines[i]);
            if (words.size() != 6 || !ReadInteger(words[0])) break;
            const auto z = ReadNumber(words[2]);
            const auto x = ReadNumber(words[3]), y = ReadNumber(words[4]), w = ReadNumber(words[5]);
            if (!z || !x || !y || !w || *z < 0 || *z > 200) break;
            frame.numbers.push_back(static_cast<int>(std::lround(*z)));
            frame.positions.push_back(RVector3{*x, *y, *w});
        }
        if (frame.numbers.empty()) return;
        m_out.finalGeometry = frame;
        StartFrame(m_out.frames, std::move(frame));
    }

    void Orbital(const std::string& line)
    {
        const auto index = ReadInteger(WordAt(SplitTokens(line), 1));
        const auto occupation = NumberAfter(line, "Occ=");
        const auto energy = NumberAfter(line, "E=");
        // Indices outside 1..100000 are ignored, and slots skipped in between hold NaN. The HOMO
        // is the highest slot with occupation above 0.01, so Vector 5 with Occ=2.0 raises it to 4.
        if (!index || !occupation || !energy || *index < 1 || *index > 100000) return;
        const size_t k = static_cast<size_t>(*index - 1);
        if (m_orbitals->size() <= k) m_orbitals->resize(k + 1, std::numeric_limits<double>::quiet_NaN());
        (*m_orbitals)[k] = *energy;
        if (*occupation > 0.01) *m_homo = std::max(*m_homo, static_cast<int>(k));
    }

    // The "Charge" column holds the electrons on the atom.
    void Mulliken()
    {
        std::vector<double> charges;
        // Up to five header lines are skipped until one starts with an integer. The rows must then
        // count 1, 2, 3 and so on, and the first break ends the table.
        size_t i = m_i + 1;
        while (i < m_lines.size() && i < m_i + 6 && !ReadInteger(WordAt(SplitTokens(m_lines[i]), 0))) ++i;
        for (; i < m_lines.size(); ++i) {
            const TWords words = SplitTokens(m_lines[i]);
            const auto index = ReadInteger(WordAt(words, 0));
            const auto z = ReadNumber(WordAt(words, 2)), electrons = ReadNumber(WordAt(words, 3));
            if (!index || !z || !electrons || *index != static_cast<int>(charges.size()) + 1) break;
            // Charge is atomic number minus electrons: oxygen (8) with 8.62 electrons gives -0.62.
            charges.push_back(*z - *electrons);
        }
        m_out.mulliken = std::move(charges);
    }

    // A frequency row, then one row per Cartesian coordinate of every atom.
    void Modes(const std::string& line)
    {
        std::vector<double> freqs;
        const TWords words = SplitTokens(line);
        for (size_t k = 1; k < words.size(); ++k)
            if (const auto f = ReadNumber(words[k])) freqs.push_back(*f);
        if (freqs.empty()) return;
        // The modes come in column blocks, and each block appends after those read since the
        // eigenvector header cleared m_modes.
        const size_t base = m_modes.size();
        m_modes.resize(base + freqs.size());
        for (size_t k = 0; k < freqs.size(); ++k) m_modes[base + k].freq = freqs[k];
        size_t i = m_i + 1;
        while (i < m_lines.size() && Trimmed(m_lines[i]).empty()) ++i;
        std::vector<std::vector<double>> rows;
        for (; i < m_lines.size(); ++i) {
            const TWords row = SplitTokens(m_lines[i]);
            if (row.size() != freqs.size() + 1 || ReadInteger(row[0]) != static_cast<int>(rows.size()) + 1) break;
            std::vector<double> values;
            for (size_t k = 1; k < row.size(); ++k)
                if (const auto v = ReadNumber(row[k])) values.push_back(*v);
            if (values.size() != freqs.size()) break;
            rows.push_back(std::move(values));
        }
        // Each three consecutive rows are one atom's x, y and z, and leftover rows beyond a
        // multiple of three are dropped.
        for (size_t k = 0; k < freqs.size(); ++k)
            for (size_t r = 0; r + 2 < rows.size(); r += 3)
                m_modes[base + k].displacement.push_back(RVector3{rows[r][k], rows[r + 1][k], rows[r + 2][k]});
        // Steps back one line so the run loop's increment lands on the line that ended the block,
        // and ReadLine still examines it.
        m_i = i - 1;
    }

    void Intensities()
    {
        m_ir.clear();
        // Rows start three lines below the header. The mode number must count up from 1 and the
        // third token must be "||". The sixth token is the intensity.
        for (size_t i = m_i + 3; i < m_lines.size(); ++i) {
            const TWords words = SplitTokens(m_lines[i]);
            const auto mode = ReadInteger(WordAt(words, 0));
            const auto km = ReadNumber(WordAt(words, 5));
            if (!mode || !km || WordAt(words, 2) != "||" || *mode != static_cast<int>(m_ir.size()) + 1) break;
            m_ir.push_back(*km);
        }
    }

    void KeepVibrations()
    {
        if (m_modes.empty() || !m_out.finalGeometry) return;
        const size_t atoms = m_out.finalGeometry->numbers.size();
        // When all 3N Cartesian modes are printed, the first 5 (linear) or 6 are dropped as
        // translations and rotations, and any other count is kept whole. For water that is 9
        // modes, with 6 dropped and 3 kept.
        const size_t rigid = m_modes.size() == 3 * atoms ? (IsLinear(*m_out.finalGeometry) ? 5 : 6) : 0;
        for (size_t k = rigid; k < m_modes.size(); ++k) {
            RVibMode mode = m_modes[k];
            // Intensities attach only when their count equals the full mode count, so index k
            // matches before the rigid modes are skipped.
            if (m_ir.size() == m_modes.size()) mode.intensity[VIB_IR] = m_ir[k];
            m_out.prop.m_modes.push_back(std::move(mode));
        }
        if (m_ir.size() == m_modes.size()) m_out.prop.m_nIntensityModes[VIB_IR] = static_cast<int>(m_out.prop.m_modes.size());
    }

    // "Root   1 singlet bu   0.196071264 a.u.   5.3354 eV", the oscillator
    // strength a few lines below.
    void Root(const std::string& line)
    {
        const TWords words = SplitTokens(line);
        size_t au = 0;
        while (au < words.size() && words[au] != "a.u.") ++au;
        // The line needs "Root n" and at least one word before "a.u.", and the energy and its unit
        // after it.
        if (au < 3 || au + 2 >= words.size()) return;
        const auto ev = ReadNumber(words[au + 1]);
        if (!ev || *ev <= 0) return;
        RExcitation state;
        state.ev = *ev;
        state.nm = PhysConst::kHcEVnm / *ev;
        std::string label;
        // The words between the root number and the energy in a.u. form the label, so "singlet bu"
        // becomes "Singlet-BU".
        for (size_t k = 2; k + 1 < au; ++k) {
            const bool spin = words[k] == "singlet" || words[k] == "triplet";
            const std::string word = spin ? UpperCase(words[k].substr(0, 1)) + std::string(words[k].substr(1)) : UpperCase(words[k]);
            label += (label.empty() ? "" : "-") + word;
        }
        state.label = label;
        // The oscillator strength is sought in the next eleven lines, stopping at the next root.
        // If none is found, f keeps its default.
        for (size_t i = m_i + 1; i < m_lines.size() && i < m_i + 12 && !m_lines[i].starts_with("  Root "); ++i)
            if (Has(m_lines[i], "Oscillator Strength"))
                if (const auto f = LastNumber(m_lines[i])) state.f = *f;
        m_out.prop.m_excitations.push_back(std::move(state));
    }

    const std::vector<std::string>& m_lines;
    size_t m_i = 0;
    RQMOutput m_out;
    // m_orbitals and m_homo point into m_out.prop at the spin set being read. They stay null until
    // the first analysis header.
    std::vector<double>* m_orbitals = nullptr;
    int* m_homo = nullptr;
    std::vector<RVibMode> m_modes;
    std::vector<double> m_ir;
    bool m_bCharge = false;
};

} // namespace

bool IsNWChemOutput(const std::string& file)
{
    // Returns true when the program banner appears within the first 200 lines.
    return HeadHasAnyOf(file, {"Northwest Computational Chemistry Package"});
}

RQMOutput ParseNWChemOutput(const std::vector<std::string>& lines) { return TNWChemParser(lines).Run(); }

bool ReadNWChemOutputFile(const std::string& file, TMainModel& model, std::string& error)
{
    return ReadQMOutputFile(file, ParseNWChemOutput, model, error);
}

bool ReadNWChemOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error)
{
    return ReadQMOutputSteps(file, ParseNWChemOutput, model, steps, error);
}
