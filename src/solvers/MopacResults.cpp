/*
 * Gathers what a quantum-chemistry output yielded and hands it to three consumers. ApplyTo writes
 * geometry, charges and dipole into a TMainModel. ToCalcResult fills the common result record, and
 * ToQMProp builds the vibration list the spectra use. All three only read the struct, and they
 * share IrIntensity as the one rule for intensities.
 */
#include "solvers/MopacResults.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "model/PhysConst.h"

namespace {

// Absorption goes with the square of the transition dipole.
double IrIntensity(const RQMVibration& mode) { return mode.m_transitionDipole * mode.m_transitionDipole; }

} // namespace

bool RMopacResults::ApplyTo(TMainModel& model) const
{
    // Every element is checked before any position is written, so a mismatch at any atom returns
    // false with the model unchanged. An empty geometry fails even for an empty model.
    const int n = model.GetAtomCount();
    if (m_geometry.empty() || static_cast<int>(m_geometry.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (UpperCase(model.m_Atoms[i].GetElement()) != UpperCase(m_geometry[static_cast<size_t>(i)].m_element))
            return false;
    for (int i = 0; i < n; ++i) model.SetAtomPosition(i, m_geometry[static_cast<size_t>(i)].m_position);
    // Charges are optional: a count other than the atom count skips them without failing the call.
    if (static_cast<int>(m_chargesMulliken.size()) == n) {
        for (int i = 0; i < n; ++i) model.m_Atoms[i].m_dChargeMulliken = m_chargesMulliken[static_cast<size_t>(i)];
        model.m_bHasChargeMulliken = true;
    }
    if (m_dipole) model.SetDipole(*m_dipole);
    // The Z-matrix follows the new positions, so a later save writes them.
    if (model.HasCompleteZMatrix()) model.ResetGeodAll();
    return true;
}

RCalcResult RMopacResults::ToCalcResult() const
{
    RCalcResult result;
    result.program = m_program;
    result.normalTermination = m_bNormalTermination;
    // The energy is stored in eV and reported in hartree, so an energy of two hartrees expressed
    // in eV comes out as 2.
    if (m_totalEnergy) result.finalEnergy = *m_totalEnergy / PhysConst::kHartreeEV;
    result.heatOfFormation = m_heatOfFormation;
    if (!m_chargesMulliken.empty()) result.charges["mulliken"] = m_chargesMulliken;
    result.dipole = m_dipole;
    // frequencies and irIntensities grow together, one entry per mode, so index k names the same
    // mode in both.
    for (const RQMVibration& mode : m_vibrations) {
        result.frequencies.push_back(mode.m_freq);
        result.irIntensities.push_back(IrIntensity(mode));
    }
    return result;
}

TQMProp RMopacResults::ToQMProp() const
{
    TQMProp prop;
    for (const RQMVibration& vibration : m_vibrations) {
        RVibMode mode;
        mode.freq = vibration.m_freq;
        mode.intensity[VIB_IR] = IrIntensity(vibration);
        mode.displacement = vibration.m_displacement;
        prop.m_modes.push_back(std::move(mode));
    }
    // Every mode gets an IR intensity, so the intensity-mode count equals the mode count.
    prop.m_nIntensityModes[VIB_IR] = static_cast<int>(prop.m_modes.size());
    return prop;
}
