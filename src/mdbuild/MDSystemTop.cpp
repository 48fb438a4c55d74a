#include "mdbuild/MDSystemTop.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char* kWaterResidue = "SOL";

bool IsIonName(const std::string& name)
{
    static const std::set<std::string> kIons{"LI", "NA", "K", "RB", "CS", "MG", "CA", "ZN", "CU", "F", "CL", "BR", "I"};
    return kIons.count(name) > 0;
}

// Residue names with no topology in the force field.
std::vector<std::string> OwnTopologies(const std::vector<std::pair<std::string, long long>>& rows)
{
    std::vector<std::string> names;
    for (const auto& [name, count] : rows)
        if (name != kWaterResidue && !IsIonName(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

} // namespace

std::vector<std::pair<std::string, long long>> SystemMoleculeRows(const TMainModel& model)
{
    std::vector<std::pair<std::string, long long>> rows;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& atom = model.m_Atoms[i];
        const bool newMolecule = i == 0 || atom.m_residue != model.m_Atoms[i - 1].m_residue ||
                                 atom.m_residueSeq != model.m_Atoms[i - 1].m_residueSeq;
        if (!newMolecule) continue;
        const std::string name = atom.m_residue.empty() ? "UNK" : atom.m_residue;
        if (!rows.empty() && rows.back().first == name)
            ++rows.back().second;
        else
            rows.emplace_back(name, 1);
    }
    return rows;
}

std::string SystemTopText(const TMainModel& model, const std::string& forceField, EWaterModel water)
{
    const std::vector<std::pair<std::string, long long>> rows = SystemMoleculeRows(model);
    const std::string ff = forceField + ".ff/";
    std::string out = "; Force field selected on Zelvane: " + forceField + "\n";
    out += "#include \"" + ff + "forcefield.itp\"\n";
    for (const std::string& name : OwnTopologies(rows)) out += "#include \"" + name + ".itp\"\n";
    const bool hasWater = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.first == kWaterResidue; });
    const bool hasIons = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return IsIonName(r.first); });
    if (hasWater) out += "#include \"" + ff + TWaterModel::WaterModelToGroWaterName(water) + ".itp\"\n";
    if (hasIons) out += "#include \"" + ff + "ions.itp\"\n";
    out += "\n[ system ]\nBuilt by Zelvane\n\n[ molecules ]\n";
    for (const auto& [name, count] : rows) out += name + " " + std::to_string(count) + "\n";
    return out;
}

bool WriteSystemTop(const std::string& file, const TMainModel& model, const std::string& forceField,
                    EWaterModel water)
{
    if (TWaterModel::WaterModelToGroWaterName(water).empty()) water = WATER_SPCE;
    if (!WriteFileAtomically(file, SystemTopText(model, forceField, water))) {
        ShowMessage("ERROR: Failed to save " + file, EMsgType::Error);
        return false;
    }
    for (const std::string& name : OwnTopologies(SystemMoleculeRows(model)))
        ShowMessage("WARNING: The force field has no topology for " + name + "; " + name +
                        ".itp must be placed beside " + file + ".",
                    EMsgType::Warning);
    return true;
}
