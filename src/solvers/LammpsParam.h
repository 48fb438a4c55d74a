#pragma once
#include "solvers/ParamCommon2.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;

// The fixed names of a LAMMPS job's files inside its working folder.
inline constexpr const char* kLammpsJobInput = "lmp.in";
inline constexpr const char* kLammpsJobData = "lmp.data";
inline constexpr const char* kLammpsJobLog = "lmp.log";
inline constexpr const char* kLammpsJobDump = "lmp.dump";
inline constexpr const char* kLammpsJobFinalData = "lmp_final.data";
inline constexpr const char* kLammpsPresetFile = "lammps_preset.txt";

// The LAMMPS run behind its set-up ("lmpset" files): a minimisation or an
// NVE/NVT/NPT run of the structure with a pair style that needs no
// force-field file (Lennard-Jones, optionally with fixed charges).
class TLammpsParam : public TParamCommon2 {
public:
    TLammpsParam();

    // The input script for a structure ("lmp.in"): reads "lmp.data", prints
    // thermo rows, dumps "lmp.dump" and writes "lmp_final.data". Without
    // PAIRCOEFF the pair coefficients come from the built-in Lennard-Jones
    // table of the rare gases; nothing after a message when an element has
    // none there.
    std::optional<std::vector<std::string>> GetInput(const TMainModel& model) const;
    // Messages for values that are not numbers where numbers are needed.
    bool IsValid() const;
};

// A named set of item values from "lammps_preset.txt".
struct RLammpsPreset {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

// "[name]" lines start a preset, "KEY=VALUE" lines give its items; "#"
// starts a comment. False with error naming the line when a line is neither.
bool ParseLammpsPresets(const std::vector<std::string>& lines, std::vector<RLammpsPreset>& presets,
                        std::string& error);
// The user's "lammps_preset.txt" when there is one, else the shipped file.
std::string LammpsPresetPath();
// Sets param from the preset called name in file. False after a message when
// the file cannot be read, the preset is missing or names an unknown item.
bool ApplyLammpsPreset(const std::string& file, const std::string& name, TLammpsParam& param);
