/*
 * Holds the NWChem settings and converts them to and from keyword text, the input lines with a
 * coordinate placeholder. GetKeyword writes the text from the values. SetFromKeyword reads such
 * text back, keeping unknown lines in OTHERS so that they survive a round trip. The free functions
 * choose the keyword set for a structure from its own set, the user's default file or the built-in
 * set, and expand the placeholder to make the input.
 */
#include "solvers/NWChemParam.h"
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/NumberText.h"
#include "solvers/CoordinatePlaceholder.h"

#include <algorithm>
#include <filesystem>

namespace {

const std::vector<std::string> kTheories{"scf", "dft", "mp2"};
const std::vector<std::string> kTasks{"energy", "optimize", "property", "freq", "optimize+freq"};
const std::vector<std::string> kFunctionals{"B3LYP", "PBE0", "PBE96", "BHLYP", "M06-2X", "B3LYP-D3"};
const std::vector<std::string> kBases{"STO-3G", "3-21G", "6-31G", "6-31G*", "6-31G**", "6-311G**", "cc-pVDZ",
                                      "cc-pVTZ", "def2-SVP", "def2-TZVP"};
// Blocks the keyword text writes itself; their lines are not kept as OTHERS.
const std::vector<std::string> kOwnBlocks{"geometry", "basis", "dft", "scf", "tddft", "property"};

std::string Lower(std::string_view text)
{
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Words of a line, lower-cased for comparison.
std::vector<std::string> LowerWords(const std::string& line)
{
    std::vector<std::string> words;
    for (const std::string_view w : SplitTokens(line)) words.push_back(Lower(w));
    return words;
}

} // namespace

TNWChemParam::TNWChemParam()
{
    SetSolver(ERemoteSolver::SOLVER_NWCHEM);
    SetFileTag("nwset");
    Add("TITLE", "Zelvane", {}, "Title of the job");
    Add("THEORY", "dft", kTheories, "Level of theory: Hartree-Fock (scf), DFT or MP2");
    Add("TASK", "optimize", kTasks, "Single point, structure optimisation, properties or vibrations");
    Add("XC", "B3LYP", kFunctionals, "Exchange-correlation functional (DFT)");
    Add("BASIS", "6-31G*", kBases, "Basis set from the library, for every element");
    Add("CHARGE", "0", {}, "Charge");
    Add("MULT", "1", {}, "Spin multiplicity");
    Add("NROOTS", "", {}, "Excited states from TDDFT (empty: none)");
    Add("MEMORY", "", {}, "Total memory [MB] (empty: NWChem's default)");
    Add("OTHERS", "", {}, "Further directives, placed before the task lines");
}

std::vector<std::string> TNWChemParam::GetKeyword() const
{
    const std::string theory = GetValStr("THEORY");
    // A multiplicity below 1 is written as 1.
    const int mult = std::max(1, GetValInt("MULT", 1));
    std::vector<std::string> lines{"title \"" + GetValStr("TITLE") + "\""};
    if (!GetValStr("MEMORY").empty()) lines.push_back("memory total " + GetValStr("MEMORY") + " mb");
    lines.push_back("charge " + GetValStr("CHARGE"));
    // The placeholder stands alone on its line, which SetFromKeyword skips wherever it appears.
    lines.insert(lines.end(), {"geometry units angstroms", kNWChemCoordinates, "end", "basis",
                               "  * library " + GetValStr("BASIS"), "end"});
    if (theory == "dft") {
        lines.insert(lines.end(), {"dft", "  xc " + GetValStr("XC"), "  mult " + std::to_string(mult), "end"});
    } else if (mult > 1) {
        lines.insert(lines.end(), {"scf", "  nopen " + std::to_string(mult - 1), "  uhf", "end"});
    }
    const std::string task = GetValStr("TASK");
    if (task == "property") lines.insert(lines.end(), {"property", "  dipole", "  mulliken", "end"});
    const std::string roots = GetValStr("NROOTS");
    // TDDFT is written only for DFT with a root count, and its task line comes after the
    // ground-state task.
    if (!roots.empty() && theory == "dft") lines.insert(lines.end(), {"tddft", "  nroots " + roots, "end"});
    // Blank OTHERS lines are dropped; the rest go before the task lines.
    for (const std::string& line : GetValSL("OTHERS"))
        if (!TrimBlanks(line).empty()) lines.push_back(line);
    // optimize+freq becomes two task lines, optimize then freq.
    if (task == "optimize+freq") {
        lines.push_back("task " + theory + " optimize");
        lines.push_back("task " + theory + " freq");
    } else {
        lines.push_back("task " + theory + " " + task);
    }
    if (!roots.empty() && theory == "dft") lines.emplace_back("task tddft energy");
    return lines;
}

void TNWChemParam::SetFromKeyword(const std::vector<std::string>& lines)
{
    // Values the text does not mention go back to their defaults.
    SetDefaultAll();
    std::vector<std::string> tasks, others;
    std::string block;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = LowerWords(line);
        if (words.empty() || line.find(kNWChemCoordinates) != std::string::npos) continue;
        const std::string& first = words[0];
        // Takes the token from the original line so basis and functional keep their case: "  *
        // library 6-31G*" gives 6-31G*, not the lower-cased word.
        const auto rest = [&](size_t k) { return std::string(SplitTokens(line).at(k)); };
        // Inside a block from kOwnBlocks only the known settings are read, and every other line is
        // discarded until "end".
        if (!block.empty()) {
            if (first == "end") block.clear();
            else if (block == "basis" && words.size() >= 3 && words[1] == "library") SetVal("BASIS", rest(2));
            else if (first == "xc" && words.size() >= 2) SetVal("XC", rest(1));
            else if (first == "mult" && words.size() >= 2) SetVal("MULT", words[1]);
            else if (first == "nopen" && words.size() >= 2) SetVal("MULT", std::to_string(ParseInt(words[1]).value_or(0) + 1));
            else if (first == "nroots" && words.size() >= 2) SetVal("NROOTS", words[1]);
            continue;
        }
        if (std::find(kOwnBlocks.begin(), kOwnBlocks.end(), first) != kOwnBlocks.end()) {
            block = first;
        } else if (first == "title") {
            const size_t open = line.find('"'), close = line.rfind('"');
            // The title is the text between the first and last quote; without a pair it is
            // everything after "title", trimmed.
            SetVal("TITLE", open < close ? line.substr(open + 1, close - open - 1) : std::string(TrimBlanks(line.substr(5))));
        } else if (first == "charge" && words.size() >= 2) {
            SetVal("CHARGE", words[1]);
        } else if (first == "memory" && words.size() >= 4 && words[1] == "total" && words[3] == "mb") {
            SetVal("MEMORY", words[2]);
        } else if (first == "task" && words.size() >= 3) {
            // A tddft task sets neither THEORY nor TASK, since NROOTS comes from the tddft block.
            // Among the other task lines, the last sets THEORY.
            if (words[1] != "tddft") {
                SetVal("THEORY", words[1]);
                tasks.push_back(words[2]);
            }
        } else {
            others.push_back(line);
        }
    }
    // Two tasks, optimize then a freq variant, map back to optimize+freq. Otherwise the first task
    // is kept, with any freq variant shortened to freq.
    const bool optFreq = tasks.size() == 2 && tasks[0] == "optimize" && tasks[1].starts_with("freq");
    if (optFreq) SetVal("TASK", "optimize+freq");
    else if (!tasks.empty()) SetVal("TASK", tasks[0].starts_with("freq") ? "freq" : tasks[0]);
    SetVal("OTHERS", JoinParamLines(others));
}

bool TNWChemParam::IsValid()
{
    Initialize_IsValid();
    for (const char* key : {"CHARGE", "MULT", "NROOTS", "MEMORY"}) {
        const std::string value = GetValStr(key);
        // CHARGE and MULT must be integers even when empty; NROOTS and MEMORY may be left empty.
        if (value.empty() && std::string_view(key) != "CHARGE" && std::string_view(key) != "MULT") continue;
        const std::optional<long long> n = ParseInt(value);
        // Every key but CHARGE must be at least 1, so MULT "0" gets a message and CHARGE "-1"
        // passes.
        if (!n || (std::string_view(key) != "CHARGE" && *n < 1))
            AddMsg_IsValid(std::string("Invalid value for ") + key + " (" + value + ")");
    }
    return Finalize_IsValid();
}

std::vector<std::string> GetNWChemKeywordDefault() { return TNWChemParam().GetKeyword(); }

std::vector<std::string> GetNWChemInitialKeyword()
{
    const std::string file = TEnv::GetUserPrefPath() + kNWChemDefaultFile;
    std::vector<std::string> lines;
    // The user's file is used only when it reads and passes IsNWChemKeyword; otherwise the
    // built-in set is used.
    if (std::filesystem::exists(file) && ReadFileLines(file, lines) && IsNWChemKeyword(lines)) return lines;
    return GetNWChemKeywordDefault();
}

bool IsNWChemKeyword(const std::vector<std::string>& lines)
{
    const auto has = [&](auto test) { return std::any_of(lines.begin(), lines.end(), test); };
    // Both are required: the placeholder, and a line that starts with "task " in any case after
    // trimming.
    return HasXyzPlaceholder(lines) &&
           has([](const std::string& l) { return Lower(TrimBlanks(l)).starts_with("task "); });
}

std::string NWChemInputText(const std::vector<std::string>& keyword, const TMainModel& model)
{
    return ExpandXyzPlaceholder(keyword, model);
}

bool SaveNWChemInput(const std::string& file, const TMainModel& model, std::string& error)
{
    const std::vector<std::string> keyword =
        IsNWChemKeyword(model.m_strList1) ? model.m_strList1 : GetNWChemInitialKeyword();
    if (WriteFileAtomically(file, NWChemInputText(keyword, model))) return true;
    error = "Cannot write " + file;
    return false;
}
