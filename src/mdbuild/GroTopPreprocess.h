#pragma once
#include <string>
#include <vector>

// The GROMACS topology preprocessor: #include (data folder first, then beside
// the including file), #define/#undef with word substitution, and
// #ifdef/#ifndef/#else/#endif. Comments are removed and tabs become blanks;
// the line naming the force field the program chose is kept as it is.
class TGroTopPreprocessor {
public:
    // The GROMACS data folder ($GMXDATA, else the share/gromacs folder of the
    // installed gmx); empty when neither is found. Looked up once.
    static std::string GetGmxDataDir();
    // Overrides the looked-up folder (empty: look it up again).
    static void SetGmxDataDir(const std::string& dir);

    // The processed lines of file; false after the message. predefined names
    // start out defined with empty values.
    static bool Process(const std::string& file, const std::vector<std::string>& predefined,
                        std::vector<std::string>& lines);
};
