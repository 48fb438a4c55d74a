/*
 * Reads a LAMMPS log into thermo blocks and looks up rows in them. ReadLammpsLog opens a new
 * RThermoBlock at each header line starting with "Step". It appends the numeric rows that follow
 * until another kind of line closes the block. "units" and "Total wall" lines set the units and
 * the completion flag. FinalValues and ValuesAtStep search the blocks from last to first and label
 * the chosen row through Named.
 */
#include "solvers/LammpsLog.h"
#include "fileio/TextRecords.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace {

// Numbers of a thermo row; nothing when a field is not a number.
std::optional<std::vector<double>> RowOf(std::string_view line, size_t columns)
{
    // A row must have exactly as many tokens as its header has columns, so a cut-off or wrapped
    // line is not taken as a row.
    const std::vector<std::string_view> t = SplitTokens(line);
    if (t.size() != columns) return std::nullopt;
    std::vector<double> row;
    row.reserve(columns);
    for (const std::string_view field : t) {
        // Only fields that ParseDouble rejects are checked against the four spellings below; "nan"
        // and "-nan" both give NaN, and any other text rejects the whole row.
        const std::optional<double> d = ParseDouble(field);
        // LAMMPS prints "nan" and "inf" for a run that blew up.
        if (d) row.push_back(*d);
        else if (field == "nan" || field == "-nan" || field == "inf" || field == "-inf")
            row.push_back(field.find("nan") != std::string_view::npos ? std::nan("")
                                                                       : (field[0] == '-' ? -HUGE_VAL : HUGE_VAL));
        else return std::nullopt;
    }
    return row;
}

std::vector<std::pair<std::string, double>> Named(const RThermoBlock& block, const std::vector<double>& row)
{
    std::vector<std::pair<std::string, double>> values;
    // Pairs by index, so row must hold at least as many values as the block has columns.
    for (size_t k = 0; k < block.columns.size(); ++k) values.emplace_back(block.columns[k], row[k]);
    return values;
}

} // namespace

int RThermoBlock::Column(const std::string& name) const
{
    const auto found = std::find(columns.begin(), columns.end(), name);
    return found == columns.end() ? -1 : static_cast<int>(found - columns.begin());
}

std::vector<std::pair<std::string, double>> RLammpsLog::FinalValues() const
{
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        if (!block->rows.empty()) return Named(*block, block->rows.back());
    return {};
}

std::optional<std::vector<std::pair<std::string, double>>> RLammpsLog::ValuesAtStep(long long step) const
{
    // Searching from the end means a step printed twice resolves to the later row, as when one run
    // ends at a step and the next starts at it; values are truncated to long long before
    // comparing.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const int column = block->Column("Step");
        if (column < 0) continue;
        for (auto row = block->rows.rbegin(); row != block->rows.rend(); ++row)
            if (static_cast<long long>((*row)[static_cast<size_t>(column)]) == step) return Named(*block, *row);
    }
    return std::nullopt;
}

std::string RLammpsLog::EnergyUnit() const
{
    static const std::map<std::string, std::string> kUnits{
        {"real", "kcal/mol"}, {"metal", "eV"}, {"si", "J"}, {"cgs", "erg"}, {"electron", "hartree"},
        {"micro", "pg*um^2/us^2"}, {"nano", "ag*nm^2/ns^2"}, {"lj", "epsilon"}};
    const auto found = kUnits.find(units);
    return found == kUnits.end() ? units : found->second;
}

bool ReadLammpsLog(const std::string& file, RLammpsLog& log, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "ERROR: Cannot read " + file;
        return false;
    }
    RLammpsLog read;
    RThermoBlock* open = nullptr; // the block whose rows are being read
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string_view> t = SplitTokens(line);
        if (t.empty()) continue;
        if (open) {
            if (std::optional<std::vector<double>> row = RowOf(line, open->columns.size())) {
                open->rows.push_back(std::move(*row));
                continue;
            }
            // Warnings may come between the rows of a run.
            if (t[0] == "WARNING:") continue;
            // Any other line ends the block and falls through, so it can itself be the next
            // header; open is therefore reassigned right after each push_back that could move the
            // blocks.
            open = nullptr;
        }
        if (t[0] == "Step") {
            RThermoBlock block;
            for (const std::string_view name : t) block.columns.emplace_back(name);
            read.blocks.push_back(std::move(block));
            open = &read.blocks.back();
        } else if (t[0] == "units" && t.size() >= 2) {
            read.units = std::string(t[1]);
        } else if (t[0] == "Total" && t.size() >= 2 && t[1] == "wall") {
            read.bCompleted = true;
        }
    }
    // log is replaced only on success; a failed read leaves the caller's log as it was.
    if (read.blocks.empty()) {
        error = "ERROR: " + file + " holds no thermo output (no line starting with \"Step\").";
        return false;
    }
    log = std::move(read);
    return true;
}
