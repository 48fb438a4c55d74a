#pragma once
#include "model/MainModel.h"

#include <string>
#include <vector>

// Hydrogen completion from the connectivity and geometry of the heavy atoms.
// A new hydrogen is appended with a single bond to its atom and a Z-matrix
// row (length, angle and dihedral against the atom, a neighbour and a third
// reference), so every addition needs a complete Z-matrix; without one the
// operations show a message and change nothing.
class TEditHydrogen {
public:
    // Completes every heavy atom by the valence rule (for a charged atom,
    // RAtom::GetFormalCharge, the valence its charge gives) after deleting all
    // hydrogens; with a multi-selection only the selected atoms are completed
    // (their own hydrogens replaced, the others kept). Regularises the
    // coordinates first (AdjustCoord). False when nothing could be done.
    static bool AddHAllC(TMainModel& model);
    // One hydrogen more on the marked atom, or on each multi-selected atom:
    // its present hydrogens are replaced by h + 1 new ones while it has room.
    // If one atom fails the model is restored. bUpdatedZmat tells whether
    // Z-matrix rows were added.
    static bool AddHOnSelectedAtomC(TMainModel& model, bool& bUpdatedZmat);
    // Replace the hydrogens of iAtom by one, two or three new ones; false,
    // unchanged, when its heavy neighbours leave no room.
    static bool N1AtomH1_Model(int iAtom, TMainModel& model);
    static bool N1AtomH2_Model(int iAtom, TMainModel& model);
    static bool N1AtomH3_Model(int iAtom, TMainModel& model);
    static void DeleteHydrogenAll(TMainModel& model);
    // When the shortest C-C distance lies outside 1.0..2.0 A (wrong units, a
    // drawing), scales the structure about its centre so that it becomes
    // 1.40 A, and says so in slCheck.
    static void AdjustCoord(TMainModel& model, std::vector<std::string>& slCheck);
    // The shortest distance between two carbon atoms; -1 with fewer than two.
    static double GetLengthMinCC(const TMainModel& model);
    // The extent of the atoms along z.
    static double GetThicknessZ(const TMainModel& model);
};
