#pragma once
#include "model/Vector3.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// What an opened solver output reported beyond its structure, in plain
// numbers any output reader can fill and any writer can report. Fields an
// output lacks stay empty (or unset).
struct RCalcResult {
    struct RExcitedState {
        std::string label; // spin and symmetry, as "Singlet-BU"
        double ev = 0;
        double nm = 0;
        double f = 0; // oscillator strength
    };

    std::string program; // as "gaussian"
    std::optional<bool> normalTermination;
    std::optional<int> charge;
    std::optional<int> multiplicity;
    std::vector<double> energies; // hartree, one per SCF cycle, correlated when every cycle has one
    std::optional<double> finalEnergy;
    std::optional<bool> optimizationCompleted;
    std::vector<double> frequencies;     // cm-1
    std::vector<double> irIntensities;   // km/mol
    std::vector<double> ramanActivities; // A^4/amu
    std::vector<RExcitedState> excitedStates;
    std::map<std::string, std::vector<double>> charges; // "mulliken", "esp", "natural": atom order
    std::optional<RVector3> dipole;                      // Debye
    std::vector<double> nmrIsotropic;                    // ppm, atom order
    std::optional<double> heatOfFormation;               // kcal/mol (semi-empirical programs)
    int frames = 0;                                      // geometries in the output
    std::vector<double> frameEnergies;                   // hartree, one per geometry when the reader keeps them
    // Periodic (plane-wave) runs.
    std::optional<bool> converged;
    std::string status;                    // the run's last status line
    std::optional<double> totalForce;      // as printed, last step (Ry/bohr for pw.x)
    std::optional<double> fermiEnergyEv;   // last one printed
    std::optional<double> highestOccupiedEv;
    std::optional<double> pressureKbar;
    std::vector<double> stepTotalForces;   // per ionic step, as totalForce
    std::vector<double> stepPressuresKbar; // per stress block printed
    std::vector<RVector3> forces;          // eV/angstrom, last step, atom order
    // MD programs: the last thermo row by column name, energies in thermoEnergyUnit.
    std::vector<std::pair<std::string, double>> thermo;
    std::string thermoEnergyUnit;
};
