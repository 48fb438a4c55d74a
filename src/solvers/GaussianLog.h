#pragma once
#include <optional>
#include <string>
#include <vector>

// The energies of a Gaussian output: every SCF cycle, the MP2 and CCSD(T)
// energies that go with them, and the cycle that ended each optimisation.
class TGaussianLog {
public:
    std::string m_fileName;
    bool m_bNormalTermination = false;
    bool m_bOptimizationCompleted = false;
    std::vector<std::string> m_SCFLines;
    std::vector<std::string> m_MP2Lines;
    std::vector<std::string> m_CCSDTLines;
    std::vector<int> m_ScanSteps; // per completed optimisation, the index of its last SCF line
    // Semi-empirical runs print no "SCF Done"; their "Energy= ... NIter=" lines.
    std::vector<std::string> m_SemiEmpiricalLines;

    // False, with the reason in the debug log, when an optimisation ends
    // before any SCF cycle or the MP2 / CCSD(T) lines do not pair with the
    // SCF cycles; what was read is kept either way.
    bool Parse(const std::vector<std::string>& lines);
    int GetNumSCFStep() const { return static_cast<int>(m_SCFLines.size()); }
    int GetNumScanStep() const { return static_cast<int>(m_ScanSteps.size()); }
    // Hartree: CCSD(T), else MP2, else SCF of cycle index; 0 after a message
    // when the line is missing or malformed.
    double GetTotalEnergy(int index) const;
    double GetTotalEnergyScan(int step) const;
    double GetTotalEnergyFinal() const;
    // Every cycle's energy in file order, without messages; the
    // semi-empirical energies when there is no SCF cycle.
    std::vector<double> GetAllEnergies() const;

private:
    bool m_bMP2Paired = false;
    bool m_bCCSDTPaired = false;
    std::optional<double> EnergyOf(int index) const;
};
