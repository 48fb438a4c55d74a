#pragma once
#include "model/MainModel.h"

#include <string>

// The parenthesised MSI model file: "(n Atom ...)" and "(n Bond ...)"
// objects with "(A type name value)" attributes, and a cell from the Model's
// A3, B3 and C3 when "PeriodicType" is 100. Atoms carrying "PerParent" are
// periodic images: they are dropped, and a bond to one becomes a bond to its
// parent with the image's "PerTrans" as the periodic offset.
class TMSI {
public:
    // RFormatError with the message of the first fault; model unchanged then.
    static bool ReadMSI(const std::string& fName, TMainModel& model);
};
