/*
 * Formats TQMProp values as report texts, orbital energies converted from hartree to eV with three
 * decimals, and "N.D." for any value the output lacked.
 */
#include "solvers/QMProp.h"
#include "fileio/TextRecords.h"

namespace {

constexpr double kHartreeToEv = 27.211386245988;
const std::string kNotDetermined = "N.D.";

std::string OrbitalText(const std::vector<double>& energies, int index)
{
    // Also catches -1 for an unknown HOMO. Example: -0.5 hartree gives "-13.606 eV".
    if (index < 0 || index >= static_cast<int>(energies.size())) return kNotDetermined;
    return FormatDecimals(energies[static_cast<size_t>(index)] * kHartreeToEv, 3) + " eV";
}

} // namespace

std::string TQMProp::GetHomo() const { return OrbitalText(m_alphaEnergies, m_iHomoAlpha); }

std::string TQMProp::GetLumo() const
{
    // Without this guard an unknown HOMO (-1) would report orbital 0 as the LUMO.
    return m_iHomoAlpha < 0 ? kNotDetermined : OrbitalText(m_alphaEnergies, m_iHomoAlpha + 1);
}

std::string TQMProp::GetTddft(int n, const std::string& kind) const
{
    int seen = 0;
    for (const RExcitation& state : m_excitations) {
        // Only states whose label starts with kind are counted: n = 2 with "Triplet" gives the
        // second triplet whatever singlets lie between; n below 1 never matches.
        if (!state.label.starts_with(kind) || ++seen != n) continue;
        return FormatDecimals(state.ev, 4) + " eV " + FormatDecimals(state.nm, 2) + " nm f=" +
               FormatDecimals(state.f, 4);
    }
    return kNotDetermined;
}

std::string TQMProp::GetCharge() const { return m_bHasChargeMulti ? std::to_string(m_iCharge) : kNotDetermined; }

std::string TQMProp::GetMulti() const { return m_bHasChargeMulti ? std::to_string(m_iMultiplicity) : kNotDetermined; }
