#pragma once
#include <map>
#include <string>
#include <vector>

class TMainModel;

// One card of a pw.x input: its name (upper case), its option (lower case,
// without brackets) and its lines.
struct RQECard {
    std::string name;
    std::string option;
    std::vector<std::string> lines;
};

// The namelists and cards of a pw.x input, as written.
struct RQEInput {
    // Namelist name (lower case, without "&") to its entries: keyword (lower
    // case) to value (quotes removed, Fortran "d" exponents kept).
    std::map<std::string, std::map<std::string, std::string>> namelists;
    std::vector<std::string> namelistOrder;
    std::vector<RQECard> cards;

    const RQECard* Card(const std::string& name) const;
    // The value of a keyword, or fallback.
    std::string Value(const std::string& namelist, const std::string& key, const std::string& fallback = "") const;
};

// Parses the text of a pw.x input; false with error naming the line for a
// namelist that never ends or an entry without "=".
bool ParseQEInput(const std::vector<std::string>& lines, RQEInput& input, std::string& error);

// Whether a file is a pw.x input (a "&control" or "&system" namelist).
bool IsQEInput(const std::string& file);

// The structure of a pw.x input: cell from ibrav with celldm or A, B, C and
// the cosines, or from CELL_PARAMETERS; positions in any unit with their
// fixed-coordinate flags. The input's namelists and species card, with the
// structure's own entries replaced by placeholders, become the model's
// keyword text. False with error when the input cannot give a structure.
bool QEInputToModel(const RQEInput& input, TMainModel& model, std::string& error);
bool ReadQEInputFile(const std::string& file, TMainModel& model, std::string& error);
