/*
 * Carries out the MD options of a command-line run. "-pack" parses its species list and box into a
 * cell-builder config and replaces the model with the packed system. "-watermodel" sets the water
 * label and GROMACS name in the shared RBatchMD. "-top" reads a GROMACS topology, copies its
 * charges onto matching atoms and keeps it in RBatchMD. BatchMDFromSettings seeds that RBatchMD,
 * and Pack reads its water model when it runs, so "-watermodel" must come before the "-pack" it
 * should affect. Errors go to the console and yield false.
 */
#include "app/BatchMD.h"
#include "fileio/OpenFile.h"
#include "fileio/Smiles.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "mdbuild/MDCellBuilder.h"
#include "mdbuild/MDSystemTop.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Writes line to the console and returns false, so a check can report and fail in one return.
bool Fail(const std::string& line)
{
    TEnv::WritelnConsole(line);
    return false;
}

// Splits at each separator and trims blanks from every part; empty fields stay, so "a,,b" gives
// three parts and "" gives one empty part. On the last part find returns npos and substr clamps
// the length to the rest of the text.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        parts.emplace_back(TrimBlanks(std::string_view(text).substr(begin, end - begin)));
        if (end == std::string::npos) return parts;
        begin = end + 1;
    }
}

// One species entry NAME:COUNT as a row with its model's sites and mass.
bool SpeciesRow(const std::string& entry, const TMainModel& displayed, const RMDCellBuilderConfig& config,
                RMDMol& row)
{
    // The last colon splits name from count, so a name may itself hold colons; a colon at index 0
    // means an empty name and is rejected.
    const size_t colon = entry.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return Fail("ERROR: -pack takes species as NAME:COUNT, not \"" + entry + "\".");
    const std::string name = entry.substr(0, colon), count = entry.substr(colon + 1);
    // Zero molecules is accepted, and the count text, not n, is what MakeRow receives.
    const std::optional<long long> n = ParseInt(count);
    if (!n || *n < 0) return Fail("ERROR: Invalid number of molecules: " + entry);
    TMainModel model;
    std::error_code ec;
    // Names are tried in order: the builder's water, the displayed structure, an existing file,
    // and only otherwise a SMILES string, so an existing file wins over SMILES text of the same
    // spelling.
    if (name == "WATER") {
        model = config.GetModelWaterOne();
        row = RMDCellBuilderConfig::MakeRow(name, "", model, count, true);
    } else if (name == "[DISPLAYED]") {
        if (displayed.GetAtomCount() == 0) return Fail("ERROR: No structure is displayed for [DISPLAYED].");
        // One copy stays where it is and is solvated; more are packed.
        row = RMDCellBuilderConfig::MakeRow(name, displayed.GetFilePath(), displayed, count, *n != 1);
    } else if (std::filesystem::is_regular_file(name, ec)) {
        if (!OpenFile(name, model)) return false;
        // A file row is named by its stem, so "/d/eth.mol" gives "eth", and it records the
        // absolute path.
        row = RMDCellBuilderConfig::MakeRow(std::filesystem::path(name).stem().string(),
                                            std::filesystem::absolute(name).string(), model, count, true);
    } else {
        std::string error;
        if (!ReadSMILES(name, ESmilesBuilder::Library, model, error))
            return Fail(error.empty() ? "ERROR: \"" + name + "\" is neither a file nor a SMILES string." : error);
        row = RMDCellBuilderConfig::MakeRow(name, "SMILES", model, count, true);
    }
    return true;
}

// BOX: "a,b,c[,alpha,beta,gamma]" in nm and degrees, or "density=RHO" in g/cm3.
bool SetBox(const std::string& box, RMDCellBuilderConfig& config)
{
    // The density branch relies on the species rows already being in config, since the box is
    // derived from their total mass.
    if (box.starts_with("density=")) {
        const std::optional<double> rho = ParseDouble(box.substr(8));
        double mass = 0;
        // Randomly inserted rows count every molecule and other rows once: 100 waters of mass m
        // plus one kept solute of mass M give 100m + M.
        for (const RMDMol& row : config.MDmol)
            mass += row.dMass * static_cast<double>(row.bInsertRandom ? RMDCellBuilderConfig::GetNmol(row) : 1);
        const std::optional<double> volume =
            rho ? TMDCellBuilderCore::VolumeFromDensity(*rho, EDensityUnit::GramPerCm3, mass, config.GetNmolTotal())
                : std::nullopt;
        // A missing or unparsable density, or a volume that is not positive (NaN included, since
        // the test is negated), is rejected.
        if (!volume || !(*volume > 0)) return Fail("ERROR: Invalid density: " + box);
        // The box becomes a cube whose edge is the cube root of the volume divided by 10, written
        // with six decimals into all three lengths; a volume of 27000 gives 3.000000.
        config.strBoxA = config.strBoxB = config.strBoxC = FormatDecimals(std::cbrt(*volume) / 10, 6);
        return true;
    }
    const std::vector<std::string> parts = SplitAt(box, ',');
    // Only three lengths, or three lengths and three angles, are valid; with three, the box type
    // in config is left as it was.
    if (parts.size() != 3 && parts.size() != 6)
        return Fail("ERROR: -pack takes the box as a,b,c[,alpha,beta,gamma] in nm or density=RHO, not \"" + box + "\".");
    config.strBoxA = parts[0];
    config.strBoxB = parts[1];
    config.strBoxC = parts[2];
    if (parts.size() == 6) {
        config.strAnglesBC = parts[3];
        config.strAnglesCA = parts[4];
        config.strAnglesAB = parts[5];
        // An angle that fails to parse compares unequal to 90, so it makes the box triclinic.
        const bool square = std::all_of(parts.begin() + 3, parts.end(),
                                        [](const std::string& p) { return ParseDouble(p) == 90.0; });
        config.strBoxType = square ? "cubic" : "triclinic";
    }
    return true;
}

// args[0] is the species list and args[1] the box. Species are parsed first because a density box
// needs their masses.
bool Pack(const std::vector<std::string>& args, TMainModel& model, const RBatchMD& md)
{
    RMDCellBuilderConfig config;
    config.strWaterModel = md.waterModel;
    config.strPackmolTol = TEnv::Settings().Values().m_md.m_packmolTolerance;
    for (const std::string& entry : SplitAt(args[0], ',')) {
        RMDMol row;
        if (!SpeciesRow(entry, model, config, row)) return false;
        config.MDmol.push_back(std::move(row));
    }
    if (!SetBox(args[1], config)) return false;
    // An empty result means the build failed; the model is then left as it was, with no message
    // from here.
    TMainModel built = TMDCellBuilderCore::GenerateSystem(config, model);
    if (built.GetAtomCount() == 0) return false;
    model = std::move(built);
    model.SetAsModified();
    TEnv::WritelnConsole("The system has been sucessfully built.");
    return true;
}

bool SetWaterModel(const std::string& name, RBatchMD& md)
{
    // The name is tried as a builder label first, then as a lowercase GROMACS name with "spc/e"
    // taken as "spce", so case does not matter for the GROMACS names.
    EWaterModel water = TWaterModel::LabelToWaterModel(name);
    if (water == WATER_UNKNOWN) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "spc/e") lower = "spce";
        water = TWaterModel::GroWaterNameToWaterModel(lower);
    }
    if (water == WATER_UNKNOWN)
        return Fail("ERROR: Unknown water model " + name + " (spce, spc, tip3p, tip4p or tip5p).");
    // SPC and TIP3P have no label of their own; they are built as three-site water.
    md.waterModel = TWaterModel::WaterModelToLabel(water).empty() ? TWaterModel::WaterModelToLabel(WATER_SPCE)
                                                                   : TWaterModel::WaterModelToLabel(water);
    // gromacsWater keeps the resolved model's own name even when waterModel fell back to the SPC/E
    // label.
    md.gromacsWater = TWaterModel::WaterModelToGroWaterName(water);
    return true;
}

// The topology's charges go to the structure when its atoms match.
bool LoadTopology(const std::string& file, TMainModel& model, RBatchMD& md)
{
    TGroTop top;
    // A topology that cannot be read fails with no message from here and leaves md.top unchanged.
    if (!top.ReadTop(file)) return false;
    const long long atoms = top.GetNumAtomUsedTotal();
    TEnv::WritelnConsole("Topology " + file + ": " + std::to_string(top.GetNumSpeciesUsed()) + " molecule kinds, " +
                         std::to_string(atoms) + " atoms, total charge " + FormatDecimals(top.GetTotalChargeUsed(), 4));
    // Charges are copied only when the atom counts agree and are nonzero; atom i takes charge i,
    // so both must list atoms in the same order.
    if (atoms == model.GetAtomCount() && atoms > 0) {
        const std::vector<double> charges = top.GetListCharge();
        for (int i = 0; i < model.GetAtomCount(); ++i) model.m_Atoms[i].m_dChargeUser = charges[i];
        model.m_bHasChargeUser = true;
        model.m_MDFF.m_sTop = std::filesystem::absolute(file).string();
        TEnv::WritelnConsole("The structure takes the topology's charges.");
    } else {
        TEnv::WritelnConsole("WARNING: The topology does not match the structure (" + std::to_string(atoms) + " atoms, " +
                             std::to_string(model.GetAtomCount()) + " in the structure); its charges are not taken.");
    }
    // The topology is kept in md whether or not its charges were taken.
    md.top = std::move(top);
    return true;
}

} // namespace

RBatchMD BatchMDFromSettings()
{
    const RMDSettings& settings = TEnv::Settings().Values().m_md;
    RBatchMD md;
    md.waterModel = settings.m_waterModel;
    md.forceField = settings.m_forceField;
    // gromacsWater is derived from the settings' water label, so both fields start out describing
    // the same model.
    md.gromacsWater = TWaterModel::WaterModelToGroWaterName(TWaterModel::LabelToWaterModel(settings.m_waterModel));
    return md;
}

std::optional<bool> RunMDOption(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
                                RBatchMD& md)
{
    // Each option reads its arguments by position, relying on the caller having supplied the
    // table's count.
    if (option == "-pack") return Pack(args, model, md);
    if (option == "-watermodel") return SetWaterModel(args.front(), md);
    if (option == "-top") return LoadTopology(args.front(), model, md);
    return std::nullopt;
}

bool SaveSystemTopology(const std::string& path, const TMainModel& model, const RBatchMD& md)
{
    // The stored GROMACS name is turned back into the water model the topology writer takes.
    return WriteSystemTop(path, model, md.forceField, TWaterModel::GroWaterNameToWaterModel(md.gromacsWater));
}

void AddTopologyJson(const TGroTop& top, RJson& doc)
{
    RJson molecules = RJson::MakeArray();
    // Each used species becomes [name, count], paired by index from the two parallel lists.
    for (int i = 0; i < top.GetNumSpeciesUsed(); ++i)
        molecules.Append(RJson::Array{top.MoleculeNamesUsed[i], top.MoleculeCountsUsed[i]});
    RJson topology = RJson::MakeObject();
    topology.Set("molecules", std::move(molecules));
    topology.Set("atoms", static_cast<int64_t>(top.GetNumAtomUsedTotal()));
    topology.Set("total_charge", top.GetTotalChargeUsed());
    topology.Set("bonds", static_cast<int64_t>(top.GetNumBondUsedTotal()));
    doc.Set("topology", std::move(topology));
}
