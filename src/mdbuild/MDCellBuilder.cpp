/*
 * Builds a periodic simulation box filled with molecules by driving Packmol. RMDCellBuilderConfig
 * holds one row per species with its count and insertion mode. TMDCellBuilderCore turns the rows
 * into a box and writes PDB files for the fixed part and each inserted species, plus a Packmol
 * input and script, into a work folder. It runs the script while polling for progress and reads
 * the packed positions back. The fixed atoms come first, then the copies of each species in row
 * order; this order is the index order in which positions are taken from output.pdb. Inserted
 * molecules are then wrapped into the box and monatomic ions renamed.
 */
#include "mdbuild/MDCellBuilder.h"
#include "fileio/OpenFile.h"
#include "fileio/Pdb.h"
#include "fileio/Smiles.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "jobs/LinuxEnv.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double kAvogadro = 6.02214076e23;
// One u per Å^3 is 1/NA g per 1e-24 cm^3, so u/Å^3 times this factor gives g/cm^3. E.g. 18 u in 30
// Å^3 is about 0.996 g/cm^3.
constexpr double kUPerA3ToGPerCm3 = 1.0e24 / kAvogadro; // 1.66054

bool Error(const std::string& text)
{
    ShowMessage(text, EMsgType::Error);
    return false;
}

// Blank or unparsable text counts as 0, which the range checks in MakeBox then reject.
double NumberOr0(const std::string& text) { return ParseDouble(TrimBlanks(text)).value_or(0.0); }

// Monatomic ions by element, with the residue (and atom) name GROMACS gives them.
std::string IonName(const std::string& element)
{
    static const char* const kIons[][2] = {{"Li", "LI"}, {"Na", "NA"}, {"K", "K"},  {"Rb", "RB"}, {"Cs", "CS"},
                                           {"Mg", "MG"}, {"Ca", "CA"}, {"Zn", "ZN"}, {"Cu", "CU"}, {"F", "F"},
                                           {"Cl", "CL"}, {"Br", "BR"}, {"I", "I"}};
    // Only elements listed in kIons are renamed; any other element gives an empty name.
    for (const auto& ion : kIons)
        if (element == ion[0]) return ion[1];
    return {};
}

// The lattice translation that takes p into the brick ax x by x cz at the
// cell's origin; the brick tiles space like the cell (a along x, b in xy).
RVector3 BrickShift(const RVector3& p, const TCell& cell)
{
    // Wraps along c, then b, then a, reading only the z, y and x parts. This relies on a lying
    // along x and b in the xy plane. E.g. for an orthogonal 10 Å box at the origin, p = (12, -3,
    // 25) gives nc = 2, nb = -1, na = 1 and a shift of (-10, 10, -20).
    const RVector3 &a = cell.m_vector[0], &b = cell.m_vector[1], &c = cell.m_vector[2];
    RVector3 d = p - cell.m_origin;
    RVector3 shift;
    const double nc = std::floor(d.z / c.z);
    shift = shift - c * nc;
    d = d - c * nc;
    const double nb = std::floor(d.y / b.y);
    shift = shift - b * nb;
    d = d - b * nb;
    const double na = std::floor(d.x / a.x);
    return shift - a * na;
}

// The lattice translation that takes p into the cell itself.
RVector3 CellShift(const RVector3& p, const TCell& cell)
{
    // Uses fractional coordinates, so the point lands in the parallelepiped itself rather than in
    // the brick. E.g. f = (1.2, -0.3, 0.5) gives the translation -a + b.
    const RVector3 f = cell.GetFractionalCoordinate(p - cell.m_origin);
    return cell.GetPositionFromFractionalCoordinate({-std::floor(f.x), -std::floor(f.y), -std::floor(f.z)});
}

bool IsStandardOrientation(const TCell& cell)
{
    const auto& v = cell.m_vector;
    // The tolerance scales with |a|. This is the orientation that BrickShift and the axis-aligned
    // Packmol region assume.
    const double tol = 1e-6 * (1 + v[0].Norm());
    return std::abs(v[0].y) < tol && std::abs(v[0].z) < tol && std::abs(v[1].z) < tol && v[0].x > 0 && v[1].y > 0 &&
           v[2].z > 0;
}

// A species as a model with positions; false after the message.
bool LoadSpecies(const RMDMol& row, const RMDCellBuilderConfig& config, const TMainModel& displayed,
                 TMainModel& model)
{
    // WATER and [DISPLAYED] are reserved names that use no file. WATER gives one molecule of the
    // configured water model.
    if (row.Name == "WATER") {
        model = config.GetModelWaterOne();
        return true;
    }
    if (row.Name == "[DISPLAYED]") {
        model = displayed;
        return true;
    }
    // A Filename of SMILES means the Name holds the SMILES text itself.
    if (row.Filename == "SMILES") {
        // Balloon is not among the generators here; Open Babel serves both choices.
        std::string error;
        if (ReadSMILES(row.Name, ESmilesBuilder::Library, model, error)) return true;
        return Error(error.empty() ? "ERROR: Cannot build " + row.Name : error);
    }
    // Any other row names a structure file.
    return OpenFile(row.Filename, model);
}

// Appends count copies of part, each as a residue numbered from resSeq on.
void AppendCopies(TMainModel& system, const TMainModel& part, long long count, int& resSeq)
{
    const int n = part.GetAtomCount();
    // Capacity is reserved once for all copies.
    system.m_Atoms.Reserve(system.GetAtomCount() + static_cast<int>(count) * n);
    system.m_Bonds.Reserve(system.GetBondCount() + static_cast<int>(count) * part.GetBondCount());
    for (long long k = 0; k < count; ++k) {
        const int first = system.GetAtomCount();
        // Each copy takes the next residue number. The caller passes resSeq on, so the numbering
        // continues into the next species.
        ++resSeq;
        for (RAtom atom : part.m_Atoms) {
            atom.m_residueSeq = resSeq;
            system.m_Atoms.Add(std::move(atom));
        }
        for (RBond bond : part.m_Bonds) {
            // Bond indices are local to part and are offset by the copy's first atom. E.g. the
            // third copy of a 3-atom part in an empty system starts at 6.
            bond.m_iAtom1 += first;
            bond.m_iAtom2 += first;
            system.m_Bonds.Add(bond);
        }
    }
}

std::string WorkFolderOf(const TMainModel& displayed)
{
    // The folder sits beside the displayed model's file when it has one. Otherwise it goes in the
    // temp folder, with the process id in its name.
    if (!displayed.GetFilePath().empty()) return displayed.GetFilePath() + "_builder_tmp";
    const std::string tmp = TEnv::GetTmpPath().empty() ? fs::temp_directory_path().string() : TEnv::GetTmpPath();
    return (fs::path(tmp) / ("zelvane" + std::to_string(::getpid()) + "_builder_tmp")).string();
}

bool ValidSettings(const RMDCellBuilderConfig& config)
{
    const std::optional<double> tol = ParseDouble(TrimBlanks(config.strPackmolTol));
    const std::optional<double> margin = ParseDouble(TrimBlanks(config.strPackmolMargin));
    const std::optional<double> radius = ParseDouble(TrimBlanks(config.strPackmolTolFix));
    // With bSeed the seed text is not needed, because PackmolInput then writes seed -1.
    const bool seedOk = config.bSeed || ParseInt(TrimBlanks(config.strSeed)).has_value();
    return tol && *tol > 0 && *tol < 100 && margin && *margin >= 0 && *margin < 1000 && radius && *radius >= 0 &&
           *radius < 100 && seedOk;
}

std::string LastLine(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A missing or empty file gives size <= 0 and an empty result.
    if (size <= 0) return {};
    // Only the last 400 bytes are read. Trailing newlines and blanks are stripped, so a log ending
    // in "\n" still yields its last text line.
    const std::streamoff from = std::max<std::streamoff>(0, size - 400);
    in.seekg(from);
    std::string tail(static_cast<size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
    const size_t nl = tail.find_last_of('\n');
    return nl == std::string::npos ? tail : tail.substr(nl + 1);
}

// Runs packmol.sh in folder until it ends; false when progress stopped it.
bool RunPackmolScript(const fs::path& folder, const TPackmolProgress& progress)
{
    int exitCode = -1;
    // Completion is detected by polling for packmol.done, which the script writes after Packmol
    // exits.
    const ERunProcess started = TLinuxEnv::ExecBashDir("sh packmol.sh > /dev/null 2>&1", folder.string(), false, 0, exitCode);
    if (started == RUNPROCESS_NOT_STARTED) return true; // reported; the missing output says the rest
    std::error_code ec;
    pid_t pid = 0;
    int ticks = 0, goneTicks = 0;
    bool stopped = false, killed = false;
    // Each tick is 100 ms, so the no-pid limit below is about 10 s and the vanished-process limit
    // about 2 s.
    while (!fs::exists(folder / "packmol.done", ec)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++ticks;
        // On early ticks the pid file may be missing or empty; pid stays 0 and the read is retried
        // on the next tick.
        if (pid == 0) std::ifstream(folder / "packmol.pid") >> pid;
        // A script that never started Packmol, or was killed from outside,
        // leaves no exit status.
        if (pid == 0 && ticks > 100) break;
        // kill with signal 0 only probes whether the process still exists.
        if (pid > 0 && ::kill(pid, 0) != 0 && ++goneTicks > 20) break;
        // The callback sees the log's last line on each tick and returns false to stop. SIGTERM is
        // then sent once, and the loop waits for packmol.done or for the process to vanish.
        if (progress && !stopped) stopped = !progress(LastLine(folder / "packmol.log"));
        if (stopped && pid > 0 && !killed) {
            ::kill(pid, SIGTERM);
            killed = true;
        }
    }
    // The timeouts return true; the missing or short output.pdb then reports the failure.
    return !stopped;
}

} // namespace

long long RMDCellBuilderConfig::GetNmol(const RMDMol& mol)
{
    const std::optional<long long> n = ParseInt(TrimBlanks(mol.Nmol));
    // Unparsable counts, and counts outside 1..100000000, become 0, so such rows add nothing to
    // the totals.
    return n && *n > 0 && *n <= 100000000 ? *n : 0;
}

long long RMDCellBuilderConfig::GetNumMoleDisplayed() const
{
    long long n = 0;
    for (const RMDMol& mol : MDmol)
        if (mol.Name == "[DISPLAYED]") n += GetNmol(mol);
    return n;
}

long long RMDCellBuilderConfig::GetNumMoleWater() const
{
    long long n = 0;
    for (const RMDMol& mol : MDmol)
        if (mol.Name == "WATER") n += GetNmol(mol);
    return n;
}

long long RMDCellBuilderConfig::GetNmolTotal() const
{
    long long n = 0;
    for (const RMDMol& mol : MDmol) n += GetNmol(mol);
    return n;
}

long long RMDCellBuilderConfig::GetNatomTotal() const
{
    long long n = 0;
    // Nsite is the atom count of one molecule, as set by MakeRow.
    for (const RMDMol& mol : MDmol) n += GetNmol(mol) * mol.Nsite;
    return n;
}

bool RMDCellBuilderConfig::UseDisplayed() const { return GetNumMoleDisplayed() > 0; }
bool RMDCellBuilderConfig::UseWater() const { return GetNumMoleWater() > 0; }

bool RMDCellBuilderConfig::ContainFixedMole() const
{
    for (const RMDMol& mol : MDmol)
        if (!mol.bInsertRandom) return true;
    return false;
}

void RMDCellBuilderConfig::ChangeWaterModel(const std::string& label)
{
    strWaterModel = label;
    const TMainModel water = GetModelWaterOne();
    for (RMDMol& mol : MDmol)
        if (mol.Name == "WATER") mol = MakeRow("WATER", "", water, mol.Nmol, mol.bInsertRandom);
}

RMDMol RMDCellBuilderConfig::MakeRow(const std::string& name, const std::string& filename, const TMainModel& model,
                                     const std::string& count, bool bInsertRandom)
{
    RMDMol row;
    row.Name = name;
    row.Filename = filename;
    row.Nmol = count;
    row.Nsite = model.GetAtomCount();
    row.dMass = model.GetMass();
    row.Composition = model.GetMolFormula();
    row.bInsertRandom = bInsertRandom;
    return row;
}

std::optional<double> TMDCellBuilderCore::VolumeFromDensity(double density, EDensityUnit unit, double totalMass,
                                                            long long nMol)
{
    if (!(density > 0) || !std::isfinite(density)) return std::nullopt;
    switch (unit) {
    // Mass is in u and volume in Å^3: V = M / rho * 1.66054. E.g. 1000 waters (18015 u) at 1
    // g/cm^3 give about 29915 Å^3.
    case EDensityUnit::GramPerCm3: return totalMass / density * kUPerA3ToGPerCm3;
    // kg/m^3 is first divided by 1000 to give g/cm^3.
    case EDensityUnit::KgPerM3: return totalMass / (density / 1000) * kUPerA3ToGPerCm3;
    // n molecules at c mol/L fill n/(c NA) L, and 1 L is 1e27 Å^3. E.g. 1000 molecules at 55.5
    // mol/L give about 29920 Å^3.
    case EDensityUnit::MolPerL: return static_cast<double>(nMol) / density * 1.0e27 / kAvogadro;
    }
    return std::nullopt;
}

double TMDCellBuilderCore::DensityFromVolume(double volume, EDensityUnit unit, double totalMass, long long nMol)
{
    // A non-positive or NaN volume gives 0 instead of a division.
    if (!(volume > 0)) return 0.0;
    switch (unit) {
    case EDensityUnit::GramPerCm3: return totalMass / volume * kUPerA3ToGPerCm3;
    case EDensityUnit::KgPerM3: return totalMass / volume * kUPerA3ToGPerCm3 * 1000;
    case EDensityUnit::MolPerL: return static_cast<double>(nMol) / volume * 1.0e27 / kAvogadro;
    }
    return 0.0;
}

std::string TMDCellBuilderCore::FormatDensity(double density, EDensityUnit unit)
{
    char text[64];
    // g/cm^3 is printed with six decimals, the other units with three.
    std::snprintf(text, sizeof text, unit == EDensityUnit::GramPerCm3 ? "%10.6f" : "%10.3f", density);
    return text;
}

std::optional<double> TMDCellBuilderCore::EdgeFromDistance(const std::string& boxType, const TMainModel& solute,
                                                           double distanceNm)
{
    if (boxType == "triclinic") {
        Error("Triclinic box can not be used with distance option. Set lattice constants or density.");
        return std::nullopt;
    }
    RVector3 lo, hi;
    // Without atoms the extent is zero and the edge is just twice the distance.
    if (!solute.GetAtomsMinMax(lo, hi)) lo = hi = RVector3{};
    const RVector3 extent = hi - lo;
    const double size = std::max({extent.x, extent.y, extent.z});
    // Coordinates are in Å and the edge is in nm: largest extent / 10 + 2 d. E.g. a 30 Å solute
    // with d = 1 nm gives 5 nm.
    return 0.1 * size + 2 * distanceNm;
}

bool TMDCellBuilderCore::MakeBox(const RMDCellBuilderConfig& config, const TMainModel& displayed, TCell& box)
{
    if (config.bInsertMol) {
        box = displayed.m_Cell;
        // Inserting into the displayed model reuses its cell. The cell is accepted only with a
        // positive volume and the orientation the brick and region code need.
        return box.m_bExist && box.GetVolume() > 0 && IsStandardOrientation(box);
    }
    // Config lengths are in nm and become Å here, e.g. 3 nm gives 30 Å.
    const double a = NumberOr0(config.strBoxA) * 10, b = NumberOr0(config.strBoxB) * 10,
                 c = NumberOr0(config.strBoxC) * 10;
    const double alpha = NumberOr0(config.strAnglesBC), beta = NumberOr0(config.strAnglesCA),
                 gamma = NumberOr0(config.strAnglesAB);
    // Lengths must lie in (0, 1e5] Å and angles strictly between 0 and 180 degrees; NaN fails both
    // tests.
    for (double length : {a, b, c})
        if (!(length > 0) || length > 1.0e5) return false;
    for (double angle : {alpha, beta, gamma})
        if (!(angle > 0 && angle < 180)) return false;
    box = TCell{};
    box.SetLengthAngles(a, b, c, alpha, beta, gamma);
    // Angles that pass one by one can still give no positive, finite volume together.
    if (!(box.GetVolume() > 0) || !std::isfinite(box.GetVolume())) return false;
    // With bShiftOrigin the box is centred on the origin: origin = -(a + b + c) / 2.
    if (config.bShiftOrigin) box.m_origin = (box.m_vector[0] + box.m_vector[1] + box.m_vector[2]) * -0.5;
    return true;
}

std::string TMDCellBuilderCore::PackmolInput(const RMDCellBuilderConfig& config, bool hasFixed,
                                             const std::vector<std::pair<int, long long>>& species, const TCell& box)
{
    // Text fields are written as typed after trimming; ValidSettings has already checked them.
    std::string in = config.bSeed ? "seed -1\n" : "seed " + std::string(TrimBlanks(config.strSeed)) + "\n";
    in += "tolerance " + std::string(TrimBlanks(config.strPackmolTol)) + "\n";
    in += "filetype pdb\noutput output.pdb\n";
    // The fixed part is one structure held at its own coordinates, with no rotation or
    // translation.
    if (hasFixed)
        in += "structure fixed.pdb\n  radius " + std::string(TrimBlanks(config.strPackmolTolFix)) +
              "\n  number 1\n  fixed 0. 0. 0. 0. 0. 0.\nend structure\n";
    const double m = NumberOr0(config.strPackmolMargin);
    const RVector3& o = box.m_origin;
    char region[128];
    // Every species gets the same axis-aligned region: the brick shrunk by the margin on each
    // side. E.g. origin 0, 30 Å edges and a 1 Å margin give 1..29 on each axis. For a triclinic
    // box this region is the brick, not the cell.
    std::snprintf(region, sizeof region, "%10.5f %10.5f %10.5f %10.5f %10.5f %10.5f", o.x + m, o.y + m, o.z + m,
                  o.x + box.m_vector[0].x - m, o.y + box.m_vector[1].y - m, o.z + box.m_vector[2].z - m);
    for (const auto& [number, count] : species) {
        // Files are numbered by row, so mol3.pdb is row 3 even when earlier rows are skipped.
        if (count <= 0) continue;
        in += "structure mol" + std::to_string(number) + ".pdb\n  number " + std::to_string(count) +
              "\n  inside box " + region + "\nend structure\n";
    }
    return in;
}

bool TMDCellBuilderCore::ReadPdbPositions(const std::string& file, std::vector<RVector3>& positions)
{
    std::vector<RVector3> read;
    bool bad = false;
    // An ATOM or HETATM line whose columns 31-38, 39-46 or 47-54 do not parse stops the read and
    // fails it.
    const bool opened = ForEachLine(file, "Reading " + file, [&](std::string& line) {
        if (!line.starts_with("ATOM") && !line.starts_with("HETATM")) return true;
        const std::optional<double> x = ParseDouble(ColumnField(line, 31, 38));
        const std::optional<double> y = ParseDouble(ColumnField(line, 39, 46));
        const std::optional<double> z = ParseDouble(ColumnField(line, 47, 54));
        bad = !x || !y || !z;
        if (bad) return false;
        read.push_back({*x, *y, *z});
        return true;
    });
    // positions is replaced only on success; a file without atom records also fails.
    if (!opened || bad || read.empty()) return false;
    positions = std::move(read);
    return true;
}

TMainModel TMDCellBuilderCore::GenerateSystem(const RMDCellBuilderConfig& config, const TMainModel& displayed,
                                              const TPackmolProgress& progress)
{
    if (config.MDmol.empty()) {
        Error("at least one molecule must be specified.");
        return {};
    }
    TCell box;
    if (!ValidSettings(config) || !MakeBox(config, displayed, box)) {
        Error("ERROR: Found invalid settings.");
        return {};
    }
    const fs::path folder = WorkFolderOf(displayed);
    std::error_code ec;
    // A creation error is caught by the directory check that follows.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        Error("ERROR: Cannot create the folder " + folder.string());
        return {};
    }

    // The fixed part, placed where Packmol sees it: in the rectangular brick
    // at the box origin, which tiles space like the box.
    TMainModel fixed;
    fixed.Init();
    bool bCharged = false;
    for (const RMDMol& row : config.MDmol) {
        // Each fixed row is loaded and merged once, whatever its count.
        if (row.bInsertRandom) continue;
        TMainModel part;
        if (!LoadSpecies(row, config, displayed, part)) return {};
        bCharged = bCharged || part.m_bHasChargeUser;
        part.m_Cell.Init();
        fixed.Merge(part);
    }
    const bool hasFixed = fixed.GetAtomCount() > 0;
    if (hasFixed) {
        if (!config.bInsertMol) {
            // A new box is built around the fixed part: its centre goes to the
            // brick's centre, so a solute smaller than the box stays whole.
            const RVector3 brickCentre =
                box.m_origin + RVector3{box.m_vector[0].x, box.m_vector[1].y, box.m_vector[2].z} * 0.5;
            fixed.Shift(brickCentre - fixed.GetGeometryCenter());
        }
        // Each fixed atom is wrapped on its own, so a fixed part that crosses the brick edge is
        // split over periodic images.
        for (RAtom& atom : fixed.m_Atoms) atom.SetPosition(atom.GetPosition() + BrickShift(atom.GetPosition(), box));
        if (!TPDB::SavePDB((folder / "fixed.pdb").string(), fixed)) return {};
    }

    // The species Packmol inserts, each saved as mol<i>.pdb.
    std::vector<std::pair<int, long long>> counts;
    std::vector<TMainModel> species;
    for (size_t i = 0; i < config.MDmol.size(); ++i) {
        const RMDMol& row = config.MDmol[i];
        const long long n = RMDCellBuilderConfig::GetNmol(row);
        // Only rows inserted at random with a positive count go to Packmol.
        if (!row.bInsertRandom || n == 0) continue;
        TMainModel model;
        if (!LoadSpecies(row, config, displayed, model)) return {};
        if (model.GetAtomCount() == 0) {
            Error("ERROR: No atoms in " + row.Name);
            return {};
        }
        const std::string file = (folder / ("mol" + std::to_string(i + 1) + ".pdb")).string();
        if (!TPDB::SavePDB(file, model)) return {};
        // The PDB with positions has been saved by now. For water, the model without positions
        // supplies the atom list used for the assembled copies.
        if (row.Name == "WATER") model = TWaterModel::GetModelWaterNoPos(config.GetWaterModel());
        bCharged = bCharged || model.m_bHasChargeUser;
        // counts and species stay parallel: entry k of each describes the same row.
        counts.emplace_back(static_cast<int>(i + 1), n);
        species.push_back(std::move(model));
    }
    if (species.empty()) {
        Error("ERROR: No molecules to insert.");
        return {};
    }

    if (!WriteFileAtomically((folder / "packmol.inp").string(), PackmolInput(config, hasFixed, counts, box))) {
        Error("ERROR: Failed to create a script file.");
        return {};
    }
    // Packmol runs in the background of the script, so that it can be stopped
    // by its process id; the script leaves its exit status when it ends.
    const std::string script =
        TLinuxEnv::ShellQuote(TProgramPath::GetAbsolutePath(TProgramPath::GetPackmol())) +
        " < packmol.inp > packmol.log 2>&1 &\necho $! > packmol.pid\nwait $!\necho $? > packmol.done\n";
    if (!WriteFileAtomically((folder / "packmol.sh").string(), script)) {
        Error("ERROR: Failed to create a script file.");
        return {};
    }
    const fs::path output = folder / "output.pdb";
    // Old results are removed first, so neither the polling loop nor the output read can pick up
    // files from an earlier run.
    for (const char* old : {"output.pdb", "packmol.pid", "packmol.done", "packmol.log"}) fs::remove(folder / old, ec);
    TEnv::WritelnConsole("Running Packmol in " + folder.string() + " ...");
    if (!RunPackmolScript(folder, progress)) {
        Error("Packmol was stopped. The system has not been built.");
        return {};
    }

    // Expected atoms are the fixed atoms plus count times size for each species. E.g. 10 fixed
    // atoms and 100 three-atom waters give 310.
    long long expected = fixed.GetAtomCount();
    for (size_t k = 0; k < species.size(); ++k) expected += counts[k].second * species[k].GetAtomCount();
    std::vector<RVector3> packed;
    const std::string logName = folder.string() + "/packmol.log";
    if (!ReadPdbPositions(output.string(), packed)) {
        Error("ERROR: Failed to construct the system. See " + logName + " for more detail.");
        return {};
    }
    if (static_cast<long long>(packed.size()) != expected) {
        const EMsgResult answer = TMessage::Show(
            "WARNING: The number of inserted molecules did not reach to the number specified. See " + logName +
                " for more detail. Are you sure you want to interrupt the process?",
            EMsgType::Warning, EMsgButtons::YesNo, EMsgResult::Yes);
        // Any answer other than No abandons the build.
        if (answer != EMsgResult::No) return {};
    }

    // Assembly: the fixed part, then the copies of each species in row order.
    TMainModel system;
    // The fixed part comes first, matching the structure order of the Packmol input.
    system.AssignStruct(fixed, true);
    system.SetFilePath(displayed.GetFilePath());
    int resSeq = 0;
    // Copies are numbered after the highest fixed residue number, e.g. fixed residues up to 12
    // make the first copy 13.
    for (const RAtom& atom : fixed.m_Atoms) resSeq = std::max(resSeq, atom.m_residueSeq);
    for (size_t k = 0; k < species.size(); ++k) AppendCopies(system, species[k], counts[k].second, resSeq);
    if (static_cast<long long>(system.GetAtomCount()) != static_cast<long long>(packed.size())) {
        Error("ERROR: Numbers of atoms do not match (" + std::to_string(packed.size()) + "," +
              std::to_string(system.GetAtomCount()) + ")");
        return {};
    }
    // Fixed atoms keep the positions placed above. Each later atom takes the packed position with
    // the same index.
    for (int i = fixed.GetAtomCount(); i < system.GetAtomCount(); ++i) system.m_Atoms[i].SetPosition(packed[i]);
    // Inserted molecules are moved whole into the box itself (the same
    // periodic system, without shearing them when the box is triclinic).
    int first = fixed.GetAtomCount();
    for (size_t k = 0; k < species.size(); ++k) {
        const int n = species[k].GetAtomCount();
        for (long long copy = 0; copy < counts[k].second; ++copy, first += n) {
            RVector3 centre;
            for (int i = first; i < first + n; ++i) centre = centre + system.m_Atoms[i].GetPosition();
            // The shift comes from the copy's geometric centre, so all atoms of a molecule move by
            // one lattice vector and its bonds stay whole across the box face.
            const RVector3 shift = CellShift(centre * (1.0 / n), box);
            for (int i = first; i < first + n; ++i)
                system.m_Atoms[i].SetPosition(system.m_Atoms[i].GetPosition() + shift);
            // A one-atom copy of a listed ion has its residue and atom both renamed, e.g. Na
            // becomes NA.
            if (n == 1) {
                RAtom& ion = system.m_Atoms[first];
                const std::string name = IonName(ion.GetElement());
                if (!name.empty()) ion.m_residue = ion.m_name = name;
            }
        }
    }
    // Atoms without a residue name get UNK.
    for (RAtom& atom : system.m_Atoms)
        if (atom.m_residue.empty()) atom.m_residue = "UNK";
    if (!config.bInsertMol) system.m_Cell = box;
    else system.m_Cell = displayed.m_Cell;
    system.XYZToZMatrixAll(true);
    system.m_bHasChargeUser = bCharged;
    // Charges are kept only when some fixed or inserted species had user charges.
    if (!bCharged) system.ClearCharge();
    return system;
}
