#pragma once
#include "solvers/ParamCommon2.h"

#include <string>
#include <vector>

// The fixed names of a GAMESS job's files inside its working folder.
inline constexpr const char* kGamessJobInput = "gms.inp";
inline constexpr const char* kGamessJobOutput = "gms.out";
inline constexpr const char* kGamessJobPunch = "gms.pun";
inline constexpr const char* kGamessDefaultFile = "gamess_default.zvx";
// Placeholders of the keyword text, filled when an input is written.
inline constexpr const char* kGamessCoordinates = "%ZV_XYZ%";
inline constexpr const char* kGamessNZVar = "%NZVAR%";
inline constexpr const char* kGamessZMatDLC = "%ZMATDLC%";
inline constexpr const char* kGamessSample = "%ZV_SAMPLE%";
inline constexpr const char* kGamessPointGroup = "%ZV_POINTGROUP%";

// The GAMESS keyword set behind its set-up ("gmsset" files): the keys of the
// usual input groups, each group's free text ("CONTRL_OTHERS", ...) and
// further whole groups (OTHERS).
class TGamessParam : public TParamCommon2 {
public:
    // bindings: the set-up dialog's controls of the items, when there is one.
    explicit TGamessParam(const TParamBindings& bindings = {});

    // One wrapped line set per group with something set, then OTHERS, then
    // the $DATA group with its placeholders.
    std::vector<std::string> GetKeyword() const;
    // Reads a keyword text or an input back. Keys absent from the text are
    // left unset; unknown keys go to their group's free text and unknown
    // groups to OTHERS. $DATA and $FMOXYZ are the structure's, not read.
    void SetFromKeyword(const std::vector<std::string>& lines);
    // Messages for values that are not numbers where numbers are needed.
    bool IsValid();

    // The input groups the set writes, in order.
    static const std::vector<std::string>& Groups();
    // The group an item belongs to; empty for OTHERS.
    static std::string GroupOfKey(const std::string& key);
    // Whether the item is an on/off key (a check box).
    static bool IsFlagKey(const std::string& key);
};

// The built-in default keyword text.
std::vector<std::string> GetGamessKeywordDefault();
// The user's "gamess_default.zvx" when it exists and is GAMESS's, else the default.
std::vector<std::string> GetGamessInitialKeyword();
// Whether a keyword text is GAMESS's: a $DATA group holding the coordinate placeholder.
bool IsGamessKeyword(const std::vector<std::string>& lines);
