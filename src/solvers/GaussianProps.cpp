/*
 * Fills a TQMProp from the lines of a Gaussian output in one forward pass. ReadGaussianProperties
 * clears the property set and runs a TReader. The reader's main loop matches each line against
 * marker texts and hands it to a section reader. The section readers share the line index m_i and
 * advance it past the lines they consume, so the main loop carries on after the section. Most
 * readers clear their list when a new section starts, so a later section of the same kind replaces
 * an earlier one.
 */
#include "solvers/GaussianProps.h"
#include "fileio/TextRecords.h"
#include "model/PhysConst.h"
#include "solvers/OutputText.h"

#include <cmath>

namespace {

using TWords = std::vector<std::string_view>;

// The values after a row label such as "Frequencies --".
std::vector<double> RowValues(const std::string& line)
{
    // When there is no "--", pos is npos, the loop does nothing and the clamped substr is empty,
    // so no values come back. For "Frequencies --  100.1  200.2" the dashes are skipped and the
    // result is {100.1, 200.2}. Words that are not numbers are dropped.
    size_t pos = line.find("--");
    while (pos < line.size() && line[pos] == '-') ++pos;
    std::vector<double> values;
    for (std::string_view word : SplitTokens(std::string_view(line).substr(std::min(pos, line.size()))))
        if (const auto v = ReadNumber(word)) values.push_back(*v);
    return values;
}

// Eigenvalue lines print fixed-width fields that run together when a value
// fills its field ("-10.25357-100.12345").
void AppendEigenvalues(const std::string& line, std::vector<double>& energies)
{
    const size_t start = line.find("--");
    if (start == std::string::npos) return;
    for (std::string_view word : SplitTokens(std::string_view(line).substr(start + 2))) {
        size_t from = 0;
        for (size_t k = 1; k <= word.size(); ++k) {
            // A word is cut at each '-' unless it follows 'E' or 'D', because then it is an
            // exponent sign. k starts at 1, so a leading minus never splits. For
            // "-10.25357-100.12345" the cut at k=9 stores -10.25357, and reaching k == size stores
            // -100.12345.
            if (k < word.size() && !(word[k] == '-' && word[k - 1] != 'E' && word[k - 1] != 'D')) continue;
            if (const auto v = ReadNumber(word.substr(from, k - from))) energies.push_back(*v);
            from = k;
        }
    }
}

// Holds references to the lines and the property set, so it must not outlive either of them.
class TReader {
public:
    TReader(const std::vector<std::string>& lines, TQMProp& prop) : m_lines(lines), m_prop(prop) {}

    void Run()
    {
        // Only the first matching marker handles a line. A reader that moves m_i leaves it on its
        // last consumed line, and the loop's ++m_i then moves past it.
        for (m_i = 0; m_i < m_lines.size(); ++m_i) {
            const std::string& line = m_lines[m_i];
            if (Has(line, "Charge =") && Has(line, "Multiplicity =")) ReadChargeMulti(line);
            else if (Has(line, "basis functions,")) ReadFirstInteger(line, m_prop.m_nBasis);
            else if (Has(line, "alpha electrons") && Has(line, "beta electrons")) ReadElectrons(line);
            else if (Has(line, "eigenvalues --")) ReadEigenvalues(line);
            else if (Has(line, "Excited State") && Has(line, " nm ")) ReadExcitedState(line);
            else if (Has(line, "Information on Transitions")) ReadVibronic();
            else if (Has(line, "CIS(D) Exc.")) ReadCisdCorrection(line);
            else if (Has(line, "nuclear magnetic shielding tensors") || Has(line, "Magnetic properties (")) ReadNmr();
            else if (Has(line, "Harmonic frequencies (cm**-1)")) ReadVibrations();
            else if (Has(line, "Convergence criterion not met")) m_prop.m_bConvergenceNotMet = true;
            else if (Has(line, "Optimization stopped.")) m_prop.m_bOptimizationStopped = true;
        }
        // Caps each kind's intensity count at the number of modes read, because SetRow adds to
        // these counts once per row it meets.
        for (int kind = 0; kind < VIB_KIND_COUNT; ++kind)
            if (m_prop.m_nIntensityModes[kind] > static_cast<int>(m_prop.m_modes.size()))
                m_prop.m_nIntensityModes[kind] = static_cast<int>(m_prop.m_modes.size());
    }

private:
    const std::vector<std::string>& m_lines;
    TQMProp& m_prop;
    // The current line index, shared by Run, Next and every section reader.
    size_t m_i = 0;
    // Together with m_lastEigenLine, this tells ReadEigenvalues whether an eigenvalue line
    // directly follows the previous one.
    bool m_bInEigenvalues = false;
    size_t m_lastEigenLine = 0;

    // Advances m_i and returns the next line. At the last line it returns nullptr and leaves m_i
    // unchanged.
    const std::string* Next()
    {
        if (m_i + 1 >= m_lines.size()) return nullptr;
        return &m_lines[++m_i];
    }

    void ReadChargeMulti(const std::string& line)
    {
        // "Charge =  0 Multiplicity = 1" becomes the words Charge, 0, Multiplicity, 1, so the
        // values sit at indices 1 and 3. If either one fails to parse, prop is left as it was.
        std::string text = line;
        for (char& c : text)
            if (c == '=') c = ' ';
        const TWords words = SplitTokens(text);
        const auto charge = ReadInteger(WordAt(words, 1));
        const auto multi = ReadInteger(WordAt(words, 3));
        if (!charge || !multi) return;
        m_prop.m_bHasChargeMulti = true;
        m_prop.m_iCharge = *charge;
        m_prop.m_iMultiplicity = *multi;
    }

    static void ReadFirstInteger(const std::string& line, int& value)
    {
        if (const auto v = ReadInteger(WordAt(SplitTokens(line), 0))) value = *v;
    }

    void ReadElectrons(const std::string& line)
    {
        // In "   5 alpha electrons       5 beta electrons" the two counts are words 0 and 3. Each
        // count is set on its own when it parses.
        const TWords words = SplitTokens(line);
        if (const auto a = ReadInteger(WordAt(words, 0))) m_prop.m_nAlphaElectrons = *a;
        if (const auto b = ReadInteger(WordAt(words, 3))) m_prop.m_nBetaElectrons = *b;
    }

    // Each population analysis prints the whole list again; the last one stays.
    void ReadEigenvalues(const std::string& line)
    {
        // find returns npos when "Beta" is absent, and npos is never less than a found position,
        // so such lines count as alpha.
        const bool beta = line.find("Beta") < line.find("eigenvalues");
        const bool occupied = Has(line, "occ.");
        // A line that does not come straight after the previous eigenvalue line starts a new
        // listing. Both lists and both HOMO indices are then reset.
        if (m_i != m_lastEigenLine + 1 || !m_bInEigenvalues) {
            m_prop.m_alphaEnergies.clear();
            m_prop.m_betaEnergies.clear();
            m_prop.m_iHomoAlpha = m_prop.m_iHomoBeta = -1;
        }
        m_bInEigenvalues = true;
        m_lastEigenLine = m_i;
        std::vector<double>& energies = beta ? m_prop.m_betaEnergies : m_prop.m_alphaEnergies;
        AppendEigenvalues(line, energies);
        // After the last "occ." line, the HOMO index is the 0-based index of the last occupied
        // value. For example, five occupied values give 4. It stays -1 when no occupied line is
        // read.
        if (occupied) (beta ? m_prop.m_iHomoBeta : m_prop.m_iHomoAlpha) = static_cast<int>(energies.size()) - 1;
    }

    void ReadExcitedState(const std::string& line)
    {
        const TWords words = SplitTokens(line);
        // State "1:" begins a new excitation list, so a later TD block replaces an earlier one.
        if (WordAt(words, 2) == "1:") m_prop.m_excitations.clear();
        size_t nm = 0;
        while (nm < words.size() && words[nm] != "nm") ++nm;
        // For "Excited State 1: Singlet-A 3.1234 eV 396.95 nm f=0.0123", "nm" is word 7. The eV
        // value is then word 4, the wavelength is word 6 and f comes from "f=0.0123" without its
        // first two characters.
        if (nm < 3 || nm + 1 >= words.size()) return;
        const auto ev = ReadNumber(words[nm - 3]);
        const auto wavelength = ReadNumber(words[nm - 1]);
        const std::string_view fWord = words[nm + 1];
        const auto f = ReadNumber(fWord.size() > 2 ? fWord.substr(2) : std::string_view{});
        if (!ev || !wavelength || !f || *ev == 0) return;
        RExcitation state{*wavelength, *f, *ev, std::string(WordAt(words, 3)), {}};
        state.transitions = state.label + "\n  Occ     Vir    Amplitude\n";
        // Reads at most 10 transition lines and consumes each one. It stops at a line shorter than
        // 4 characters, a line indented fewer than 4 spaces, or a line that is not a transition.
        for (int k = 0; k < 10 && m_i + 1 < m_lines.size(); ++k) {
            const std::string& next = m_lines[m_i + 1];
            if (next.empty() || next.size() < 4 || next.find_first_not_of(' ') < 4) break;
            const std::string pair = TransitionLine(next);
            if (pair.empty()) break;
            state.transitions += pair + "\n";
            ++m_i;
        }
        m_prop.m_excitations.push_back(std::move(state));
    }

    static std::string TransitionLine(const std::string& line)
    {
        // Looks for "->" first and falls back to "<-". It returns empty when neither arrow is
        // present or any of the three fields does not parse.
        size_t arrow = line.find("->");
        std::string direction = " ->";
        if (arrow == std::string::npos) {
            arrow = line.find("<-");
            direction = " <-";
        }
        if (arrow == std::string::npos) return {};
        const auto occ = ReadInteger(Trimmed(std::string_view(line).substr(0, arrow)));
        const TWords rest = SplitTokens(std::string_view(line).substr(arrow + 2));
        const auto vir = ReadInteger(WordAt(rest, 0));
        const auto amplitude = ReadNumber(WordAt(rest, 1));
        if (!occ || !vir || !amplitude) return {};
        // "      5 ->  7         0.70123" becomes occupied 5, virtual 7 and the amplitude with 5
        // decimals, each padded to the widths of the header line written by ReadExcitedState.
        return RightJustify(std::to_string(*occ), 5) + direction + RightJustify(std::to_string(*vir), 5) +
               RightJustify(FormatDecimals(*amplitude, 5), 12);
    }

    void ReadVibronic()
    {
        m_prop.m_excitations.clear();
        double e00 = 0;
        while (const std::string* line = Next()) {
            // A separator line ends the section only after at least one band has been read.
            // Otherwise the section ends at the last line.
            if (Has(*line, "==========================") && !m_prop.m_excitations.empty()) break;
            if (Has(*line, "Energy of the 0-0 transition:")) {
                const TWords words = SplitTokens(line->substr(line->find(':') + 1));
                if (const auto v = ReadNumber(WordAt(words, 0))) e00 = *v;
            } else if (Has(*line, "Energy =") && Has(*line, "cm^")) {
                const TWords words = SplitTokens(line->substr(line->find("Energy =") + 8));
                const auto e = ReadNumber(WordAt(words, 0));
                if (!e || *e + e00 <= 0) continue;
                RExcitation state;
                // Band positions are in cm^-1, measured from the 0-0 transition. For example,
                // e=1000 and e00=20000 give 21000 cm^-1 and 1e7/21000 = 476.19 nm. A total of zero
                // or less is skipped.
                state.nm = 1e7 / (*e + e00);
                state.ev = PhysConst::kHcEVnm / state.nm;
                const size_t colon = line->find(':');
                state.label = colon == std::string::npos ? "" : Trimmed(line->substr(colon + 1));
                // The line after a band is always consumed. The number after its '=' becomes f,
                // and the text after its '(' is added to the label.
                if (const std::string* intensity = Next()) {
                    const size_t eq = intensity->find('=');
                    if (eq != std::string::npos)
                        if (const auto v = ReadNumber(WordAt(SplitTokens(intensity->substr(eq + 1)), 0))) state.f = *v;
                    const size_t paren = intensity->find('(');
                    if (paren != std::string::npos) state.label += " " + Trimmed(intensity->substr(paren + 1));
                }
                state.transitions = state.label + "\n";
                m_prop.m_excitations.push_back(std::move(state));
            }
        }
    }

    // The corrected energy replaces the wavelength of the state just read.
    void ReadCisdCorrection(const std::string& line)
    {
        if (m_prop.m_excitations.empty()) return;
        const TWords words = SplitTokens(line);
        // Only the first "eV" word counts. A number before it that is missing or not positive
        // leaves the last state unchanged.
        for (size_t k = 1; k < words.size(); ++k) {
            if (words[k] != "eV") continue;
            const auto ev = ReadNumber(words[k - 1]);
            if (ev && *ev > 0) {
                m_prop.m_excitations.back().ev = *ev;
                m_prop.m_excitations.back().nm = PhysConst::kHcEVnm / *ev;
            }
            return;
        }
    }

    void ReadNmr()
    {
        m_prop.m_nmrShieldings.clear();
        // Header lines up to the first atom block.
        size_t k = m_i + 1;
        // Skips at most four header lines, stopping at the first line that starts with an integer
        // atom number.
        for (int skipped = 0; k < m_lines.size() && skipped < 4; ++k, ++skipped)
            if (ReadInteger(WordAt(SplitTokens(m_lines[k]), 0))) break;
        // Each atom block is 5 lines long. In "1  C    Isotropic =   57.1234 ..." the isotropic
        // shielding is word 4. Reading stops at kMaxNmr, at a line without an atom number, or at
        // an unreadable value.
        for (; k < m_lines.size() && static_cast<int>(m_prop.m_nmrShieldings.size()) < TQMProp::kMaxNmr; k += 5) {
            const TWords words = SplitTokens(m_lines[k]);
            if (!ReadInteger(WordAt(words, 0))) break;
            const auto value = ReadNumber(WordAt(words, 4));
            if (!value) break;
            m_prop.m_nmrShieldings.push_back(*value);
        }
        // Leaves m_i one line before k, so Run resumes at the first line not read here.
        m_i = std::min(k, m_lines.size()) - 1;
    }

    void ReadVibrations()
    {
        m_prop.m_modes.clear();
        m_prop.m_nIntensityModes = {};
        size_t first = 0, count = 0; // the current group of modes
        bool inTable = false;
        while (const std::string* line = Next()) {
            // The table ends at an empty line, the thermochemistry header or a dashed rule.
            if (line->empty() || Has(*line, "- Thermochemistry -") || line->starts_with(" -----")) break;
            const TWords words = SplitTokens(*line);
            // A line indented 12 or more columns and made only of integers, such as the mode
            // numbers "1 2 3", starts a new group. The group's modes are appended after those
            // already read, and the next line, which holds the symmetry labels, is skipped.
            if (line->size() > 12 && line->find_first_not_of(' ') >= 12 && IsModeNumbers(words)) {
                first = m_prop.m_modes.size();
                count = words.size();
                m_prop.m_modes.resize(first + count);
                inTable = false;
                Next(); // symmetry labels
                continue;
            }
            // Lines before the first group header are ignored.
            if (count == 0) continue;
            // After the "Atom AN X" header, every line is a displacement row until the next group
            // header or the end of the table.
            if (Has(*line, "Atom ") && Has(*line, " AN ") && Has(*line, " X ")) {
                inTable = true;
                continue;
            }
            if (inTable) {
                ReadDisplacements(words, first, count);
                continue;
            }
            if (Has(*line, "Frequencies --")) SetRow(*line, first, count, -1);
            else if (Has(*line, "IR Inten    --")) SetRow(*line, first, count, VIB_IR);
            else if (Has(*line, "Raman Activ --")) SetRow(*line, first, count, VIB_RAMAN);
            else if (Has(*line, "Depolar (P) --") || Has(*line, "Depolar     --")) SetRow(*line, first, count, VIB_DEPOLAR_P);
            else if (Has(*line, "Depolar (U) --")) SetRow(*line, first, count, VIB_DEPOLAR_U);
            else if (Has(*line, "Rot. str.   --")) SetRow(*line, first, count, VIB_ROT_STR);
        }
    }

    static bool IsModeNumbers(const TWords& words)
    {
        if (words.empty()) return false;
        for (std::string_view w : words)
            if (!ReadInteger(w)) return false;
        return true;
    }

    void SetRow(const std::string& line, size_t first, size_t count, int kind)
    {
        const std::vector<double> values = RowValues(line);
        // Stores at most count values, so a short row fills only the first modes of the group. A
        // kind below zero marks the frequency row.
        for (size_t k = 0; k < count && k < values.size(); ++k) {
            RVibMode& mode = m_prop.m_modes[first + k];
            if (kind < 0) mode.freq = values[k];
            else mode.intensity[static_cast<size_t>(kind)] = values[k];
        }
        // For example, a group of 3 modes with an IR row of 3 values adds 3 to the IR count.
        if (kind >= 0) m_prop.m_nIntensityModes[static_cast<size_t>(kind)] += static_cast<int>(std::min(count, values.size()));
    }

    void ReadDisplacements(const TWords& words, size_t first, size_t count)
    {
        const auto atom = ReadInteger(WordAt(words, 0));
        // In a row "1  6  0.00 0.00 0.10 ...", the atom number comes first and the atomic number
        // second. The x, y, z of mode k follow at words 2+3k to 4+3k.
        if (!atom || *atom < 1 || *atom > 1000000) return;
        for (size_t k = 0; k < count; ++k) {
            const auto x = ReadNumber(WordAt(words, 2 + 3 * k));
            const auto y = ReadNumber(WordAt(words, 3 + 3 * k));
            const auto z = ReadNumber(WordAt(words, 4 + 3 * k));
            // Modes before the first unreadable triple keep the values stored for them.
            if (!x || !y || !z) return;
            std::vector<RVector3>& disp = m_prop.m_modes[first + k].displacement;
            // The list grows to the highest atom number seen. Atoms not listed keep default
            // vectors.
            if (disp.size() < static_cast<size_t>(*atom)) disp.resize(static_cast<size_t>(*atom));
            disp[static_cast<size_t>(*atom - 1)] = RVector3{*x, *y, *z};
        }
    }
};

} // namespace

void ReadGaussianProperties(const std::vector<std::string>& lines, TQMProp& prop)
{
    prop.Clear();
    TReader(lines, prop).Run();
}
