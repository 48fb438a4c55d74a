#pragma once
#include <string>
#include <vector>

class TMainModel;

// Number of internal coordinates of the structure: 3N-6, 3N-5 when linear,
// none for one atom.
int GamessInternalCount(const TMainModel& model);
// Whether the input gets delocalised internal coordinates: the keyword text
// asks for them, the coordinates are Cartesian (UNIQUE or CART) and the
// structure has internal coordinates.
bool DoZMATDLC(const std::vector<std::string>& keyword, const TMainModel& model);

// The input: the keyword text with its placeholders filled. The atoms go
// into $DATA in the form COORD names (UNIQUE and CART as Cartesian lines in
// C1, ZMT and ZMTMPC as a Z-matrix), or into a $FMOXYZ group after $DATA
// when the text has a $FMO group.
std::string GamessInputText(const std::vector<std::string>& keyword, const TMainModel& model);
// The dispatcher's writer: the structure's GAMESS keywords, or the initial set.
bool SaveGamessInput(const std::string& file, const TMainModel& model, std::string& error);

// Structure, title and keyword text of an input. False with error set when
// the file cannot be read, has no $DATA group or no atoms, or uses a form the
// reader does not take (symmetry-unique atoms other than C1, Z-matrix
// variables).
bool ReadGamessInputText(const std::vector<std::string>& lines, TMainModel& model, std::string& error);
bool ReadGamessInputFile(const std::string& file, TMainModel& model, std::string& error);
