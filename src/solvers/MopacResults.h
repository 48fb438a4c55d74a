#pragma once
#include "model/CalcResult.h"
#include "model/Vector3.h"
#include "solvers/QMProp.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;

// One atom of a geometry a solver printed.
struct RQMAtom {
    std::string m_element;
    RVector3 m_position; // angstrom
};

// One normal mode: wavenumber, symmetry label, transition dipole and the
// displacement of each atom (total motion 1 angstrom) in the frame of the
// final geometry.
struct RQMVibration {
    double m_freq = 0.0; // cm^-1
    std::string m_symmetry;
    double m_transitionDipole = 0.0;
    std::vector<RVector3> m_displacement;
};

// What a quantum-chemistry output tells about the calculated structure; any
// part a file lacks stays empty. Kept plain so that viewers can extend it.
struct RMopacResults {
    std::string m_program;
    bool m_bNormalTermination = false;
    std::string m_formula;   // "C6 H6" as the program wrote it
    int m_nFormulaAtoms = 0; // the atom count beside the formula
    std::optional<double> m_heatOfFormation; // kcal/mol
    std::optional<double> m_totalEnergy;     // eV
    std::vector<RQMAtom> m_geometry;         // final geometry
    std::vector<double> m_chargesMulliken;
    std::optional<RVector3> m_dipole;        // debye
    std::vector<RQMVibration> m_vibrations;
    std::vector<double> m_optEnergies;       // per optimisation cycle, kcal/mol

    // Final positions, charges and dipole into model when its atoms match
    // the geometry in number and element. False (model untouched) otherwise.
    bool ApplyTo(TMainModel& model) const;
    // The values every result reader reports the same way ("-json"): the
    // total energy in hartree as the final energy, where it was printed.
    RCalcResult ToCalcResult() const;
    // The vibrations as the spectrum windows take them: the IR intensity of
    // a mode is its squared transition dipole.
    TQMProp ToQMProp() const;
};
