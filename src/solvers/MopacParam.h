#pragma once
#include "solvers/ParamCommon2.h"

#include <string>
#include <vector>

// The fixed names of a MOPAC job's files inside its working folder.
inline constexpr const char* kMopacJobInput = "mop_tmp.dat";
inline constexpr const char* kMopacJobOutput = "mop_tmp.out";
inline constexpr const char* kMopacJobArchive = "mop_tmp.arc";
inline constexpr const char* kMopacJobGraphics = "mop_tmp.mgf";
inline constexpr const char* kMopacDefaultFile = "mopac_default.zvx";

// The MOPAC keyword set behind its set-up dialog ("mopset" files).
class TMopacParam : public TParamCommon2 {
public:
    TMopacParam();

    // The keyword line(s): each part only when set, 60 columns at most, a
    // longer line continued with "&" on the next.
    std::vector<std::string> GetKeywordLines() const;
    // Keyword lines, title (COMMENT), comment line, then the placeholder of
    // the coordinate format: the text kept with a structure.
    std::vector<std::string> GetKeyword() const;
    // Reads a keyword text back: known words into their items, the rest into
    // OTHERS, the title into COMMENT, the placeholder into FORMAT.
    void SetFromKeyword(const std::vector<std::string>& lines);
    void Reset() { SetDefaultAll(); }
    // Messages for values that are not numbers where numbers are needed.
    bool IsValid();
    static bool IsAvailHamiltonian(const std::string& name);
};

// Items the easy set-up dialog shows: Hamiltonian, method, charge and
// multiplicity; everything else keeps its default.
class TMopacEasyParam : public TParamCommon2 {
public:
    TMopacEasyParam();
    // Applies the easy choices to a full set.
    void ApplyTo(TMopacParam& param) const;
};

// The keyword text of the built-in default set.
std::vector<std::string> GetMopacKeywordDefault();
// The user's "mopac_default.zvx" when it exists and holds a placeholder,
// else the built-in default.
std::vector<std::string> GetMopacInitialKeyword();
// Whether a structure's stored keyword text is MOPAC's: a MOPAC placeholder
// after at least the keyword and title lines, and a first line that no
// other solver's input starts with.
bool IsMopacKeyword(const std::vector<std::string>& lines);
