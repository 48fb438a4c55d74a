/*
 * Defines the LAMMPS set-up items with their defaults, checks them and turns them into the lines
 * of an input script; it also loads named presets into a set-up. GetInput calls IsValid first and
 * takes the pair coefficients from PAIRCOEFF, or from RareGasCoefficients when that is empty. It
 * then assembles the script in a fixed order: units, atom style, boundary, data file, pair style
 * and coefficients, optional kspace, thermo and dump settings, velocities and fix, OTHERS, the run
 * or minimisation, and write_data. ApplyLammpsPreset splits a file into lines, parses them with
 * ParseLammpsPresets and copies one preset's items into the set-up.
 */
#include "solvers/LammpsParam.h"
#include "fileio/LammpsData.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Lennard-Jones parameters of the rare gases (epsilon kcal/mol, sigma Å),
// fitted to their second virial coefficients.
struct RLennardJones {
    double epsilon, sigma;
};
// Keyed by element symbol as GetElement returns it; an element absent here makes
// RareGasCoefficients fail after its message.
const std::map<std::string, RLennardJones> kRareGases{
    {"Ne", {0.0709, 2.749}}, {"Ar", {0.2381, 3.405}}, {"Kr", {0.3260, 3.636}}, {"Xe", {0.4550, 4.070}}};

// Kilocalories per mole in one electronvolt; for metal units each epsilon is divided by it, e.g.
// Ar 0.2381 / 23.060548 ≈ 0.010325 eV.
constexpr double kKcalPerEv = 23.060548;

const char* const kNumberItems[] = {"TEMPERATURE", "PRESSURE", "TIMESTEP", "NSTEP", "THERMO",
                                    "DUMP",        "TDAMP",    "PDAMP",    "SEED",  "ETOL", "FTOL"};

// Pair coefficients for the types of the data file (one per element, in
// order of first appearance, as the writer numbers them).
std::optional<std::vector<std::string>> RareGasCoefficients(const TMainModel& model, const std::string& units)
{
    // Type numbers follow first appearance: atoms Ar, Ne, Ar give Ar type 1 and Ne type 2, hence
    // "pair_coeff 1 1 ..." then "pair_coeff 2 2 ...".
    std::vector<std::string> elements;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const std::string& element = model.m_Atoms[i].GetElement();
        if (std::find(elements.begin(), elements.end(), element) == elements.end()) elements.push_back(element);
    }
    std::vector<std::string> lines;
    for (size_t t = 0; t < elements.size(); ++t) {
        const auto found = kRareGases.find(elements[t]);
        if (found == kRareGases.end()) {
            ShowMessage("ERROR: No Lennard-Jones parameters are built in for " + elements[t] +
                            ". Give the pair coefficients (PAIRCOEFF) of the LAMMPS set-up.",
                        EMsgType::Error);
            return std::nullopt;
        }
        // Only "metal" converts; any other units value keeps kcal/mol, which is what real units
        // use, and sigma stays in Å.
        const double epsilon = units == "metal" ? found->second.epsilon / kKcalPerEv : found->second.epsilon;
        lines.push_back("pair_coeff " + std::to_string(t + 1) + " " + std::to_string(t + 1) + " " +
                        FormatDecimals(epsilon, 6) + " " + FormatDecimals(found->second.sigma, 4));
    }
    return lines;
}

} // namespace

TLammpsParam::TLammpsParam()
{
    SetSolver(ERemoteSolver::SOLVER_LAMMPS);
    SetFileTag("lmpset");
    Add("TASK", "nvt", {"minimize", "nve", "nvt", "npt"}, "Energy minimisation or molecular dynamics ensemble");
    Add("UNITS", "real", {"real", "metal"}, "LAMMPS units (real: kcal/mol, fs, atm; metal: eV, ps, bar)");
    Add("PAIRSTYLE", "lj/cut 10.0", {}, "pair_style and its arguments");
    Add("PAIRCOEFF", "", {}, "pair_coeff lines separated by ';' (empty: built-in rare-gas parameters)");
    Add("KSPACE", "", {}, "kspace_style and its arguments, for pair styles with long-range Coulomb");
    Add("TEMPERATURE", "90.0", {}, "Temperature [K]");
    Add("PRESSURE", "1.0", {}, "Pressure (atm for real units, bar for metal units)");
    Add("TIMESTEP", "2.0", {}, "Time step (fs for real units, ps for metal units)");
    Add("NSTEP", "1000", {}, "MD steps, or the most iterations of a minimisation");
    Add("THERMO", "50", {}, "Thermo output interval [steps]");
    Add("DUMP", "100", {}, "Trajectory (lmp.dump) interval [steps]");
    Add("TDAMP", "100.0", {}, "Thermostat damping time (in time units)");
    Add("PDAMP", "1000.0", {}, "Barostat damping time (in time units)");
    Add("SEED", "12345", {}, "Seed of the initial velocities");
    Add("ETOL", "1.0e-6", {}, "Energy tolerance of a minimisation");
    Add("FTOL", "1.0e-8", {}, "Force tolerance of a minimisation");
    Add("OTHERS", "", {}, "Further commands before the run, separated by ';'");
}

bool TLammpsParam::IsValid() const
{
    // The first item that is not a number stops the check after one message, so later bad items go
    // unreported.
    for (const char* key : kNumberItems) {
        if (!ParseDouble(GetValStr(key))) {
            ShowMessage("ERROR: " + std::string(key) + " of the LAMMPS set-up must be a number, not \"" +
                            GetValStr(key) + "\".",
                        EMsgType::Error);
            return false;
        }
    }
    // These four must also be whole numbers of at least 1, so "0" or "-3" for NSTEP pass the loop
    // above but fail here.
    for (const char* key : {"NSTEP", "THERMO", "DUMP", "SEED"}) {
        const std::optional<long long> n = ParseInt(GetValStr(key));
        if (!n || *n < 1) {
            ShowMessage("ERROR: " + std::string(key) + " of the LAMMPS set-up must be a whole number above 0.",
                        EMsgType::Error);
            return false;
        }
    }
    return true;
}

std::optional<std::vector<std::string>> TLammpsParam::GetInput(const TMainModel& model) const
{
    if (!IsValid()) return std::nullopt;
    // Splits on ';', trims each piece and drops empty ones: "a; ;b;" gives "a" and "b", and an
    // empty text gives nothing. Looping while pos <= size takes the piece after the last ';'.
    const auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        size_t pos = 0;
        while (pos <= text.size()) {
            const size_t end = std::min(text.find(';', pos), text.size());
            const std::string_view line = TrimBlanks(std::string_view(text).substr(pos, end - pos));
            if (!line.empty()) lines.emplace_back(line);
            pos = end + 1;
        }
        return lines;
    };
    // Any pair style whose text contains "coul" is taken to need charges, so a structure without
    // them is refused before a script is built.
    if (GetValStr("PAIRSTYLE").find("coul") != std::string::npos && !model.HasCharge()) {
        ShowMessage("ERROR: The pair style (PAIRSTYLE) " + GetValStr("PAIRSTYLE") +
                        " needs charges; the structure has none.",
                    EMsgType::Error);
        return std::nullopt;
    }
    const std::string units = GetValStr("UNITS");
    std::vector<std::string> coefficients = split(GetValStr("PAIRCOEFF"));
    if (coefficients.empty()) {
        const auto builtIn = RareGasCoefficients(model, units);
        if (!builtIn) return std::nullopt;
        coefficients = *builtIn;
    }
    const std::string task = GetValStr("TASK");
    const std::string temp = GetValStr("TEMPERATURE");
    // With a cell the box is periodic in all three directions; without one it is shrink-wrapped,
    // so the box follows the atoms.
    const std::string boundary = model.m_Cell.m_bExist ? "p p p" : "s s s";
    std::vector<std::string> lines{"# LAMMPS input written by Zelvane (" + task + ")",
                                   "units " + units,
                                   "atom_style " + TLammpsData::AtomStyle(model),
                                   "boundary " + boundary,
                                   std::string("read_data ") + kLammpsJobData,
                                   "pair_style " + GetValStr("PAIRSTYLE")};
    lines.insert(lines.end(), coefficients.begin(), coefficients.end());
    if (!GetValStr("KSPACE").empty()) lines.push_back("kspace_style " + GetValStr("KSPACE"));
    // thermo_style fixes which quantities each thermo row holds, and "sort id" writes the atoms of
    // each dump frame in id order.
    lines.insert(lines.end(), {"neighbor 2.0 bin", "thermo_style custom step temp pe ke etotal press vol",
                               "thermo " + GetValStr("THERMO"),
                               std::string("dump zv all atom ") + GetValStr("DUMP") + " " + kLammpsJobDump,
                               "dump_modify zv sort id", "timestep " + GetValStr("TIMESTEP")});
    // Minimisation needs no starting velocities; every MD task draws Gaussian ones at TEMPERATURE
    // from SEED.
    if (task != "minimize") lines.push_back("velocity all create " + temp + " " + GetValStr("SEED") + " dist gaussian");
    if (task == "nve") lines.emplace_back("fix zv all nve");
    if (task == "nvt") lines.push_back("fix zv all nvt temp " + temp + " " + temp + " " + GetValStr("TDAMP"));
    if (task == "npt")
        lines.push_back("fix zv all npt temp " + temp + " " + temp + " " + GetValStr("TDAMP") + " iso " +
                        GetValStr("PRESSURE") + " " + GetValStr("PRESSURE") + " " + GetValStr("PDAMP"));
    for (const std::string& line : split(GetValStr("OTHERS"))) lines.push_back(line);
    const std::string nstep = GetValStr("NSTEP");
    // The arguments are etol, ftol, the iteration limit and an evaluation limit of ten times
    // NSTEP: NSTEP 1000 gives "minimize 1.0e-6 1.0e-8 1000 10000". IsValid has already required
    // NSTEP to be a whole number.
    if (task == "minimize")
        lines.push_back("minimize " + GetValStr("ETOL") + " " + GetValStr("FTOL") + " " + nstep + " " +
                        std::to_string(10 * ParseInt(nstep).value_or(1)));
    else lines.push_back("run " + nstep);
    lines.push_back(std::string("write_data ") + kLammpsJobFinalData);
    return lines;
}

bool ParseLammpsPresets(const std::vector<std::string>& lines, std::vector<RLammpsPreset>& presets,
                        std::string& error)
{
    std::vector<RLammpsPreset> read;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Everything after the first '#' is dropped before trimming, so a value cannot contain
        // '#'.
        const std::string_view line = TrimBlanks(std::string_view(lines[i]).substr(0, lines[i].find('#')));
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        // The bracket test comes first, so "[a=b]" starts a preset named "a=b", while a KEY=VALUE
        // line before any header is an error.
        if (line.front() == '[' && line.back() == ']') {
            read.push_back({std::string(TrimBlanks(line.substr(1, line.size() - 2))), {}});
        } else if (eq != std::string_view::npos && !read.empty()) {
            // Keys stay in file order with duplicates kept, and a repeated preset name makes a
            // second preset.
            read.back().values.emplace_back(std::string(TrimBlanks(line.substr(0, eq))),
                                            std::string(TrimBlanks(line.substr(eq + 1))));
        } else {
            error = "line " + std::to_string(i + 1) + " is neither \"[name]\" nor \"KEY=VALUE\" in a preset: " +
                    QuotedLine(lines[i]);
            return false;
        }
    }
    presets = std::move(read);
    return true;
}

std::string LammpsPresetPath()
{
    const std::string user = TEnv::GetUserPrefPath() + kLammpsPresetFile;
    std::error_code ec;
    // The error_code overload keeps a failing status check from throwing; such a failure counts as
    // no user file, and the shipped path is used.
    return fs::is_regular_file(user, ec) ? user : TEnv::GetZVSystemPath() + kLammpsPresetFile;
}

bool ApplyLammpsPreset(const std::string& file, const std::string& name, TLammpsParam& param)
{
    std::vector<RLammpsPreset> presets;
    std::string error;
    try {
        const std::string text = WholeFile(file);
        std::vector<std::string> lines;
        size_t pos = 0;
        // Splits on '\n' only; a final newline adds no empty line, so error line numbers count the
        // file's lines from 1.
        while (pos < text.size()) {
            const size_t end = std::min(text.find('\n', pos), text.size());
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        if (!ParseLammpsPresets(lines, presets, error)) error = "ERROR: " + file + ": " + error;
    } catch (const RFormatError& e) {
        error = std::string("ERROR: ") + e.what();
    }
    if (!error.empty()) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    const auto preset =
        std::find_if(presets.begin(), presets.end(), [&](const RLammpsPreset& p) { return p.name == name; });
    if (preset == presets.end()) {
        std::string names;
        for (const RLammpsPreset& p : presets) names += (names.empty() ? "" : ", ") + p.name;
        ShowMessage("ERROR: No LAMMPS preset \"" + name + "\" in " + file + " (presets: " + names + ")",
                    EMsgType::Error);
        return false;
    }
    // Items are set one by one in file order; an unknown key stops the loop and leaves the earlier
    // items already set in param.
    for (const auto& [key, value] : preset->values) {
        if (!param.HasKey(key)) {
            ShowMessage("ERROR: The LAMMPS preset \"" + name + "\" sets the unknown item " + key, EMsgType::Error);
            return false;
        }
        param.SetVal(key, value);
    }
    return true;
}
