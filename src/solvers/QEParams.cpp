/*
 * Holds the set-up of a pw.x or cp.x run in three parts: named items, per-species attributes, and
 * extra namelist and k-point lines. It turns this set-up into input text and back.
 * GetInputFileHeader writes the namelists from the items through kKeywords, leaving placeholders
 * such as %IBRAV%, %NAT% and %ZV_COORD% for what depends on the structure, and GetInputFileFooter
 * writes the K_POINTS card; GetKeyword joins the two. SetFromKeyword parses such text back into
 * items, attributes and extra lines. GetInputFilePW fills the placeholders from a model: species,
 * positions, cell, lattice detection and a k-point mesh built from a spacing.
 */
#include "solvers/QEParams.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"
#include "solvers/QEInput.h"
#include "solvers/QELattice.h"
#include "solvers/QEOutputFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>

namespace {

// How a value is written: Text in single quotes, Flag as .True. or .False., Number as stored.
enum class EKind { Text, Flag, Number };

// The pw.x keywords items stand for, by namelist, and how their values are written.
struct RQEKeyword {
    const char* item;
    const char* namelist;
    const char* keyword;
    EKind kind;
};
// The table is used in both directions: ByItem when writing and ByKeyword when reading. A keyword
// listed here is read back into its item, but it is only written where GetInputFileHeader calls
// put for it.
constexpr RQEKeyword kKeywords[] = {
    {"TASK", "control", "calculation", EKind::Text},
    {"VERBOSITY", "control", "verbosity", EKind::Text},
    {"PSEUDODIR", "control", "pseudo_dir", EKind::Text},
    {"MAXSECONDS", "control", "max_seconds", EKind::Number},
    {"THRESHOLDRELAXENERGY", "control", "etot_conv_thr", EKind::Number},
    {"THRESHOLDRELAXFORCE", "control", "forc_conv_thr", EKind::Number},
    {"NMDSTEP", "control", "nstep", EKind::Number},
    {"TPRNFOR", "control", "tprnfor", EKind::Flag},
    {"TSTRESS", "control", "tstress", EKind::Flag},
    {"TIMESTEP", "control", "dt", EKind::Number},
    {"TEFIELD", "control", "tefield", EKind::Flag},
    {"DIPFIELD", "control", "dipfield", EKind::Flag},
    {"NSPIN", "system", "nspin", EKind::Number},
    {"TOTMAG", "system", "tot_magnetization", EKind::Number},
    {"CUTOFFWAVEFUNC", "system", "ecutwfc", EKind::Number},
    {"CUTOFFCHARGEDENSITY", "system", "ecutrho", EKind::Number},
    {"NBANDS", "system", "nbnd", EKind::Number},
    {"OCCUPATIONS", "system", "occupations", EKind::Text},
    {"SMEARING", "system", "smearing", EKind::Text},
    {"DEGAUSS", "system", "degauss", EKind::Number},
    {"NR1B", "system", "nr1b", EKind::Number},
    {"NR2B", "system", "nr2b", EKind::Number},
    {"NR3B", "system", "nr3b", EKind::Number},
    {"NOSYM", "system", "nosym", EKind::Flag},
    {"NOINV", "system", "noinv", EKind::Flag},
    {"CHARGE", "system", "tot_charge", EKind::Number},
    {"VDWCORR", "system", "vdw_corr", EKind::Text},
    {"LSPINORB", "system", "lspinorb", EKind::Flag},
    {"NONCOLIN", "system", "noncolin", EKind::Flag},
    {"INPUTDFT", "system", "input_dft", EKind::Text},
    {"THRESHOLDSCFENERGY", "electrons", "conv_thr", EKind::Number},
    {"MIXINGBETA", "electrons", "mixing_beta", EKind::Number},
    {"MIXINGMODE", "electrons", "mixing_mode", EKind::Text},
    {"ELEMAXSTEP", "electrons", "electron_maxstep", EKind::Number},
    {"EMASS", "electrons", "emass", EKind::Number},
    {"EMASSCUTOFF", "electrons", "emass_cutoff", EKind::Number},
    {"ELEDYNAMICS", "electrons", "electron_dynamics", EKind::Text},
    {"INITIALELEVEL", "electrons", "electron_velocities", EKind::Text},
    {"ORTHO", "electrons", "orthogonalization", EKind::Text},
    {"DIAGONAL", "electrons", "diagonalization", EKind::Text},
    {"DIAGODAVIDNDIM", "electrons", "diago_david_ndim", EKind::Number},
    {"IONDYNAMICS", "ions", "ion_dynamics", EKind::Text},
    {"UPSCALE", "ions", "upscale", EKind::Number},
    {"INITIALIONVEL", "ions", "ion_velocities", EKind::Text},
    {"IONTEMPCONTROL", "ions", "ion_temperature", EKind::Text},
    {"IONTEMP", "ions", "tempw", EKind::Number},
    {"IONTEMPTOL", "ions", "tolp", EKind::Number},
    {"POTEXT", "ions", "pot_extrapolation", EKind::Text},
    {"WAVEEXT", "ions", "wfc_extrapolation", EKind::Text},
    {"PRESSCONVTHR", "cell", "press_conv_thr", EKind::Number},
    {"VARIABLECELL", "cell", "cell_dofree", EKind::Text},
    {"CELLDYNAMICS", "cell", "cell_dynamics", EKind::Text},
    {"PRESSURE", "cell", "press", EKind::Number},
    {"CELLFACTOR", "cell", "cell_factor", EKind::Number},
};
// Items switched on by the presence of their keyword.
const std::map<std::string, std::string> kSwitches{
    {"MAXSECONDS", "USEMAXSECONDS"}, {"NBANDS", "NBNDMODE"}, {"INPUTDFT", "USEINPUTDFT"}, {"CELLFACTOR", "USECELLFACTOR"}};
// Written by the writer itself, never kept as extra lines.
const std::set<std::string> kGenerated{"prefix", "outdir", "restart_mode", "wf_collect", "ibrav", "nat", "ntyp",
                                       "celldm(1)", "celldm(2)", "celldm(3)", "celldm(4)", "celldm(5)", "celldm(6)",
                                       "a", "b", "c", "cosab", "cosac", "cosbc"};

// The first four choices build an automatic mesh from KSPACE. "slab" sets the mesh to 1 along the
// vacuum axis, and "[shift]" sets all three shift flags. The remaining choices are pw.x K_POINTS
// options, written with the lines of slKpoints. The first entry is the default.
const std::vector<std::string> kKtypes{"automatic(by Spacing)",        "automatic(by Spacing,slab)",
                                       "automatic(by Spacing)[shift]", "automatic(by Spacing,slab)[shift]",
                                       "automatic",                    "gamma",
                                       "tpiba",                        "crystal",
                                       "tpiba_b",                      "crystal_b"};

// Calculations of cp.x; every other one is pw.x's.
const std::set<std::string> kCPTasks{"cp", "vc-cp", "cp-wf", "vc-cp-wf"};
// The ionic dynamics cp.x knows.
const std::set<std::string> kCPIonDynamics{"none", "sd", "cg", "damp", "verlet"};

// Dictionary keys under which SaveChild stores species attributes, extra namelist lines and
// explicit k-point lines, and under which LoadSLChild reads them back.
const char* kSpecies = "SPECIES";
const char* kOther = "OTHER";
const char* kKpointsDict = "KPOINTS";

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Column to which keywords are padded in each namelist, so the '=' signs line up.
int Width(const std::string& namelist) { return namelist == "electrons" ? 20 : namelist == "ions" ? 18 : 14; }

// Pads the keyword to the namelist's width, always keeping at least one blank. In &system,
// "ecutwfc" (7 characters) gets 7 blanks, while "tot_magnetization" (17 characters) is padded to
// 18.
std::string Entry(const std::string& namelist, const std::string& keyword, const std::string& value)
{
    std::string key = keyword;
    key.resize(std::max<size_t>(key.size() + 1, static_cast<size_t>(Width(namelist))), ' ');
    return "  " + key + "= " + value + ",";
}

std::string Quoted(const std::string& v) { return "'" + v + "'"; }

std::string Flag(bool b) { return b ? ".True." : ".False."; }

// put uses the result without a null check, so every item passed to put must be listed in
// kKeywords.
const RQEKeyword* ByItem(std::string_view item)
{
    for (const RQEKeyword& k : kKeywords)
        if (item == k.item) return &k;
    return nullptr;
}

const RQEKeyword* ByKeyword(const std::string& namelist, const std::string& keyword)
{
    for (const RQEKeyword& k : kKeywords)
        if (namelist == k.namelist && keyword == k.keyword) return &k;
    return nullptr;
}

// The keyword of a namelist line ("ecutwfc" of "  ecutwfc = 30,"), lower case.
std::string KeywordOf(const std::string& line)
{
    // Lines without '=' (namelist headers, "/", placeholders) give an empty keyword, which never
    // matches.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return {};
    return Lower(std::string(TrimBlanks(std::string_view(line).substr(0, eq))));
}

// Extra lines of a namelist: one with a generated keyword replaces it, the rest go before "/".
void MergeExtra(std::vector<std::string>& lines, const std::vector<std::string>& extra)
{
    for (const std::string& raw : extra) {
        std::string line(TrimBlanks(raw));
        if (line.empty()) continue;
        if (line.back() != ',') line += ",";
        line = "  " + line;
        const std::string key = KeywordOf(line);
        const auto same = std::find_if(lines.begin() + 1, lines.end(),
                                       [&](const std::string& l) { return !key.empty() && KeywordOf(l) == key; });
        if (same != lines.end()) *same = line;
        else lines.push_back(line);
    }
}

double Length(const RVector3& v) { return std::sqrt(v * v); }

// The axis whose widest empty stretch of the cell (angstrom) is the largest.
int VacuumAxis(const TMainModel& model)
{
    int best = 2;
    double widest = -1;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<double> f;
        for (int i = 0; i < model.GetAtomCount(); ++i) {
            const RVector3 frac = model.m_Cell.GetFractionalCoordinate(model.m_Atoms[i].GetPosition());
            const double v = axis == 0 ? frac.x : axis == 1 ? frac.y : frac.z;
            f.push_back(v - std::floor(v));
        }
        std::sort(f.begin(), f.end());
        double gap = f.empty() ? 1.0 : f.front() + 1.0 - f.back();
        for (size_t i = 1; i < f.size(); ++i) gap = std::max(gap, f[i] - f[i - 1]);
        const double width = gap * Length(model.m_Cell.m_vector[static_cast<size_t>(axis)]);
        if (width > widest) {
            widest = width;
            best = axis;
        }
    }
    return best;
}

std::string MeshText(const std::array<int, 3>& n, bool shift)
{
    const char* s = shift ? "1" : "0";
    return std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]) + " " + s + " " + s + " " + s;
}

// Counts are round(2π / (edge length · spacing)), with the length in angstrom and the spacing in
// 1/angstrom, clamped to 1..1000. For example, a 5 Å edge with spacing 0.3 gives 2π/1.5 ≈ 4.19,
// which rounds to 4. A zero-length edge gives 1, and a spacing that is not positive gives nothing.
std::optional<std::array<int, 3>> Mesh(const TMainModel& model, double spacing)
{
    if (!(spacing > 0)) return std::nullopt;
    std::array<int, 3> n{};
    for (size_t k = 0; k < 3; ++k) {
        const double len = Length(model.m_Cell.m_vector[k]);
        const double points = len > 0 ? std::round(2 * std::numbers::pi / (len * spacing)) : 1;
        n[k] = static_cast<int>(std::clamp(points, 1.0, 1000.0));
    }
    return n;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Format(const char* format, double x, double y, double z)
{
    // snprintf cuts the text at the buffer's size and always terminates it.
    char buf[128];
    std::snprintf(buf, sizeof buf, format, x, y, z);
    return buf;
}

} // namespace

// The order of Add defines the items and their defaults. The rest of the file refers to items in
// capitals, for example "TASK" for "Task".
TQEParams::TQEParams()
{
    SetSolver(ERemoteSolver::SOLVER_QE);
    SetFileTag("qeset");
    Add("Task", "scf", {"scf", "relax", "vc-relax", "md", "vc-md", "bands", "nscf", "cp", "vc-cp", "cp-wf", "vc-cp-wf"},
        "Kind of calculation; cp, vc-cp, cp-wf and vc-cp-wf are Car-Parrinello runs of cp.x");
    Add("Verbosity", "low", {"low", "high"});
    Add("PseudoDir", "/usr/share/espresso/pseudo", {}, "Folder of the pseudopotential files", 0);
    Add("UseMaxSeconds", false);
    Add("MaxSeconds", "86000");
    Add("ThresholdRelaxEnergy", "1.0d-4", {}, "Energy threshold of ionic steps [Ry]");
    Add("ThresholdRelaxForce", "1.0d-3", {}, "Force threshold of ionic steps [Ry/bohr]");
    Add("NMDStep", "50", {}, "Number of ionic steps");
    Add("Tprnfor", false);
    Add("Tstress", false);
    Add("TimeStep", "20", {}, "MD time step [Rydberg atomic units]");
    Add("TEFIELD", false);
    Add("DIPFIELD", false);
    Add("DetectIbrav", true, "Describe the cell by a Bravais lattice (ibrav) when it is one");
    Add("Nspin", "1", {"1", "2"});
    Add("TotMag", "", {}, "Total magnetization (empty: starting magnetization per species)");
    Add("CutoffWaveFunc", "30", {}, "Cut-off of the wave functions [Ry]");
    Add("CutoffChargeDensity", "120", {}, "Cut-off of the charge density [Ry]");
    Add("NbndMode", "Default", {"Default", "Set"});
    Add("Nbands", "");
    Add("Occupations", "", {"", "fixed", "smearing", "tetrahedra"});
    Add("Smearing", "gaussian", {"gaussian", "m-p", "m-v", "f-d"});
    Add("Degauss", "0.02", {}, "Smearing width [Ry]");
    Add("Nr1b", "0", {}, "Box grid along a for ultrasoft pseudopotentials (cp.x; 0 without them)");
    Add("Nr2b", "0", {}, "Box grid along b for ultrasoft pseudopotentials (cp.x; 0 without them)");
    Add("Nr3b", "0", {}, "Box grid along c for ultrasoft pseudopotentials (cp.x; 0 without them)");
    Add("NoSym", false);
    Add("NoInv", false);
    Add("Charge", "0");
    Add("VdwCorr", "None", {"None", "grimme-d2", "grimme-d3", "ts", "xdm"});
    Add("LSpinOrb", false);
    Add("NonColin", false);
    Add("UseInputDFT", false);
    Add("InputDFT", "PBE");
    Add("ThresholdSCFEnergy", "1.0d-6", {}, "SCF convergence threshold [Ry]");
    Add("MixingBeta", "0.7");
    Add("MixingMode", "plain", {"plain", "TF", "local-TF"});
    Add("EleMaxStep", "100");
    Add("Emass", "400.0", {}, "Fictitious electron mass [atomic units] (cp.x)");
    Add("EmassCutoff", "2.5", {}, "Cut-off of the Fourier acceleration [Ry] (cp.x)");
    Add("EleDynamics", "damp", {"none", "sd", "damp", "verlet", "cg"}, "Electron dynamics (cp.x)");
    Add("InitialEleVel", "default", {"default", "zero", "change_step"}, "Initial electron velocities (cp.x)");
    Add("Ortho", "ortho", {"ortho", "Gram-Schmidt"}, "Orthonormalisation of the wave functions (cp.x)");
    Add("Diagonal", "david", {"david", "cg", "ppcg", "paro"});
    Add("DiagoDavidNdim", "");
    Add("IonDynamics", "bfgs", {"bfgs", "damp", "verlet", "langevin", "sd", "cg", "none"});
    Add("Upscale", "100");
    Add("InitialIonVel", "default", {"default", "random"});
    Add("IonTempControl", "not_controlled", {"not_controlled", "rescaling", "berendsen", "andersen", "initial"});
    Add("IonTemp", "300");
    Add("IonTempTol", "100");
    Add("PotExt", "atomic", {"none", "atomic", "first_order", "second_order"});
    Add("WaveExt", "none", {"none", "first_order", "second_order"});
    Add("PressConvThr", "0.5");
    Add("VariableCell", "all", {"all", "ibrav", "x", "y", "z", "xy", "xz", "yz", "xyz", "2Dxy", "2Dshape"});
    Add("CellDynamics", "bfgs", {"none", "bfgs", "damp-pr", "damp-w", "sd"});
    Add("Pressure", "0");
    Add("UseCellFactor", false);
    Add("CellFactor", "2.0");
    Add("AtomPosUnit", "angstrom", {"angstrom", "bohr", "crystal"});
    Add("Ktype", kKtypes.front(), kKtypes);
    Add("Kspace", "0.3", {}, "k-point spacing [1/angstrom]");
    Add("TypeOutDir", "Create", {"Create", "Select...", "Reuse"});
}

// Delegating to the default constructor creates the full item list before AssignChild copies the
// values into it.
TQEParams::TQEParams(const TQEParams& other) : TQEParams() { AssignChild(other); }

// The base Assign copies the items. Species attributes, post-processing sets, extra lines and
// k-point lines are copied only when the source is also a TQEParams.
void TQEParams::AssignChild(const TParamCommon& other)
{
    Assign(other);
    if (const auto* qe = dynamic_cast<const TQEParams*>(&other)) {
        m_attrs = qe->m_attrs;
        m_posts = qe->m_posts;
        slOther = qe->slOther;
        slKpoints = qe->slKpoints;
    }
}

// Attributes are compared in order, so the same species listed in another order do not match. The
// post-processing sets are not compared.
bool TQEParams::MatchChild(const TParamCommon& other) const
{
    const auto* qe = dynamic_cast<const TQEParams*>(&other);
    if (!qe || !Match(other)) return false;
    auto same = [](const TQEAttr& a, const TQEAttr& b) { return a.label == b.label && a.values == b.values; };
    return std::equal(m_attrs.begin(), m_attrs.end(), qe->m_attrs.begin(), qe->m_attrs.end(), same) &&
           slOther == qe->slOther && slKpoints == qe->slKpoints;
}

// Species, extra lines and the explicit k-points go into the dictionary.
bool TQEParams::SaveChild(const std::string& fileName) const
{
    TParamDict dict = Dict();
    std::string species, other, kpoints;
    for (const TQEAttr& a : m_attrs) {
        species += a.label;
        for (const auto& [k, v] : a.values) species += " " + k + "=" + v;
        species += "\n";
    }
    for (const auto& [group, lines] : slOther)
        for (const std::string& l : lines) other += group + " " + l + "\n";
    for (const std::string& l : slKpoints) kpoints += l + "\n";
    dict[kSpecies] = species;
    dict[kOther] = other;
    dict[kKpointsDict] = kpoints;
    return Save(fileName, &dict);
}

bool TQEParams::LoadChild(const std::string& fileName)
{
    // The base Load fills the items and the dictionary, and the empty list passed next makes
    // LoadSLChild only decode the dictionary.
    if (!Load(fileName)) return false;
    LoadSLChild({}, false);
    return true;
}

void TQEParams::LoadSLChild(const std::vector<std::string>& lines, bool ask)
{
    if (!lines.empty()) LoadSL(lines, ask);
    // Treats \r and \n alike and drops empty lines, so files with either line ending read the
    // same.
    auto split = [](const std::string& text) {
        std::vector<std::string> out;
        std::string line;
        for (const char c : text) {
            if (c == '\n' || c == '\r') {
                if (!line.empty()) out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) out.push_back(line);
        return out;
    };
    // Each dictionary entry that is present replaces its data entirely; an absent entry leaves the
    // current data as it is. Tokens without '=' are ignored.
    if (const auto s = Dict().find(kSpecies); s != Dict().end()) {
        m_attrs.clear();
        for (const std::string& line : split(s->second)) {
            const std::vector<std::string_view> t = SplitTokens(line);
            if (t.empty()) continue;
            TQEAttr attr;
            attr.label = std::string(t[0]);
            for (size_t i = 1; i < t.size(); ++i) {
                const size_t eq = t[i].find('=');
                if (eq != std::string_view::npos)
                    attr.values[std::string(t[i].substr(0, eq))] = std::string(t[i].substr(eq + 1));
            }
            m_attrs.push_back(attr);
        }
    }
    if (const auto o = Dict().find(kOther); o != Dict().end()) {
        slOther.clear();
        for (const std::string& line : split(o->second)) {
            // The text before the first blank is the namelist name, as SaveChild wrote it.
            const size_t blank = line.find(' ');
            if (blank != std::string::npos) slOther[line.substr(0, blank)].push_back(line.substr(blank + 1));
        }
    }
    if (const auto k = Dict().find(kKpointsDict); k != Dict().end()) slKpoints = split(k->second);
}

const TQEAttr* TQEParams::Attr(const std::string& label) const
{
    for (const TQEAttr& a : m_attrs)
        if (a.label == label) return &a;
    return nullptr;
}

// Adds an empty attribute set for an unknown label. The returned reference lives only until the
// next call that adds an entry, because push_back may move the vector's storage.
TQEAttr& TQEParams::AttrFor(const std::string& label)
{
    for (TQEAttr& a : m_attrs)
        if (a.label == label) return a;
    m_attrs.push_back({label, {}});
    return m_attrs.back();
}

const char* TQEParams::GetModuleQE() const { return IsForCP() ? "cp.x" : "pw.x"; }
bool TQEParams::IsForCP() const { return kCPTasks.count(GetValStr("TASK")) > 0; }

// Every Car-Parrinello run moves its ions in time.
bool TQEParams::IsForMD() const
{
    const std::string task = GetValStr("TASK");
    return task == "md" || task == "vc-md" || IsForCP();
}
bool TQEParams::IsForRelaxation() const
{
    const std::string task = GetValStr("TASK");
    return task == "relax" || task == "vc-relax";
}
bool TQEParams::IsForIonDynamics() const { return IsForMD() || IsForRelaxation(); }
bool TQEParams::IsForCellDynamics() const
{
    const std::string task = GetValStr("TASK");
    return task == "vc-relax" || task == "vc-md" || task == "vc-cp" || task == "vc-cp-wf";
}
bool TQEParams::IsForSpinPolarized() const { return GetValStr("NSPIN") == "2"; }
// A value of only blanks counts as empty, so starting magnetizations per species are used instead.
bool TQEParams::IsUsingTotMag() const { return IsForSpinPolarized() && !TrimBlanks(GetValStr("TOTMAG")).empty(); }
bool TQEParams::IsForLDAPlusU() const
{
    return std::any_of(m_attrs.begin(), m_attrs.end(), [](const TQEAttr& a) {
        // A HubbardU that is missing or not a number counts as zero.
        return ParseDouble(a.Get("HubbardU")).value_or(0) != 0;
    });
}
bool TQEParams::DoSmearing() const { return GetValStr("OCCUPATIONS") == "smearing"; }
bool TQEParams::IsGamma() const { return GetValStr("KTYPE") == "gamma"; }

// Mode 0 is the main run. Mode k in 1..m_posts.size() selects post-processing set k−1: its
// calculation is 'bands' or 'nscf', restart_mode is 'restart', and occupations, nosym and noinv
// come from the set when it gives them. Any other mode acts as 0.
std::vector<std::string> TQEParams::GetInputFileHeader(int mode) const
{
    const TQEPostParams* post =
        mode > 0 && mode <= static_cast<int>(m_posts.size()) ? &m_posts[static_cast<size_t>(mode - 1)] : nullptr;
    auto put = [&](std::vector<std::string>& lines, const char* item) {
        const RQEKeyword* k = ByItem(item);
        const std::string value = GetValStr(item);
        const std::string text = k->kind == EKind::Flag ? Flag(GetValBool(item))
                                 : k->kind == EKind::Text ? Quoted(value)
                                                          : value;
        lines.push_back(Entry(k->namelist, k->keyword, text));
    };
    std::vector<std::string> all;
    // Merges the namelist's extra lines, closes it with "/", and appends it to the result. This
    // gives the order control, system, electrons, then ions and cell when present.
    auto close = [&](std::vector<std::string>& lines, const std::string& name) {
        if (const auto extra = slOther.find(name); extra != slOther.end()) MergeExtra(lines, extra->second);
        lines.emplace_back("/");
        all.insert(all.end(), lines.begin(), lines.end());
    };

    std::vector<std::string> control{"&control"};
    control.push_back(Entry("control", "prefix", "'zv'"));
    // %WORKDIR% and %RESTARTMODE% are replaced in GetInputFilePW; the latter becomes from_scratch
    // for a new output folder and restart otherwise.
    control.push_back(Entry("control", "outdir", "'%WORKDIR%'"));
    if (!GetValStr("PSEUDODIR").empty()) put(control, "PSEUDODIR");
    put(control, "VERBOSITY");
    control.push_back(Entry("control", "calculation", post ? Quoted(post->kind == "bands" ? "bands" : "nscf")
                                                             : Quoted(GetValStr("TASK"))));
    control.push_back(Entry("control", "restart_mode", post ? "'restart'" : "'%RESTARTMODE%'"));
    if (GetValBool("USEMAXSECONDS")) put(control, "MAXSECONDS");
    if (IsForIonDynamics()) {
        put(control, "THRESHOLDRELAXENERGY");
        put(control, "THRESHOLDRELAXFORCE");
        put(control, "NMDSTEP");
    }
    if (GetValBool("TPRNFOR")) put(control, "TPRNFOR");
    if (GetValBool("TSTRESS")) put(control, "TSTRESS");
    if (IsForMD()) put(control, "TIMESTEP");
    if (GetValBool("TEFIELD")) put(control, "TEFIELD");
    if (GetValBool("DIPFIELD")) put(control, "DIPFIELD");
    close(control, "control");

    std::vector<std::string> system{"&system"};
    // With detection off, or for any MD run, ibrav 0 is written literally. GetInputFilePW then
    // reads 0 back from the text and writes a CELL_PARAMETERS card instead of celldm.
    if (!GetValBool("DETECTIBRAV") || IsForMD()) {
        system.push_back(Entry("system", "ibrav", "0"));
    } else {
        system.push_back(Entry("system", "ibrav", "%IBRAV%"));
        system.emplace_back("  %CELLDM%");
    }
    system.push_back(Entry("system", "nat", "%NAT%"));
    put(system, "NSPIN");
    if (IsForSpinPolarized()) {
        if (IsUsingTotMag()) put(system, "TOTMAG");
        else system.emplace_back("  %STARTING_MAGNETIZATION%,");
    }
    if (IsForLDAPlusU()) {
        system.push_back(Entry("system", "lda_plus_u", ".True."));
        system.emplace_back("  %HUBBARD_U%,");
    }
    system.push_back(Entry("system", "ntyp", "%NTYP%"));
    put(system, "CUTOFFWAVEFUNC");
    put(system, "CUTOFFCHARGEDENSITY");
    // Index 0 of NbndMode is "Default", so nbnd is written only for "Set".
    if (GetValIndex("NBNDMODE") > 0) put(system, "NBANDS");
    const std::string occupations = post && !post->occupations.empty() ? post->occupations : GetValStr("OCCUPATIONS");
    if (!occupations.empty()) system.push_back(Entry("system", "occupations", Quoted(occupations)));
    if (occupations == "smearing") {
        put(system, "SMEARING");
        put(system, "DEGAUSS");
    }
    if (IsForCP()) {
        put(system, "NR1B");
        put(system, "NR2B");
        put(system, "NR3B");
    }
    if (post) {
        if (!post->nosym.empty()) system.push_back(Entry("system", "nosym", post->nosym));
        if (!post->noinv.empty()) system.push_back(Entry("system", "noinv", post->noinv));
    } else {
        put(system, "NOSYM");
        put(system, "NOINV");
    }
    put(system, "CHARGE");
    if (GetValStr("VDWCORR") != "None") put(system, "VDWCORR");
    if (GetValBool("LSPINORB")) put(system, "LSPINORB");
    if (GetValBool("NONCOLIN")) put(system, "NONCOLIN");
    if (GetValBool("USEINPUTDFT")) put(system, "INPUTDFT");
    close(system, "system");

    std::vector<std::string> electrons{"&electrons"};
    put(electrons, "THRESHOLDSCFENERGY");
    put(electrons, "MIXINGBETA");
    put(electrons, "MIXINGMODE");
    put(electrons, "ELEMAXSTEP");
    if (IsForCP()) {
        for (const char* item : {"EMASS", "EMASSCUTOFF", "ELEDYNAMICS", "INITIALELEVEL", "ORTHO"}) put(electrons, item);
    } else {
        put(electrons, "DIAGONAL");
        if (!GetValStr("DIAGODAVIDNDIM").empty()) put(electrons, "DIAGODAVIDNDIM");
    }
    close(electrons, "electrons");

    // The ions namelist is also written for non-dynamic runs when extra ions lines exist, so those
    // lines are not lost.
    if (IsForIonDynamics() || slOther.count("ions")) {
        std::vector<std::string> ions{"&ions"};
        // pw.x takes "none" as no ionic namelist entry; cp.x needs it said.
        if (IsForCP() || GetValStr("IONDYNAMICS") != "none") put(ions, "IONDYNAMICS");
        if (IsForRelaxation()) put(ions, "UPSCALE");
        if (IsForMD()) {
            put(ions, "INITIALIONVEL");
            if (GetValStr("IONDYNAMICS") == "verlet") {
                put(ions, "IONTEMPCONTROL");
                // Target temperature and tolerance are written only when some control is chosen.
                if (GetValStr("IONTEMPCONTROL") != "not_controlled") {
                    put(ions, "IONTEMP");
                    put(ions, "IONTEMPTOL");
                }
            }
            if (!IsForCP()) {
                put(ions, "POTEXT");
                put(ions, "WAVEEXT");
            }
        }
        close(ions, "ions");
    }
    if (IsForCellDynamics()) {
        std::vector<std::string> cell{"&cell"};
        put(cell, "PRESSCONVTHR");
        put(cell, "VARIABLECELL");
        put(cell, "CELLDYNAMICS");
        put(cell, "PRESSURE");
        if (GetValBool("USECELLFACTOR")) put(cell, "CELLFACTOR");
        close(cell, "cell");
    }
    return all;
}

std::vector<std::string> TQEParams::GetInputFileFooter(int mode) const
{
    // The post set's k-point text is split at newlines with \r dropped. The appended "\n" flushes
    // the last line, and trailing empty lines are removed.
    if (mode > 0 && mode <= static_cast<int>(m_posts.size())) {
        std::vector<std::string> lines;
        std::string line;
        for (const char c : m_posts[static_cast<size_t>(mode - 1)].kPoints + "\n") {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    const std::string ktype = GetValStr("KTYPE");
    // Spacing-based types leave a placeholder, which GetInputFilePW replaces with the mesh line.
    if (ktype.starts_with("automatic(by Spacing")) return {"K_POINTS automatic", "%KPOINTS_DENSITY%"};
    if (ktype == "gamma") return {"K_POINTS gamma"};
    // For example, "crystal" gives "K_POINTS crystal" followed by the lines of slKpoints.
    std::vector<std::string> lines{"K_POINTS " + ktype};
    lines.insert(lines.end(), slKpoints.begin(), slKpoints.end());
    return lines;
}

std::vector<std::string> TQEParams::GetKeyword() const
{
    std::vector<std::string> lines = GetInputFileHeader(0);
    lines.emplace_back("%ZV_COORD%");
    const std::vector<std::string> footer = GetInputFileFooter(0);
    lines.insert(lines.end(), footer.begin(), footer.end());
    return lines;
}

void TQEParams::SetFromKeyword(const std::vector<std::string>& lines)
{
    // Placeholder lines are no namelist entries.
    std::vector<std::string> plain;
    // Records whether the mesh came from a spacing, so that reading does not turn a spacing type
    // into a plain "automatic".
    bool densityMesh = false;
    for (const std::string& line : lines) {
        if (line.find("%KPOINTS_DENSITY%") != std::string::npos) densityMesh = true;
        // Placeholder lines are no valid pw.x input, so they are dropped before parsing.
        if (line.find("%CELLDM%") != std::string::npos || line.find("%STARTING_MAGNETIZATION%") != std::string::npos ||
            line.find("%HUBBARD_U%") != std::string::npos || line.find("%ZV_COORD%") != std::string::npos ||
            line.find("%KPOINTS_DENSITY%") != std::string::npos)
            continue;
        plain.push_back(line);
    }
    RQEInput input;
    std::string error;
    // On a parse error the message is shown and every value stays as it was.
    if (!ParseQEInput(plain, input, error)) {
        ShowMessage(error, EMsgType::Error);
        return;
    }
    // Items are reset to their defaults and extra lines cleared. Species attributes are not
    // cleared: AttrFor updates the species listed in the text and keeps the others.
    SetDefaultAll();
    slOther.clear();
    std::vector<std::string> labels;
    if (const RQECard* species = input.Card("ATOMIC_SPECIES")) {
        for (const std::string& line : species->lines) {
            const std::vector<std::string_view> t = SplitTokens(line);
            if (t.size() < 3) continue;
            TQEAttr& attr = AttrFor(std::string(t[0]));
            attr.values["Mass"] = std::string(t[1]);
            attr.values["Pseudo"] = std::string(t[2]);
            // labels keeps the card's order, which the indices of starting_magnetization(i) and
            // hubbard_u(i) refer to.
            labels.emplace_back(t[0]);
        }
    }
    for (const std::string& name : input.namelistOrder) {
        for (const auto& [keyword, value] : input.namelists.at(name)) {
            if (kGenerated.count(keyword)) {
                // Detection is switched on by the placeholder or by any ibrav other than "0".
                if (keyword == "ibrav") SetVal("DETECTIBRAV", value == "%IBRAV%" || value != "0");
                continue;
            }
            if (keyword.starts_with("starting_magnetization(")) {
                // "starting_magnetization(" has 23 characters, so "starting_magnetization(2)"
                // yields "2", meaning the second species of the card. An index that cannot be
                // parsed or is out of range is dropped.
                const size_t i = static_cast<size_t>(ParseInt(keyword.substr(23, keyword.size() - 24)).value_or(0));
                if (i >= 1 && i <= labels.size()) AttrFor(labels[i - 1]).values["StartMag"] = value;
                continue;
            }
            // lda_plus_u is written again from the species' HubbardU values, so it is not stored.
            if (keyword == "lda_plus_u") continue;
            if (keyword.starts_with("hubbard_u(")) {
                const size_t i = static_cast<size_t>(ParseInt(keyword.substr(10, keyword.size() - 11)).value_or(0));
                if (i >= 1 && i <= labels.size()) AttrFor(labels[i - 1]).values["HubbardU"] = value;
                continue;
            }
            const RQEKeyword* k = ByKeyword(name, keyword);
            if (!k) {
                // Unknown keywords are kept as extra lines of their namelist. A value that is not
                // a number and does not start with '.' (as the logicals do) is quoted, so "mt" is
                // written as 'mt'.
                const bool text = !value.empty() && !ParseDouble(value) && value.front() != '.';
                slOther[name].push_back(keyword + " = " + (text ? Quoted(value) : value));
                continue;
            }
            std::string stored = value;
            // Any 't' after lowercasing means true, so ".true.", ".TRUE." and "T" count as true,
            // while ".false." counts as false.
            if (k->kind == EKind::Flag) stored = Lower(value).find('t') != std::string::npos ? TrueText() : FalseText();
            SetVal(k->item, stored);
            // Reading such a keyword also switches on its item, for example "USEMAXSECONDS" for
            // max_seconds, or sets NbndMode to "Set" for nbnd.
            if (const auto sw = kSwitches.find(k->item); sw != kSwitches.end())
                SetVal(sw->second, sw->second == "NBNDMODE" ? std::string("Set") : TrueText());
        }
    }
    if (const RQECard* k = input.Card("K_POINTS")) {
        slKpoints = k->lines;
        // A K_POINTS card without an option is taken as tpiba.
        const std::string option = k->option.empty() ? "tpiba" : k->option;
        if (option == "automatic" && densityMesh) {
            // An automatic mesh written from a spacing keeps a spacing type that is already set,
            // including its slab and shift choices; otherwise the first type is used.
            if (!GetValStr("KTYPE").starts_with("automatic(by Spacing")) SetVal("KTYPE", kKtypes.front());
        } else {
            SetVal("KTYPE", option);
        }
    }
}

std::vector<std::string> TQEParams::FindParamDiffUsingPwin(const std::vector<std::string>& pwin) const
{
    // The input is parsed into a fresh set, so the keys that differ from this one are returned
    // without changing it.
    TQEParams other;
    other.SetFromKeyword(pwin);
    std::vector<std::string> keys;
    FindParamDiff(other, keys);
    return keys;
}

bool TQEParams::IsValid()
{
    // The set-up dialog binds no controls, so the values are checked here.
    Initialize_IsValid();
    std::vector<const char*> positive{"CUTOFFWAVEFUNC", "CUTOFFCHARGEDENSITY", "DEGAUSS", "THRESHOLDSCFENERGY",
                                      "MIXINGBETA"};
    if (IsForCP()) positive.insert(positive.end(), {"EMASS", "EMASSCUTOFF"});
    // A value that is not a number counts as zero and is reported.
    for (const char* key : positive)
        if (ParseDouble(GetValStr(key)).value_or(0) <= 0) AddMsg_IsValid(GetRealKey(key) + " must be greater than zero.");
    if (!ParseDouble(GetValStr("KSPACE"))) AddMsg_IsValid("KSPACE must be a number.");
    if (ParseInt(GetValStr("NMDSTEP")).value_or(0) <= 0) AddMsg_IsValid("NMDSTEP must be greater than zero.");
    if (IsForCP()) {
        if (!kCPIonDynamics.count(GetValStr("IONDYNAMICS")))
            AddMsg_IsValid("IONDYNAMICS must be none, sd, cg, damp or verlet for cp.x.");
        for (const char* key : {"NR1B", "NR2B", "NR3B"})
            if (ParseInt(GetValStr(key)).value_or(-1) < 0) AddMsg_IsValid(GetRealKey(key) + " must be zero or more.");
    }
    return Finalize_IsValid();
}

std::string GetKPByKspaceBulk(const TMainModel& model, double spacing, bool shift)
{
    const auto n = Mesh(model, spacing);
    // When the spacing is not positive, a single unshifted Γ-centred point is used.
    return n ? MeshText(*n, shift) : "1 1 1 0 0 0";
}

std::string GetKPByKspaceSlab(const TMainModel& model, double spacing, bool shift)
{
    auto n = Mesh(model, spacing);
    if (!n) return "1 1 1 0 0 0";
    (*n)[static_cast<size_t>(VacuumAxis(model))] = 1;
    return MeshText(*n, shift);
}

// Atom names are site labels in most files ("Si1", "O2"), so they make no species.
std::string QESpeciesLabel(const TMainModel& model, int atom) { return model.m_Atoms[atom].GetElement(); }

// Labels are listed in the order each first appears. This order fixes the species indices of
// starting_magnetization, Hubbard_U and ntyp.
std::vector<std::string> QESpeciesLabels(const TMainModel& model)
{
    std::vector<std::string> labels;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const std::string label = QESpeciesLabel(model, i);
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
    }
    return labels;
}

bool IsQEKeyword(const std::vector<std::string>& lines)
{
    // A &control or &system line (case ignored, blanks trimmed) must come before the %ZV_COORD%
    // line for the text to count as a template.
    bool control = false;
    for (const std::string& line : lines) {
        const std::string lower = Lower(std::string(TrimBlanks(line)));
        if (lower.starts_with("&control") || lower.starts_with("&system")) control = true;
        if (control && line.find("%ZV_COORD%") != std::string::npos) return true;
    }
    return false;
}

bool IsQEWorkPathUsable(const TQEParams& param, const std::string& folder)
{
    // Blanks in cp.x's paths are refused: not every build of cp.x copes with them.
    if (!param.IsForCP() || folder.find_first_of(" \t") == std::string::npos) return true;
    ShowMessage("Do not include spaces in the file path when cp.x is used.", EMsgType::Error);
    return false;
}

// Each check that fails shows its message and returns nothing. Every species must have a Pseudo
// attribute before any text is built.
std::optional<std::string> GetInputFilePW(const TMainModel& model, const std::vector<std::string>& keyword,
                                          const TQEParams& param, const std::string& workDir, bool newOutDir)
{
    auto fail = [](const std::string& text) -> std::optional<std::string> {
        ShowMessage(text, EMsgType::Error);
        return std::nullopt;
    };
    if (!model.m_Cell.m_bExist) return fail("Create simulation cell before saving input file for QE");
    const std::vector<std::string> labels = QESpeciesLabels(model);
    for (const std::string& label : labels) {
        const TQEAttr* attr = param.Attr(label);
        if (!attr || attr->Get("Pseudo").empty())
            return fail("Some elements have not been configured. Open [Solid]-[Quantum ESPRESSO]-[Configure]. "
                        "(GetInputFilePW)");
    }
    if (workDir.empty()) return fail("ERROR: invalid strWORKDIR (GetInputFilePW)");
    if (!IsQEWorkPathUsable(param, workDir)) return std::nullopt;

    std::string joined;
    for (const std::string& line : keyword) joined += line + "\n";
    // With the %IBRAV% placeholder the lattice is detected. Otherwise the number after the first
    // "ibrav", up to a comma or line end, is used; for example, "  ibrav = 0," gives 0.
    // Lowercasing keeps the length, so the position found also holds in the original text.
    const bool detect = joined.find("%IBRAV%") != std::string::npos;
    std::optional<RQELattice> lattice;
    int ibrav = 0;
    if (detect) {
        lattice = DetectQELattice(model.m_Cell.m_vector);
        if (lattice) ibrav = lattice->ibrav;
        else
            ShowMessage("WARNING: A shape for the given structure will be described with a free form using ibrav=0, "
                        "not one of Bravais lattices.",
                        EMsgType::Warning);
    } else {
        const size_t at = Lower(joined).find("ibrav");
        const size_t eq = at == std::string::npos ? at : joined.find('=', at);
        const std::optional<long long> n =
            eq == std::string::npos ? std::nullopt
                                    : ParseInt(TrimBlanks(std::string_view(joined).substr(
                                          eq + 1, joined.find_first_of(",\n", eq) - eq - 1)));
        if (!n) return fail("ERROR: Failed to set ibrav.");
        ibrav = static_cast<int>(*n);
    }

    // The positions: crystal for a detected lattice, else the chosen unit.
    const std::string unit = lattice ? "crystal" : param.GetValStr("ATOMPOSUNIT");
    const double toBohr = DerivedConstants().aInBohr;
    std::string coord = "ATOMIC_SPECIES\n";
    for (const std::string& label : labels) {
        const TQEAttr* attr = param.Attr(label);
        // A missing mass is taken from the first atom of that species and written with four
        // decimals.
        std::string mass = attr->Get("Mass");
        for (int i = 0; mass.empty() && i < model.GetAtomCount(); ++i)
            if (QESpeciesLabel(model, i) == label) mass = FormatFixed(model.m_Atoms[i].GetMass(), 4);
        coord += label + " " + mass + " " + attr->Get("Pseudo") + "\n";
    }
    // If any atom has a constrained direction, every position line gets three flags: 0 where the
    // direction's flag is "0", 1 otherwise.
    const bool constrained = std::any_of(model.m_Atoms.begin(), model.m_Atoms.end(),
                                         [](const RAtom& a) { return a.HasConstrainedDir(); });
    coord += "ATOMIC_POSITIONS " + unit + "\n";
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& atom = model.m_Atoms[i];
        RVector3 p = atom.GetPosition();
        if (unit == "crystal") p = model.m_Cell.GetFractionalCoordinate(p);
        else if (unit == "bohr") p = p * toBohr;
        coord += QESpeciesLabel(model, i) + " " + Format("%13.9f %13.9f %13.9f", p.x, p.y, p.z);
        if (constrained)
            for (int k = 1; k <= 3; ++k) coord += std::string(" ") + (atom.GetLopt(k) == "0" ? "0" : "1");
        coord += "\n";
    }
    // The cell is written only for ibrav 0, in bohr only when the positions are in bohr and
    // otherwise in angstrom, including crystal positions.
    if (ibrav == 0) {
        const bool bohr = unit == "bohr";
        coord += std::string("CELL_PARAMETERS ") + (bohr ? "bohr" : "angstrom") + "\n";
        for (const RVector3& v : model.m_Cell.m_vector) {
            const RVector3 w = bohr ? v * toBohr : v;
            coord += Format("%13.9f %13.9f %13.9f", w.x, w.y, w.z) + "\n";
        }
    }
    // The placeholder's line brings its own newline, so the last one of the card is dropped.
    if (!coord.empty() && coord.back() == '\n') coord.pop_back();

    // Lines whose placeholder stands for several lines are replaced whole.
    std::string text;
    bool inSpecies = false;
    for (const std::string& line : keyword) {
        const std::string trimmed(TrimBlanks(line));
        // A species card kept from a pw.x input is written again from the attributes.
        if (trimmed == "ATOMIC_SPECIES") {
            inSpecies = true;
            continue;
        }
        if (inSpecies) {
            const std::vector<std::string_view> t = SplitTokens(trimmed);
            // Entries of a kept species card are skipped while they have at least three tokens, no
            // '%', no leading '&', and no '_' in the first token. The next card name, such as
            // ATOMIC_POSITIONS, ends the skip.
            if (t.size() >= 3 && trimmed.find('%') == std::string::npos && trimmed.front() != '&' &&
                t.front().find('_') == std::string_view::npos)
                continue;
            inSpecies = false;
        }
        if (line.find("%CELLDM%") != std::string::npos) {
            // Without a detected lattice the celldm line is dropped.
            if (lattice) text += "  " + QECelldmText(*lattice) + "\n";
            continue;
        }
        if (line.find("%STARTING_MAGNETIZATION%") != std::string::npos) {
            for (size_t i = 0; i < labels.size(); ++i) {
                // Attr cannot be null here, because every label was checked for a Pseudo attribute
                // above.
                const std::string mag = param.Attr(labels[i])->Get("StartMag");
                text += "  starting_magnetization(" + std::to_string(i + 1) + ") = " + (mag.empty() ? "0.0" : mag) + ",\n";
            }
            continue;
        }
        if (line.find("%HUBBARD_U%") != std::string::npos) {
            for (size_t i = 0; i < labels.size(); ++i) {
                const TQEAttr* attr = param.Attr(labels[i]);
                const std::string u = attr->Get("HubbardU"), alpha = attr->Get("HubbardAlpha");
                text += "  Hubbard_U(" + std::to_string(i + 1) + ")  = " + (u.empty() ? "0.0" : u) + ",\n";
                text += "  Hubbard_alpha(" + std::to_string(i + 1) + ") = " + (alpha.empty() ? "0.0" : alpha) + ",\n";
            }
            continue;
        }
        text += line + "\n";
    }
    // These replacements run after the lines have been expanded, so placeholders inside the
    // expanded text are filled as well.
    ReplaceAll(text, "%ZV_COORD%", coord);
    ReplaceAll(text, "%IBRAV%", std::to_string(ibrav));
    ReplaceAll(text, "%NAT%", std::to_string(model.GetAtomCount()));
    ReplaceAll(text, "%NTYP%", std::to_string(labels.size()));
    ReplaceAll(text, "%WORKDIR%", workDir);
    ReplaceAll(text, "%RESTARTMODE%", newOutDir ? "from_scratch" : "restart");
    const std::string ktype = param.GetValStr("KTYPE");
    const double spacing = param.GetValFlt("KSPACE", 0);
    const bool shift = ktype.find("[shift]") != std::string::npos;
    ReplaceAll(text, "%KPOINTS_DENSITY%",
               ktype.find("slab") != std::string::npos ? GetKPByKspaceSlab(model, spacing, shift)
                                                       : GetKPByKspaceBulk(model, spacing, shift));
    return text;
}
