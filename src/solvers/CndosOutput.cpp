#include "solvers/CndosOutput.h"
#include "fileio/TextRecords.h"
#include "model/Atom.h"
#include "model/PhysConst.h"
#include "solvers/OutputText.h"

#include <cctype>

namespace {

using TWords = std::vector<std::string_view>;

// "SINGLET" as "Singlet".
std::string Capitalised(std::string_view word)
{
    std::string s = LowerCase(word);
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Reads the blocks of a listing; each block is a header line and rows
// that start with their 1-based number, up to the first other line.
class TCndosParser {
public:
    explicit TCndosParser(const std::vector<std::string>& lines) : m_lines(lines) { m_out.program = "cndos"; }

    RQMOutput Run()
    {
        for (m_i = 0; m_i < m_lines.size(); ++m_i) {
            const std::string& line = m_lines[m_i];
            if (Has(line, "COORDINATES (ANGSTROM)")) Coordinates();
            else if (Has(line, "MO ENERGIES (EV)")) Orbitals();
            else if (Has(line, "EXCITED STATES")) Excitations(SplitTokens(line));
            else if (Has(line, "ENDED NORMALLY")) m_out.normalTermination = true;
            else Scalars(line);
        }
        if (m_out.finalGeometry) m_out.frames.push_back(*m_out.finalGeometry);
        if (!m_out.normalTermination) m_out.warning = "The CNDO/S listing ends before the run ended normally.";
        return std::move(m_out);
    }

private:
    void Scalars(const std::string& line)
    {
        if (const auto q = IntegerAfter(line, "CHARGE =")) {
            m_out.prop.m_bHasChargeMulti = true;
            m_out.prop.m_iCharge = *q;
            if (const auto m = IntegerAfter(line, "MULTIPLICITY =")) m_out.prop.m_iMultiplicity = *m;
        }
        if (const auto e = NumberAfter(line, "TOTAL ENERGY =")) {
            m_out.scfEnergies.push_back(*e / PhysConst::kHartreeEV);
            if (m_out.finalGeometry) m_out.finalGeometry->energy = m_out.scfEnergies.back();
        }
    }

    // The rows of the block after the header at m_i; the header's column
    // titles are skipped. m_i ends on the last row.
    std::vector<TWords> Rows(size_t minWords)
    {
        std::vector<TWords> rows;
        size_t i = m_i + 1;
        if (i < m_lines.size() && !ReadInteger(WordAt(SplitTokens(m_lines[i]), 0))) ++i;
        for (; i < m_lines.size(); ++i) {
            TWords words = SplitTokens(m_lines[i]);
            const auto number = ReadInteger(WordAt(words, 0));
            if (!number || *number != static_cast<int>(rows.size()) + 1 || words.size() < minWords) break;
            rows.push_back(std::move(words));
        }
        m_i = i - 1;
        return rows;
    }

    // "  1   C    0.000000   0.000000   0.667000"
    void Coordinates()
    {
        RQMFrame frame;
        for (const TWords& row : Rows(5)) {
            const auto x = ReadNumber(row[2]), y = ReadNumber(row[3]), z = ReadNumber(row[4]);
            if (!x || !y || !z) return;
            const int number = RAtom::Create(std::string(row[1])).GetNumber();
            frame.numbers.push_back(number > 0 ? number : 0);
            frame.positions.push_back({*x, *y, *z});
        }
        if (!frame.numbers.empty()) m_out.finalGeometry = std::move(frame);
    }

    // "  1    2    -35.1234": number, occupation, energy in eV.
    void Orbitals()
    {
        TQMProp& prop = m_out.prop;
        prop.m_alphaEnergies.clear();
        prop.m_iHomoAlpha = -1;
        for (const TWords& row : Rows(3)) {
            const auto occupation = ReadNumber(row[1]), ev = ReadNumber(row[2]);
            if (!occupation || !ev) return;
            if (*occupation > 0) prop.m_iHomoAlpha = static_cast<int>(prop.m_alphaEnergies.size());
            prop.m_alphaEnergies.push_back(*ev / PhysConst::kHartreeEV);
        }
        prop.m_nAlphaElectrons = prop.m_iHomoAlpha + 1;
        prop.m_nBetaElectrons = prop.m_nAlphaElectrons;
    }

    // "SINGLET EXCITED STATES (CI)", then rows
    // "  1   5.6012   221.35   0.0000   B3U   6 -> 7 (0.98)": number, eV,
    // wavelength, oscillator strength, symmetry, main configurations.
    void Excitations(const TWords& header)
    {
        const std::string spin = header.empty() || header[0] == "EXCITED" ? std::string() : Capitalised(header[0]);
        for (const TWords& row : Rows(4)) {
            const auto ev = ReadNumber(row[1]), f = ReadNumber(row[3]);
            if (!ev || *ev <= 0 || !f) return;
            RExcitation state;
            state.ev = *ev;
            state.nm = PhysConst::kHcEVnm / *ev;
            state.f = *f;
            const std::string symmetry = row.size() > 4 ? std::string(row[4]) : std::string();
            state.label = spin.empty() || symmetry.empty() ? spin + symmetry : spin + "-" + symmetry;
            for (size_t k = 5; k < row.size(); ++k) state.transitions += (k > 5 ? " " : "") + std::string(row[k]);
            m_out.prop.m_excitations.push_back(std::move(state));
        }
    }

    const std::vector<std::string>& m_lines;
    size_t m_i = 0;
    RQMOutput m_out;
};

} // namespace

bool IsCndosOutput(const std::string& file) { return HeadHasAnyOf(file, {"CNDO/S"}); }

RQMOutput ParseCndosOutput(const std::vector<std::string>& lines) { return TCndosParser(lines).Run(); }

bool ReadCndosOutputFile(const std::string& file, TMainModel& model, std::string& error)
{
    return ReadQMOutputFile(file, ParseCndosOutput, model, error);
}
