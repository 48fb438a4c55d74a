#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One run's thermo output: the header's column names and a row per
// printed step.
struct RThermoBlock {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;

    // -1 when the block has no such column.
    int Column(const std::string& name) const;
};

// What a LAMMPS log ("lmp.log") reports: every thermo block in order, the
// units of the run and whether it reached its end.
struct RLammpsLog {
    std::vector<RThermoBlock> blocks;
    std::string units = "lj"; // LAMMPS's own default
    bool bCompleted = false;  // "Total wall time" was printed

    // The last row of the last block with rows, by column name; empty when
    // no row was printed.
    std::vector<std::pair<std::string, double>> FinalValues() const;
    // The row printed at step, from the last block that printed it.
    std::optional<std::vector<std::pair<std::string, double>>> ValuesAtStep(long long step) const;
    // The unit of energies in these units ("kcal/mol" for real).
    std::string EnergyUnit() const;
};

// False with error when the file cannot be read or holds no thermo header.
bool ReadLammpsLog(const std::string& file, RLammpsLog& log, std::string& error);
