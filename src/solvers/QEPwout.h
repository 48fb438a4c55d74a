#pragma once
#include "model/Vector3.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

// One structure of a pw.x run: the initial one or an ionic step's.
struct RQEStructure {
    std::array<RVector3, 3> cell; // angstrom
    std::vector<std::string> labels;
    std::vector<RVector3> positions; // angstrom
    // Fixed-coordinate flags ("0" fixed, "1" free) where the block had them.
    std::vector<std::array<std::string, 3>> optFlags;
};

// Everything read from the standard output of pw.x, cp.x or the 1D-RISM
// program. Format errors end the block they are in; what was read before
// stays, and the messages are kept in m_errors (the first one shown by the
// file readers).
class TQEPwout {
public:
    bool bValid = false;
    std::string sStatusAnim = "Unknown status";
    std::vector<std::string> slContents;
    std::string sProgName; // "PWSCF", "CP" or "RISM1D"
    int ibrav = -1;
    double celldm1 = -1; // bohr
    int nAtom = 0;
    std::vector<std::string> slEnergy; // text after "=" of each "!" line

    std::vector<double> m_totalEnergies;   // Ry, every SCF iteration
    std::vector<double> m_scfAccuracy;     // Ry
    std::vector<double> m_dexx;            // Ry
    std::vector<double> m_totalMag;        // Bohr magnetons per cell
    std::vector<double> m_absMag;
    std::vector<double> m_totalForce;      // Ry/bohr, per ionic step
    std::vector<double> m_fermiEnergy;     // eV
    std::vector<double> m_highestOccupied; // eV, insulators' counterpart of the Fermi energy
    std::string m_smearingContrib;         // Ry, as printed
    std::optional<std::array<double, 9>> m_stress; // Ry/bohr^3, last step, row by row
    std::vector<double> m_pressureKbar;            // of each stress block, in order

    bool m_bFCP = false;
    std::vector<double> m_fcpCharges;

    bool m_bRISM = false;
    std::vector<std::string> m_rismFiles;
    std::vector<double> m_rismDensities;
    std::vector<int> m_rismSites;

    bool m_bMD = false;
    double m_timeStep = 0; // a.u. (Rydberg)
    std::vector<double> m_kineticEnergy; // Ry
    std::vector<double> m_temperature;   // K
    std::vector<double> m_constOfMotion; // Ry

    std::vector<std::vector<double>> m_magnMoments; // per step, per atom
    std::vector<std::string> slElem;                 // species label of each atom

    std::array<RVector3, 3> m_cellInitAlat{}; // "crystal axes", units of alat
    bool bVariableCell = false;
    bool bHasOptFlag = false;
    bool bHasExtraPos = false;
    // Forces (Ry/bohr) of each block printed, the last one last.
    std::vector<std::vector<RVector3>> m_forces;

    std::vector<std::string> m_errors;

    // From a file (the text is read whole) or from its lines. bValid tells success.
    bool Create(const std::string& fileName);
    void CreateFromLines(std::vector<std::string> lines);

    // Ionic steps: one per "!" line, each with the structure it was computed
    // for; a run stopped before its first one still has its initial structure.
    int GetNumFrame() const;
    int GetNumAtoms() const { return nAtom; }
    const RQEStructure* GetInit() const { return m_structures.empty() ? nullptr : &m_structures.front(); }
    const RQEStructure* GetFrame(int frame) const;
    const RQEStructure* GetLast() const;
    std::vector<RVector3> GetPosInit() const;
    std::vector<RVector3> GetPos(int frame) const;
    std::vector<RVector3> GetPosLast() const;
    std::array<RVector3, 3> GetCellVecInit() const;
    std::array<RVector3, 3> GetCellVec(int frame) const;
    std::array<RVector3, 3> GetCellLast() const;
    double GetLatConstALast() const { return Length(GetCellLast()[0]); }
    double GetLatConstBLast() const { return Length(GetCellLast()[1]); }
    double GetLatConstCLast() const { return Length(GetCellLast()[2]); }
    // Bohr in angstrom: the factor between the printed units and the model's.
    static double GetCellCoef();
    // The last positions as an ATOMIC_POSITIONS card (angstrom).
    std::string GetStrPosLast() const;

    bool IsConverged() const;
    double GetEnergyFinal() const; // Ry; 0 without a "!" line
    // An energy text as "-15.79449593 Ry" as a number (Ry); 0 when it is none.
    static double EnergyOf(const std::string& text);
    double GetSmearingContribRy() const;
    double GetStress(int i) const;
    double GetPress() const; // Ry/bohr^3
    double GetPressKbar() const;
    std::string ShowSummary() const;

private:
    static double Length(const RVector3& v) { return std::sqrt(v * v); }

    std::vector<RQEStructure> m_structures; // initial, then each block read
    std::vector<int> m_frameStructure;      // per "!" line: the structure it belongs to
};
