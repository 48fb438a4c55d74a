#pragma once
#include "crystal/Crystal.h"
#include "model/Model.h"

#include <string>

// Crystal commands on the current structure (the one TEditMenu is attached
// to), each an undoable edit.
class TEditCrystal {
public:
    // The crystal's atoms (expanded with TCrystalMaker) and its repeated cell
    // replace the structure.
    static bool BuildCrystalC(const TCrystal& cryst);
    // The atoms, bonds and cell of a built crystal (a supercell, a slab)
    // replace the structure; the Z-matrix follows them.
    static bool ReplaceCrystalC(const TModel& crystal);
    // The primitive or the standardised conventional cell found by spglib;
    // the structure stays on refusal or failure, after a message.
    static bool MakePrimitiveC();
    static bool MakeConventionalC();
    // "Space group 225 (Fm-3m)" of the structure; asks first for a large one.
    // Empty, after a message, when the analysis is refused, skipped or fails.
    static std::string SpaceGroupC();
};
