#pragma once
#include "crystal/Crystal.h"
#include "model/MainModel.h"

#include <string>

// Crystallographic Information Files. Reading takes the first data block with
// atom sites, builds the cell from the space group or the listed operations
// and keeps the occupancies; writing gives a P 1 file.
class TCIF {
public:
    // The crystal of the file before expansion; RFormatError with a message
    // naming the file when it cannot be used. blockCount receives the number
    // of data blocks.
    static TCrystal ReadCrystal(const std::string& file, int& blockCount);
    // Reads and expands with the program's own tables; the model is replaced
    // only on success.
    static bool ReadCIFNoExpand(const std::string& file, TMainModel& model);
    // Lets pymatgen (python with pymatgen installed) expand the file to P 1
    // first; false after a message when that fails.
    static bool ReadCIFWithPymatgen(const std::string& file, const std::string& python, TMainModel& model);
    // "The cell does not exist." without a cell.
    static bool SaveCIF(const std::string& file, const TMainModel& model);
    static std::string GetCIFString(const TMainModel& model);
};
