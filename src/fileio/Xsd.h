#pragma once
#include "model/MainModel.h"

#include <string>

// XSD structure documents: "<Atom3d>", "<Bond>", the cell of "<SpaceGroup>"
// (fractional positions then) and the translations of "<ImageMapping>".
// Image atoms ("ImageOf") are dropped; a bond to one becomes a periodic bond
// to the real atom when the image is a pure translation of it. A bond to a
// symmetry copy of another kind has no such form and is left out.
class TXSD {
public:
    // RFormatError with the message of the first fault; model unchanged then.
    static bool ReadXSD(const std::string& fName, TMainModel& model);
};
