#pragma once
#include "model/Vector3.h"

#include <array>
#include <string>
#include <vector>

// One excited state: where it absorbs, how strongly, and which orbital
// transitions make it up.
struct RExcitation {
    double nm = 0; // wavelength
    double f = 0;  // oscillator strength (or vibronic intensity)
    double ev = 0;
    std::string label;       // spin and symmetry, as "Singlet-BU"
    std::string transitions; // label, header and one line per orbital pair
};

// The five intensity kinds a normal mode may carry.
enum EVibIntensity { VIB_IR, VIB_RAMAN, VIB_DEPOLAR_P, VIB_DEPOLAR_U, VIB_ROT_STR, VIB_KIND_COUNT };

struct RVibMode {
    double freq = 0; // cm-1
    std::array<double, VIB_KIND_COUNT> intensity{};
    std::vector<RVector3> displacement; // per atom
};

// The quantum-chemistry properties of one read output, shared by the
// solvers' output readers and read by the spectrum windows.
class TQMProp {
public:
    static constexpr int kMaxNmr = 5000;

    bool m_bHasChargeMulti = false;
    int m_iCharge = 0;
    int m_iMultiplicity = 1;

    std::vector<double> m_alphaEnergies; // hartree
    std::vector<double> m_betaEnergies;
    int m_iHomoAlpha = -1; // 0-based; -1 when unknown
    int m_iHomoBeta = -1;
    int m_nAlphaElectrons = 0;
    int m_nBetaElectrons = 0;
    int m_nBasis = 0;
    std::vector<double> m_alphaCoefficients; // basis function fastest, per orbital

    std::vector<RExcitation> m_excitations;

    std::vector<RVibMode> m_modes;
    std::array<int, VIB_KIND_COUNT> m_nIntensityModes{}; // modes that carried each kind

    std::vector<double> m_nmrShieldings; // ppm, atom order

    bool m_bConvergenceNotMet = false;
    bool m_bOptimizationStopped = false;

    void Clear() { *this = TQMProp{}; }
    bool HasVibrations() const { return !m_modes.empty(); }
    bool HasIntensity(EVibIntensity kind) const { return m_nIntensityModes[kind] > 0; }

    // Texts for reports; "N.D." when the output had no such value.
    std::string GetHomo() const;
    std::string GetLumo() const;
    // State n (1-based) among those whose label starts with kind ("Singlet", "Triplet").
    std::string GetTddft(int n, const std::string& kind) const;
    std::string GetCharge() const;
    std::string GetMulti() const;
};
