/*
 * Collects the energy lines of a Gaussian log and answers energy queries from them. Parse resets
 * everything except the file name, sorts lines into SCF, MP2, CCSD(T) and semi-empirical lists,
 * and records the SCF step at which each optimization completed. A correlated list counts as
 * paired only when it has one line per SCF line. The getters then read each energy from CCSD(T),
 * then MP2, then SCF, using the first one that is paired.
 */
#include "solvers/GaussianLog.h"
#include "fileio/TextRecords.h"
#include "model/DebugLog.h"
#include "model/Message.h"
#include "solvers/OutputText.h"

namespace {

// The word of a line as hartree; nullopt when the line has too few words.
std::optional<double> WordEnergy(const std::string& line, size_t word)
{
    const auto words = SplitTokens(line);
    if (word >= words.size()) return std::nullopt;
    return ReadNumber(words[word]);
}

void LogFailure(const std::string& what, const std::string& file)
{
    TDebugLog::Write(what);
    TDebugLog::Write("File name: " + file);
}

} // namespace

bool TGaussianLog::Parse(const std::vector<std::string>& lines)
{
    // Assigning a default object would also clear the file name, so the name is saved and
    // restored; each Parse call starts from empty lists.
    const std::string file = m_fileName;
    *this = TGaussianLog{};
    m_fileName = file;
    bool ok = true;
    // The else-if chain puts each line into at most one list, checked in this order.
    for (const std::string& line : lines) {
        if (line.find("SCF Done:") != std::string::npos) m_SCFLines.push_back(line);
        else if (line.find("EUMP2") != std::string::npos) m_MP2Lines.push_back(line);
        else if (line.find(" CCSD(T)=") != std::string::npos) m_CCSDTLines.push_back(line);
        else if (line.find(" Energy=") != std::string::npos && line.find("NIter=") != std::string::npos)
            m_SemiEmpiricalLines.push_back(line);
        else if (line.find("Normal termination") != std::string::npos) m_bNormalTermination = true;
        else if (line.find(" Optimization completed.") != std::string::npos ||
                 line.find(" Optimization completed on the basis of negligible forces.") != std::string::npos) {
            m_bOptimizationCompleted = true;
            if (m_SCFLines.empty()) {
                LogFailure("ERROR: \"SCF Done\" was not found before \"Optimization completed.\"", m_fileName);
                ok = false;
            } else {
                // Records the index of the latest SCF line; for example, three SCF lines before
                // the message give step 2.
                m_ScanSteps.push_back(GetNumSCFStep() - 1);
            }
        }
    }
    const auto scf = std::to_string(m_SCFLines.size());
    // Pairing needs equal counts. A mismatch, such as 5 SCF lines and 4 EUMP2 lines, logs a
    // failure, and energies then fall back to SCF.
    m_bMP2Paired = !m_MP2Lines.empty() && m_MP2Lines.size() == m_SCFLines.size();
    if (!m_MP2Lines.empty() && !m_bMP2Paired) {
        LogFailure("ERROR: Failed to parse MP2 energy (SCFDone=" + scf + ",EUMP2=" + std::to_string(m_MP2Lines.size()) +
                       ")",
                   m_fileName);
        ok = false;
    }
    m_bCCSDTPaired = !m_CCSDTLines.empty() && m_CCSDTLines.size() == m_SCFLines.size();
    if (!m_CCSDTLines.empty() && !m_bCCSDTPaired) {
        LogFailure("ERROR: Failed to parse CCSD(T) energy (CCSDT=" + std::to_string(m_CCSDTLines.size()) + "," +
                       "SCFDone=" + scf + ")",
                   m_fileName);
        ok = false;
    }
    return ok;
}

std::optional<double> TGaussianLog::EnergyOf(int index) const
{
    if (index < 0 || index >= GetNumSCFStep()) return std::nullopt;
    const size_t i = static_cast<size_t>(index);
    // The word positions are the second word of a CCSD(T) line, the sixth of an EUMP2 line and the
    // fifth of an SCF line; "SCF Done:  E(RHF) =  -76.01" splits into SCF, Done:, E(RHF), =,
    // -76.01.
    if (m_bCCSDTPaired) return WordEnergy(m_CCSDTLines[i], 1);
    if (m_bMP2Paired) return WordEnergy(m_MP2Lines[i], 5);
    return WordEnergy(m_SCFLines[i], 4);
}

double TGaussianLog::GetTotalEnergy(int index) const
{
    if (index < 0 || index >= GetNumSCFStep()) {
        ShowMessage("Failed to obtain SCF Done energy", EMsgType::Error);
        return 0;
    }
    // Each failure shows a message and returns 0.
    if (const auto e = EnergyOf(index)) return *e;
    ShowMessage(m_bCCSDTPaired ? "Invalid CCSD(T) line" : m_bMP2Paired ? "Invalid EUMP2 line" : "Invalid SCF Done line",
                EMsgType::Error);
    return 0;
}

double TGaussianLog::GetTotalEnergyScan(int step) const
{
    // A step out of range is passed on as index -1, so GetTotalEnergy shows the failure.
    if (step < 0 || step >= GetNumScanStep()) return GetTotalEnergy(-1);
    return GetTotalEnergy(m_ScanSteps[static_cast<size_t>(step)]);
}

// With no SCF lines this asks for index -1 and shows the failure.
double TGaussianLog::GetTotalEnergyFinal() const { return GetTotalEnergy(GetNumSCFStep() - 1); }

std::vector<double> TGaussianLog::GetAllEnergies() const
{
    std::vector<double> energies;
    for (int i = 0; i < GetNumSCFStep(); ++i)
        if (const auto e = EnergyOf(i)) energies.push_back(*e);
    // Semi-empirical lines supply energies only when no SCF-based energy could be read, using
    // their second word. Unreadable lines are skipped instead of ending the list.
    if (energies.empty())
        for (const std::string& line : m_SemiEmpiricalLines)
            if (const auto e = WordEnergy(line, 1)) energies.push_back(*e);
    return energies;
}
