/*
 * Holds GAMESS keywords as parameters and converts between them and keyword text. A static table
 * lists each key with its group, kind, default, choices and hint. The constructor adds one
 * parameter per table entry, one free-text "_OTHERS" entry per group and one "OTHERS" entry for
 * unknown groups. GetKeyword writes the words of each group in table order, wraps them into group
 * lines and appends the $DATA template. SetFromKeyword resets all values first and then parses
 * keyword text back, sending words and groups it does not know to the OTHERS entries.
 */
#include "solvers/GamessParam.h"
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/NumberText.h"
#include "solvers/GamessGroups.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

enum class EKind {
    Value,  // KEY=value when set
    Flag,   // a check box: KEY=.T. when on
    ZMatDLC // a check box: the delocalised-coordinate placeholder when on
};

// One row of the table; the group name is written without its "$".
struct RGamessKey {
    const char* group;
    const char* key;
    EKind kind;
    const char* defaultValue; // for flags: "1" on
    std::vector<std::string> choices;
    const char* hint;
};

// The empty first choice leaves the key unset, so GetKeyword does not write it.
const std::vector<std::string> kLogical{"", ".T.", ".F."};
// Choosing this value writes no SOLVNT word, and SetFromKeyword uses it as the value when SOLVNT
// is absent.
constexpr const char* kNoSolvent = "[None]";

const std::vector<RGamessKey>& Keys()
{
    // Order matters here. Groups joins only adjacent rows of the same group, so one group split by
    // others would appear twice. GetKeyword also writes the keys of a group in this order.
    static const std::vector<RGamessKey> keys{
        {"CONTRL", "ICHARG", EKind::Value, "", {}, "Charge"},
        {"CONTRL", "MULT", EKind::Value, "", {}, "Spin multiplicity"},
        {"CONTRL", "SCFTYP", EKind::Value, "RHF", {"", "RHF", "UHF", "ROHF", "GVB", "MCSCF", "NONE"}, "Wave function"},
        {"CONTRL", "RUNTYP", EKind::Value, "OPTIMIZE",
         {"", "ENERGY", "GRADIENT", "HESSIAN", "OPTIMIZE", "SADPOINT", "IRC", "RAMAN", "TDHFX"}, "Kind of calculation"},
        {"CONTRL", "COORD", EKind::Value, "UNIQUE", {"", "UNIQUE", "CART", "ZMT", "ZMTMPC"}, "Form of the coordinates"},
        {"CONTRL", "MAXIT", EKind::Value, "200", {}, "Maximum SCF iterations"},
        {"CONTRL", "NZVAR", EKind::Value, kGamessNZVar, {"", kGamessNZVar, "0"},
         "Number of internal coordinates (%NZVAR%: from the structure)"},
        {"CONTRL", "NOSYM", EKind::Value, "", {"", "0", "1"}, "1: ignore symmetry"},
        {"CONTRL", "EXETYP", EKind::Value, "", {"", "RUN", "CHECK"}, "CHECK: check the input only"},
        {"CONTRL", "NPRINT", EKind::Value, "", {}, "Print level"},
        {"CONTRL", "LOCAL", EKind::Value, "", {"", "NONE", "BOYS", "RUEDNBRG", "POP"}, "Orbital localisation"},
        {"CONTRL", "DFTTYP", EKind::Value, "B3LYPV1R",
         {"", "NONE", "B3LYP", "B3LYPV1R", "BLYP", "PBE", "PBE0", "M06-2X", "CAM-B3LYP", "WB97X-D"}, "DFT functional"},
        {"CONTRL", "TDDFT", EKind::Value, "", {"", "NONE", "EXCITE", "SPNFLP"}, "Time-dependent DFT"},
        {"CONTRL", "CITYP", EKind::Value, "", {"", "NONE", "CIS", "ALDET", "ORMAS", "GUGA"}, "Configuration interaction"},
        {"CONTRL", "CCTYP", EKind::Value, "", {"", "NONE", "CCSD", "CCSD(T)", "CR-CC", "EOM-CCSD"}, "Coupled cluster"},
        {"CONTRL", "ISPHER", EKind::Value, "", {"", "-1", "0", "1"}, "1: spherical harmonics"},
        {"CONTRL", "MPLEVL", EKind::Value, "", {"", "0", "2"}, "2: MP2"},
        {"CONTRL", "ECP", EKind::Value, "", {"", "NONE", "READ", "SBKJC", "HW"}, "Effective core potential"},
        {"SYSTEM", "TIMLIM", EKind::Value, "", {}, "Time limit [min]"},
        {"SYSTEM", "MWORDS", EKind::Value, "100", {}, "Memory per process [million words]"},
        {"SYSTEM", "MEMDDI", EKind::Value, "", {}, "Distributed memory [million words]"},
        {"STATPT", "NSTEP", EKind::Value, "100", {}, "Maximum optimisation steps"},
        {"STATPT", "OPTTOL", EKind::Value, "", {}, "Gradient convergence [Hartree/Bohr]"},
        {"STATPT", "METHOD", EKind::Value, "", {"", "NR", "RFO", "QA", "GDIIS", "CONOPT"}, "Optimisation method"},
        {"STATPT", "HESS", EKind::Value, "", {"", "GUESS", "READ", "CALC"}, "Initial Hessian"},
        {"STATPT", "HSSEND", EKind::Value, "", kLogical, "Hessian at the end of an optimisation"},
        {"SCF", "DIRSCF", EKind::Flag, "1", {}, "Direct SCF"},
        {"SCF", "DAMP", EKind::Flag, "", {}, "Damping of the SCF"},
        {"SCF", "CONV", EKind::Value, "", {}, "SCF convergence"},
        {"BASIS", "GBASIS", EKind::Value, "N31",
         {"", "STO", "N21", "N31", "N311", "DZV", "TZV", "CCD", "CCT", "ACCD", "ACCT"}, "Basis set"},
        {"BASIS", "NGAUSS", EKind::Value, "6", {"", "2", "3", "6"}, "Gaussians per shell"},
        {"BASIS", "NDFUNC", EKind::Value, "1", {"", "0", "1", "2", "3"}, "d polarisation functions on heavy atoms"},
        {"BASIS", "NFFUNC", EKind::Value, "", {"", "0", "1"}, "f polarisation functions on heavy atoms"},
        {"BASIS", "NPFUNC", EKind::Value, "", {"", "0", "1", "2", "3"}, "p polarisation functions on hydrogen"},
        {"BASIS", "DIFFSP", EKind::Flag, "", {}, "Diffuse sp shell on heavy atoms"},
        {"BASIS", "DIFFS", EKind::Flag, "", {}, "Diffuse s shell on hydrogen"},
        {"BASIS", "EXTFIL", EKind::Flag, "", {}, "Basis set from an external file"},
        {"GUESS", "GUESS", EKind::Value, "", {"", "HUCKEL", "HCORE", "MOREAD", "RDMINI"}, "Initial orbitals"},
        {"ZMAT", "ZMATDLC", EKind::ZMatDLC, "1", {}, "Delocalised internal coordinates when the structure has them"},
        {"FORCE", "TEMP", EKind::Value, "", {}, "Temperature(s) of the thermochemistry [K]"},
        {"PCM", "SOLVNT", EKind::Value, kNoSolvent,
         {kNoSolvent, "WATER", "CH3OH", "C2H5OH", "CH3CN", "CH2CL2", "CHCL3", "DMSO", "THF", "BENZENE", "CCL4"},
         "Solvent"},
        {"PCM", "SMD", EKind::Flag, "", {}, "SMD solvation model"},
        {"PCM", "IEF", EKind::Value, "", {"", "-3", "-10", "3", "10"}, "Integral equation formalism"},
        {"PCM", "ICAV", EKind::Value, "", {"", "0", "1"}, "1: cavitation energy"},
        {"PCM", "TABS", EKind::Value, "", {}, "Temperature [K]"},
        {"PCMCAV", "RADII", EKind::Value, "", {"", "VANDW", "SUAHF"}, "Cavity radii"},
        {"DFT", "LC", EKind::Flag, "", {}, "Long-range correction"},
        {"DFT", "MU", EKind::Value, "", {}, "Range-separation parameter"},
        {"DFT", "DC", EKind::Flag, "", {}, "Dispersion correction"},
        {"DFT", "IDCVER", EKind::Value, "", {"", "1", "2", "3", "4"}, "Version of the dispersion correction"},
        {"TDDFT", "NSTATE", EKind::Value, "", {}, "Excited states"},
        {"TDDFT", "NRAD", EKind::Value, "", {}, "Radial grid points"},
        {"TDDFT", "NLEB", EKind::Value, "", {}, "Angular grid points"},
        {"IRC", "FORWRD", EKind::Value, "", kLogical, "Direction along the reaction path"},
        {"IRC", "PACE", EKind::Value, "", {"", "GS2", "LINEAR", "QUAD"}, "Path integrator"},
        {"IRC", "NPOINT", EKind::Value, "", {}, "Points along the path"},
        {"IRC", "MXOPT", EKind::Value, "", {}, "Optimisation steps per point"},
        {"IRC", "STRIDE", EKind::Value, "", {}, "Step length [amu^1/2 Bohr]"},
        {"IRC", "SADDLE", EKind::Value, "", kLogical, "The start is a saddle point"},
        {"MP2", "CODE", EKind::Value, "", {"", "SERIAL", "DDI", "IMS", "RIMP2"}, "MP2 program"},
    };
    return keys;
}

// "CONTRL" gives "CONTRL_OTHERS", which GroupOfKey maps back to "CONTRL".
std::string OthersKey(const std::string& group) { return group + "_OTHERS"; }

// The DLC group text the placeholder stands for, as words.
bool IsDLCWord(const std::string& word) { return word == "DLC=.T." || word == "AUTO=.T."; }

bool IsTrueText(const std::string& value)
{
    const std::string v = GamessUpper(value);
    // After upper-casing, ".T.", ".TRUE.", "T" and "true" count as true; anything else, ".F."
    // included, counts as false.
    return v.starts_with(".T") || v.starts_with('T');
}

} // namespace

const std::vector<std::string>& TGamessParam::Groups()
{
    // The list is built once from the table on first use.
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> names;
        for (const RGamessKey& k : Keys())
            if (names.empty() || names.back() != k.group) names.emplace_back(k.group);
        return names;
    }();
    return groups;
}

std::string TGamessParam::GroupOfKey(const std::string& key)
{
    // Keys are matched by name alone, so a name in two groups would map to the first.
    for (const RGamessKey& k : Keys())
        if (key == k.key) return k.group;
    for (const std::string& group : Groups())
        if (key == OthersKey(group)) return group;
    return {};
}

bool TGamessParam::IsFlagKey(const std::string& key)
{
    // ZMatDLC entries count as flags too, since both kinds are check boxes.
    return std::any_of(Keys().begin(), Keys().end(),
                       [&](const RGamessKey& k) { return key == k.key && k.kind != EKind::Value; });
}

TGamessParam::TGamessParam(const TParamBindings& bindings)
{
    SetSolver(ERemoteSolver::SOLVER_GAMESS);
    SetFileTag("gmsset");
    const auto add = [&](const std::string& key, const std::string& value, const std::vector<std::string>& choices,
                         const std::string& hint) {
        const auto bound = bindings.find(key);
        // A key with no binding gets a default-constructed binding.
        const RParamBinding binding = bound == bindings.end() ? RParamBinding{} : bound->second;
        Add(key, value, choices, hint, kParamPortable, binding.label, binding.control);
    };
    for (const RGamessKey& k : Keys()) {
        // A check box is on by default only when its table default is "1".
        const bool on = std::string_view(k.defaultValue) == "1";
        add(k.key, k.kind == EKind::Value ? k.defaultValue : (on ? TrueText() : FalseText()), k.choices, k.hint);
    }
    for (const std::string& group : Groups()) add(OthersKey(group), "", {}, "Further words of $" + group);
    add("OTHERS", "", {}, "Further groups, written as they are");
}

std::vector<std::string> TGamessParam::GetKeyword() const
{
    std::vector<std::string> lines;
    for (const std::string& group : Groups()) {
        std::vector<std::string> words;
        for (const RGamessKey& k : Keys()) {
            if (k.group != group) continue;
            const std::string value = GetValStr(k.key);
            // An unchecked flag writes nothing rather than KEY=.F., so GAMESS keeps its own
            // default.
            if (k.kind == EKind::Flag && GetValBool(k.key)) words.push_back(std::string(k.key) + "=.T.");
            else if (k.kind == EKind::ZMatDLC && GetValBool(k.key)) words.emplace_back(kGamessZMatDLC);
            else if (k.kind == EKind::Value && !value.empty() && value != kNoSolvent)
                words.push_back(std::string(k.key) + "=" + value);
        }
        // The free words of the group follow the table keys, each word kept as written.
        for (const std::string& line : GetValSL(OthersKey(group)))
            for (const std::string_view w : SplitTokens(line)) words.emplace_back(w);
        // A group with no words is left out entirely.
        if (words.empty()) continue;
        const std::vector<std::string> wrapped = WrapGamessGroup(group, words);
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    }
    for (const std::string& line : GetValSL("OTHERS"))
        if (!TrimBlanks(line).empty()) lines.push_back(line);
    // The $DATA template always ends the text and keeps the placeholders that the structure's
    // atoms replace.
    lines.insert(lines.end(), {" $DATA", kGamessSample, kGamessPointGroup, kGamessCoordinates, " $END"});
    return lines;
}

void TGamessParam::SetFromKeyword(const std::vector<std::string>& lines)
{
    for (const RGamessKey& k : Keys()) {
        // Resetting first keeps values from before the call when a key is missing from the text;
        // SOLVNT resets to the no-solvent choice.
        if (k.kind == EKind::Value) SetVal(k.key, std::string(std::string_view(k.key) == "SOLVNT" ? kNoSolvent : ""));
        else SetVal(k.key, false);
    }
    std::vector<std::string> otherGroups;
    std::map<std::string, std::vector<std::string>> otherWords;
    for (const RGamessGroup& group : ParseGamessGroups(lines)) {
        // $DATA and $FMOXYZ are skipped because the input writer builds them again from the
        // structure.
        if (group.name == "DATA" || group.name == "FMOXYZ") continue;
        if (std::find(Groups().begin(), Groups().end(), group.name) == Groups().end()) {
            // Unknown groups keep their original lines and end up in OTHERS.
            otherGroups.insert(otherGroups.end(), group.lines.begin(), group.lines.end());
            continue;
        }
        std::vector<std::string>& unknown = otherWords[group.name];
        // Example: " $ZMAT DLC=.T. AUTO=.T. $END" turns ZMATDLC on and drops both words. With
        // DLC=.T. alone, the word stays in ZMAT_OTHERS.
        const bool dlc = std::count_if(group.words.begin(), group.words.end(), IsDLCWord) == 2;
        for (const std::string& word : group.words) {
            if (group.name == "ZMAT" && (word == kGamessZMatDLC || (dlc && IsDLCWord(word)))) {
                SetVal("ZMATDLC", true);
                continue;
            }
            const size_t eq = word.find('=');
            const std::string key = word.substr(0, eq);
            const auto known = std::find_if(Keys().begin(), Keys().end(), [&](const RGamessKey& k) {
                // A key counts as known only in its own group, and the ZMATDLC row is left out, so
                // a literal "ZMATDLC=" word is kept as a free word.
                return k.group == group.name && k.key == key && k.kind != EKind::ZMatDLC;
            });
            // Words without "=" and keys not in the table go to the group's OTHERS text.
            if (eq == std::string::npos || known == Keys().end()) {
                unknown.push_back(word);
                continue;
            }
            const std::string value = word.substr(eq + 1);
            // DIRSCF=.T. turns the box on, and DAMP=.F. turns it off.
            if (known->kind == EKind::Flag) SetVal(key, IsTrueText(value));
            else SetVal(key, value);
        }
    }
    for (const std::string& group : Groups()) {
        std::string text;
        // Free words are joined with single spaces, so their original line breaks are lost.
        for (const std::string& w : otherWords[group]) text += (text.empty() ? "" : " ") + w;
        SetVal(OthersKey(group), text);
    }
    SetVal("OTHERS", JoinParamLines(otherGroups));
}

bool TGamessParam::IsValid()
{
    Initialize_IsValid();
    for (const char* key : {"ICHARG", "MULT", "MAXIT", "NZVAR", "NPRINT", "MWORDS", "MEMDDI", "NSTEP", "NSTATE",
                            "NPOINT", "MXOPT"}) {
        const std::string value = GetValStr(key);
        // An empty value and the NZVAR placeholder are not checked.
        if (value.empty() || value == kGamessNZVar) continue;
        if (!ParseInt(value)) AddMsg_IsValid(std::string("Invalid value for ") + key + " (" + value + ")");
    }
    for (const char* key : {"TIMLIM", "OPTTOL", "CONV", "TABS", "MU", "STRIDE"}) {
        const std::string value = GetValStr(key);
        if (!value.empty() && !ParseDouble(value)) AddMsg_IsValid(std::string("Invalid value for ") + key + " (" + value + ")");
    }
    return Finalize_IsValid();
}

std::vector<std::string> GetGamessKeywordDefault()
{
    // These lines are fixed text, separate from the table's defaults.
    return {" $CONTRL SCFTYP=RHF RUNTYP=OPTIMIZE ",
            " COORD=UNIQUE MAXIT=200 NZVAR=%NZVAR% DFTTYP=B3LYPV1R $END",
            " $SYSTEM MWORDS=100 $END",
            " $STATPT NSTEP=100 $END",
            " $BASIS NGAUSS=6 GBASIS=N31 NDFUNC=1 $END",
            " $SCF DIRSCF=.T. $END",
            " $ZMAT %ZMATDLC% $END",
            " $DATA",
            kGamessSample,
            kGamessPointGroup,
            kGamessCoordinates,
            " $END"};
}

std::vector<std::string> GetGamessInitialKeyword()
{
    const std::string file = TEnv::GetUserPrefPath() + kGamessDefaultFile;
    std::vector<std::string> lines;
    // The user's file in the preference folder is used only when it exists, can be read and passes
    // IsGamessKeyword; otherwise the built-in set is used.
    if (std::filesystem::exists(file) && ReadFileLines(file, lines) && IsGamessKeyword(lines)) return lines;
    return GetGamessKeywordDefault();
}

bool IsGamessKeyword(const std::vector<std::string>& lines)
{
    const std::vector<RGamessGroup> groups = ParseGamessGroups(lines);
    const RGamessGroup* data = FindGamessGroup(groups, "DATA");
    // Text counts as a keyword set only when a $DATA record contains the coordinates placeholder,
    // because without it the atoms would have nowhere to go.
    return data && std::any_of(data->records.begin(), data->records.end(), [](const std::string& l) {
               return l.find(kGamessCoordinates) != std::string::npos;
           });
}
