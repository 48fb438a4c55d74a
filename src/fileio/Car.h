#pragma once
#include "model/MainModel.h"

#include <string>

// BIOSYM archive (".car") files: a header, "PBC=ON" with a "PBC a b c alpha
// beta gamma" line for a cell, then atom lines "name x y z residue number
// type element charge" in blocks ended by "end"; only the first
// configuration is read. Bonds come from the ".mdf" file of the same name,
// when there is one: its connection lists name atoms as "name",
// "residue_number:name", with "%abc" for a neighbouring cell's image and
// "/order" for the bond order.
class TCAR {
public:
    // RFormatError with the message of the first fault; model unchanged then.
    static bool ReadCAR(const std::string& fName, TMainModel& model);
};
