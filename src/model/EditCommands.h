#pragma once
#include "model/MainModel.h"

#include <functional>
#include <string>
#include <vector>

// What the window refreshes after an edit.
struct REditHooks {
    std::function<void()> structureChanged; // coordinate list, display list, view, title
    std::function<void()> marksChanged;     // marked, multi-selected or activated atoms only
};

// Settings the commands read.
struct REditOptions {
    bool bKeepZMatrix = false;   // refuse deletions that break Z-matrix references
    bool bLowerBondOrder = false; // deleting a multiple bond steps its order down
};

// The edit-menu commands on the current structure. Each checks its
// preconditions (and says what is missing), asks for a value where it needs
// one, takes an undo snapshot, changes the model, marks it modified and
// refreshes the window. A command that does nothing returns false.
class TEditMenu {
public:
    // The current structure (not owned) and the window's refresh hooks.
    static void Attach(TMainModel* model, REditHooks hooks);
    static REditOptions& Options();
    // True while a command waits for the user's value.
    static bool IsOnEdit();
    static void AbortEditing();

    static bool UndoC();
    static bool RedoC();

    // Geometry of the marked atoms.
    static bool SetLengthC();
    static bool SetAngleC();
    static bool SetDihedralC();

    // Atoms and bonds.
    static bool DeleteAtomC();
    // The multi-selection, or the side of marked atom 0 cut at marked atom 1.
    static bool PartiallyDeleteC(bool bConfirm);
    // selectorText is the element selector's text ("Cl   17"); the symbol is
    // the part before the first blank.
    static bool ChangeElementC(const std::string& selectorText);
    static bool AddBondC();
    static bool DeleteBondC();
    static bool RegenerateConnectC();

    // Hydrogens.
    static bool AddHAllC();
    static bool AddHOnSelectedAtomC();
    static bool AdjustHC();
    static bool DeleteHydrogenC();

    // The multi-selection as a group (EditPartialCommands.cpp).
    static bool PartiallyMoveC();
    // About the axis through marked atoms 1 and 0, or else the z axis through
    // the group's centre.
    static bool PartiallyRotateC();
    static bool PartiallyCopyC();
    static bool PartiallyCutC();
    // The copied atoms are appended where they were and become the multi-selection.
    static bool PartiallyPasteC();

    // Whole-structure orientation (EditOrientCommands.cpp).
    // Marked atom 0 to the origin, 0->1 along x, marked atom 2 in the xy plane.
    static bool OrientationSetC();
    // Marked atom 0, or else the mass centre, to the origin.
    static bool OrientationSetOriginC();
    // 0: x<->y, 1: y<->z, 2: z<->x.
    static bool SwapAxesC(int iFlag);
    // 0, 1, 2: x, y or z changes sign.
    static bool InvertAxisC(int iFlag);
    // The mirror image through the yz plane.
    static bool EnantiomerC();
    static bool RotatePrincipalAxesC();
    // Atoms regrouped molecule by molecule, each molecule in its old order.
    static bool SortByMoleculeC();
    static bool DeleteCellC();
    // Scales the cell and moves whole molecules with it.
    static bool ChangeDensityC();

    // Fragments (EditFragments.cpp). The fragment's first atom is the one
    // that bonds to the host; its coordinates are those of the fragment
    // bonded to a host atom at the origin. Replaces marked atom 0 (or, with
    // bApplyToGrpIfAvail, each multi-selected atom), which must be a terminal
    // atom, by the fragment; an empty model receives the fragment as it is.
    static bool AddPart(bool bApplyToGrpIfAvail, const TMainModel& fragment, TMainModel& model);
    static bool ReplacePartC(const TMainModel& fragment);
};
