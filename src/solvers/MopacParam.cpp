/*
 * Defines the MOPAC keyword set a set-up dialog edits, and converts it to and from the keyword
 * text stored with a structure. The constructor registers each item with its default and choices.
 * GetKeywordLines gathers the set items in a fixed order and wraps them, and GetKeyword adds the
 * title lines and the coordinate placeholder. SetFromKeyword reverses this: it clears items that
 * have non-empty defaults, joins continued keyword lines, sorts each word into its item or OTHERS,
 * and reads the title up to the placeholder. The flag and grid tables keep the constructor, the
 * writer and the reader in step, and the easy set copies its four items onto a full set.
 */
#include "solvers/MopacParam.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "fileio/Mol.h"
#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// The limit applies before " &" is appended to a continued line.
constexpr size_t kKeywordWidth = 60;

const std::vector<std::string> kHamiltonians{"AM1", "PM3", "PM6", "PM7", "RM1", "MNDO", "PM6-D3H4", "PM6-DH+"};
const std::vector<std::string> kMethods{"EF", "TS", "FORCE", "1SCF", "IRC", "IRC=1", "IRC=-1", "IRC=1*", "IRC=-1*"};
// The empty first entry lets the item stay unset so that no multiplicity word is written.
const std::vector<std::string> kMultiplicities{"", "SINGLET", "DOUBLET", "TRIPLET", "QUARTET", "QUINTET", "SEXTET"};

// Check-box items and the word each writes, in keyword-line order (UHF to
// OLDFPC before PRECISE, the rest after GRAPH).
struct RFlagWord {
    // key is the item name, word is the text written and read back (GEOOK writes "GEO-OK"), and
    // hint is the dialog text.
    const char* key;
    const char* word;
    const char* hint;
};
constexpr std::array kFlagsBefore{
    RFlagWord{"UHF", "UHF", "Use Unrestricted Hartree-Fock (UHF) method"},
    RFlagWord{"SYMMETRY", "SYMMETRY", "Impose symmetry conditions"},
    RFlagWord{"OLDFPC", "OLDFPC", "Use the old fundamental physical constants defined in old MOPAC"},
    RFlagWord{"PRECISE", "PRECISE", "Criteria to be increased by 100 times"},
};
constexpr std::array kFlagsAfter{
    RFlagWord{"AUX", "AUX", "Output auxiliary information for use by other programs"},
    RFlagWord{"XYZ", "XYZ", "Do all geometric operations in Cartesian coordinates"},
    RFlagWord{"ALLVECS", "ALLVECS", "Print all vectors (VECTORS is also required.)"},
    RFlagWord{"VECTORS", "VECTORS", "Print final eigenvectors"},
    RFlagWord{"BONDS", "BONDS", "Print final bond-order matrix"},
    RFlagWord{"MOZYME", "MOZYME", "Use Localized Molecular Orbital method to speed up SCF"},
    RFlagWord{"ENPART", "ENPART", "Partition energy into components"},
    RFlagWord{"ESP", "ESP", "Calculate electrostatic potential"},
    RFlagWord{"GEOOK", "GEO-OK", "Override some safety checks related to structure optimization"},
    RFlagWord{"EXCITED", "EXCITED", "Optimize first excited singlet state"},
    RFlagWord{"POLAR", "POLAR", "Calculate first, second and third order polarizabilities"},
};
// Items written as WORD=value, in keyword-line order after POLAR.
constexpr std::array<std::pair<const char*, const char*>, 4> kGridWords{
    {{"STEP1", "STEP1="}, {"POINT1", "POINT1="}, {"STEP2", "STEP2="}, {"POINT2", "POINT2="}}};

// Prepends an empty choice so the item can be left unset, in which case nothing is written. For
// example, Range({"1", "5"}) gives {"", "1", "5"}.
std::vector<std::string> Range(std::initializer_list<const char*> values)
{
    std::vector<std::string> out{""};
    for (const char* v : values) out.emplace_back(v);
    return out;
}

// A line holding any of these placeholders ends the title lines in SetFromKeyword.
bool IsPlaceholder(std::string_view line)
{
    return line.find("%ZV_ZMAT%") != std::string_view::npos || line.find("%ZV_XYZ%") != std::string_view::npos ||
           line.find("%ZV_COORD%") != std::string_view::npos;
}

// Words joined by blanks into lines of at most kKeywordWidth columns; every
// line but the last ends in " &". A single longer word stays whole.
std::vector<std::string> WrapKeywords(const std::vector<std::string>& words)
{
    // For example, if the current line holds 58 characters and the next word is "XYZ", 58 + 1 + 3
    // = 62 exceeds 60, so the line gets " &" and "XYZ" starts a new line. An empty word list still
    // yields one empty line.
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty() && line.size() + 1 + word.size() > kKeywordWidth) {
            lines.push_back(line + " &");
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

} // namespace

TMopacParam::TMopacParam()
{
    SetSolver(ERemoteSolver::SOLVER_MOPAC);
    SetFileTag("mopset");
    // Only PRECISE and VECTORS among the check-box flags start set; NOINTER also starts on.
    Add("EXT_SIM", false);
    Add("HAMILTO", "AM1", kHamiltonians, "Parameter set");
    Add("METHOD", "EF", kMethods,
        "EF (structure optimization), TS (transition state calculation), FORCE (vibration analysis), 1SCF "
        "(single-point SCF) or IRC");
    Add("CHARGE", "", {}, "Charge");
    Add("MULTIPLICITY", "", kMultiplicities, "Multiplicity");
    const std::vector<std::string> open = Range({"1", "2", "3", "4", "5"});
    Add("OPEN1", "", open, "# of electrons ans orbitals for Restrictd Open-shell HF");
    Add("OPEN2", "", open, "# of electrons ans orbitals for Restrictd Open-shell HF");
    Add("MM", "MMOK", {"", "MMOK", "NOMM"}, "Use molecular mechanics correction for -CO-NH- bonds(MMOK) or not (NOMM)");
    Add("GNORM", "0.05", {"", "0.01", "0.05"}, "Threshold for gradient norm [kcal/mol/A]");
    Add("LARGE", "", Range({"1", "5", "10", "50", "100"}), "Print expanded output");
    Add("GRAPH", "GRAPHF", {"", "GRAPHF", "GRAPH"}, "Generate unformatted (GRAPH) or formatted (GRAPHF) file for graphics");
    Add("EXT", "", {"", "RM1.RM1"}, "Read parameters off disk");
    Add("STEP", "", Range({"0.01", "0.05", "0.1", "0.5", "1.0", "5.0", "10.0", "30.0", "-1.0", "-5.0", "-10.0", "-30.0"}));
    Add("POINT", "", Range({"10", "20", "30"}));
    Add("TIME", "", Range({"7200", "14400", "36000", "72000"}), "Maximum CPU time [sec.]");
    const std::vector<std::string> grid = Range({"5", "10", "15", "20", "25", "30"});
    // The four grid items share the same choices and start empty.
    for (const auto& [key, word] : kGridWords) Add(key, "", grid);
    for (const RFlagWord& f : kFlagsBefore) Add(f.key, std::string(f.key) == "PRECISE", f.hint);
    for (const RFlagWord& f : kFlagsAfter) Add(f.key, std::string(f.key) == "VECTORS", f.hint);
    Add("NOINTER", true, "Do not print interatomic distances");
    Add("COMMENT", "Zelvane");
    Add("OTHERS", "");
    // Selects which placeholder ends the keyword text: Z-matrix or Cartesian coordinates.
    Add("FORMAT", "%ZV_ZMAT%", {"%ZV_ZMAT%", "%ZV_XYZ%"});
}

std::vector<std::string> TMopacParam::GetKeywordLines() const
{
    std::vector<std::string> words;
    // Writes prefix plus value only when the value is non-empty. With the constructor's defaults,
    // the words are "AM1 EF PRECISE GNORM=0.05 NOINTER GRAPHF VECTORS MMOK", 53 columns, so there
    // is one line.
    const auto add = [&](const std::string& prefix, std::string_view key) {
        const std::string value = GetValStr(key);
        if (!value.empty()) words.push_back(prefix + value);
    };
    const auto flag = [&](const RFlagWord& f) {
        if (GetValBool(f.key)) words.emplace_back(f.word);
    };
    add("", "HAMILTO");
    add("EXTERNAL=", "EXT");
    add("", "METHOD");
    // Written only when both halves are set, as for example "OPEN(2,2)".
    if (!GetValStr("OPEN1").empty() && !GetValStr("OPEN2").empty())
        words.push_back("OPEN(" + GetValStr("OPEN1") + "," + GetValStr("OPEN2") + ")");
    add("LARGE=", "LARGE");
    for (const RFlagWord& f : kFlagsBefore) flag(f);
    add("GNORM=", "GNORM");
    if (GetValBool("NOINTER")) words.emplace_back("NOINTER");
    add("", "GRAPH");
    for (const RFlagWord& f : kFlagsAfter) flag(f);
    add("STEP=", "STEP");
    add("POINT=", "POINT");
    for (const auto& [key, word] : kGridWords) add(word, key);
    add("", "MULTIPLICITY");
    add("CHARGE=", "CHARGE");
    add("", "MM");
    add("T=", "TIME");
    const std::string others = GetValStr("OTHERS");
    // Free words from OTHERS come last and are split on blanks, so they wrap like the rest.
    for (std::string_view other : SplitTokens(others)) words.emplace_back(other);
    return WrapKeywords(words);
}

std::vector<std::string> TMopacParam::GetKeyword() const
{
    std::vector<std::string> lines = GetKeywordLines();
    std::vector<std::string> comment = SplitParamLines(GetValStr("COMMENT"));
    // Pads the title to at least two lines, so the placeholder always has two or more lines before
    // it, as IsMopacKeyword requires.
    comment.resize(std::max<size_t>(comment.size(), 2));
    lines.insert(lines.end(), comment.begin(), comment.end());
    lines.push_back(GetValStr("FORMAT"));
    return lines;
}

void TMopacParam::SetFromKeyword(const std::vector<std::string>& lines)
{
    SetDefaultAll();
    // After the defaults are restored, these items and every flag are emptied, so a word missing
    // from the text leaves its item unset instead of at its default.
    for (const char* key : {"HAMILTO", "METHOD", "MM", "GNORM", "GRAPH", "COMMENT"}) SetVal(key, std::string());
    for (const RFlagWord& f : kFlagsBefore) SetVal(f.key, false);
    for (const RFlagWord& f : kFlagsAfter) SetVal(f.key, false);
    SetVal("NOINTER", false);

    size_t i = 0;
    std::vector<std::string> words;
    // Keyword lines are joined while each ends in "&". The first line without it ends the keyword
    // part, and i moves past it onto the title.
    for (; i < lines.size(); ++i) {
        std::string line(TrimBlanks(lines[i]));
        const bool continued = line.ends_with("&");
        if (continued) line.pop_back();
        for (std::string_view w : SplitTokens(line)) words.emplace_back(w);
        if (!continued) {
            ++i;
            break;
        }
    }
    std::string others;
    // The prefix is compared case-insensitively, and rest keeps its case. For example, "charge=-1"
    // gives "-1".
    const auto prefixed = [](const std::string& w, std::string_view prefix, std::string& rest) {
        if (UpperCase(w.substr(0, prefix.size())) != prefix) return false;
        rest = w.substr(prefix.size());
        return true;
    };
    for (const std::string& w : words) {
        const std::string up = UpperCase(w);
        std::string rest;
        const auto in = [&](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), up) != list.end();
        };
        const auto flagOf = [&](const auto& table) {
            return std::find_if(table.begin(), table.end(), [&](const RFlagWord& f) { return up == f.word; });
        };
        // Exact words are matched upper-cased, including method words with '=' such as "IRC=1",
        // before any prefixed form is tried.
        if (IsAvailHamiltonian(up)) SetVal("HAMILTO", up);
        else if (in(kMethods)) SetVal("METHOD", up);
        else if (!up.empty() && in(kMultiplicities)) SetVal("MULTIPLICITY", up);
        else if (up == "MMOK" || up == "NOMM") SetVal("MM", up);
        else if (up == "GRAPH" || up == "GRAPHF") SetVal("GRAPH", up);
        else if (up == "NOINTER") SetVal("NOINTER", true);
        else if (auto f = flagOf(kFlagsBefore); f != kFlagsBefore.end()) SetVal(f->key, true);
        else if (auto g = flagOf(kFlagsAfter); g != kFlagsAfter.end()) SetVal(g->key, true);
        else if (prefixed(w, "EXTERNAL=", rest)) SetVal("EXT", rest);
        else if (prefixed(w, "LARGE=", rest)) SetVal("LARGE", rest);
        else if (prefixed(w, "GNORM=", rest)) SetVal("GNORM", rest);
        else if (prefixed(w, "STEP1=", rest)) SetVal("STEP1", rest);
        else if (prefixed(w, "STEP2=", rest)) SetVal("STEP2", rest);
        else if (prefixed(w, "POINT1=", rest)) SetVal("POINT1", rest);
        else if (prefixed(w, "POINT2=", rest)) SetVal("POINT2", rest);
        else if (prefixed(w, "STEP=", rest)) SetVal("STEP", rest);
        else if (prefixed(w, "POINT=", rest)) SetVal("POINT", rest);
        else if (prefixed(w, "CHARGE=", rest)) SetVal("CHARGE", rest);
        else if (prefixed(w, "T=", rest)) SetVal("TIME", rest);
        else if (prefixed(w, "OPEN(", rest) && rest.ends_with(")") && rest.find(',') != std::string::npos) {
            // For "OPEN(2,3)", rest is "2,3)". OPEN1 gets "2", and OPEN2 takes size - comma - 2 =
            // 1 character after the comma, "3", dropping the ")".
            SetVal("OPEN1", rest.substr(0, rest.find(',')));
            SetVal("OPEN2", rest.substr(rest.find(',') + 1, rest.size() - rest.find(',') - 2));
        } else others += (others.empty() ? "" : " ") + w;
    }
    SetVal("OTHERS", others);

    std::vector<std::string> comment;
    // Lines up to the placeholder form the title. Trailing blank lines are dropped, but at least
    // one line is kept.
    for (; i < lines.size() && !IsPlaceholder(lines[i]); ++i) comment.push_back(lines[i]);
    while (comment.size() > 1 && TrimBlanks(comment.back()).empty()) comment.pop_back();
    SetVal("COMMENT", JoinParamLines(comment));
    // Any placeholder line without "%ZV_ZMAT%" maps to "%ZV_XYZ%". Without a placeholder line,
    // FORMAT keeps its default.
    if (i < lines.size()) SetVal("FORMAT", lines[i].find("%ZV_ZMAT%") != std::string::npos ? "%ZV_ZMAT%" : "%ZV_XYZ%");
}

bool TMopacParam::IsValid()
{
    // An empty value passes. Each non-empty value that fails to parse adds one message, for
    // example "Invalid value for TIME (2h)".
    Initialize_IsValid();
    const auto check = [&](const char* key, bool integer) {
        const std::string value = GetValStr(key);
        if (value.empty() || (integer ? ParseInt(value).has_value() : ParseDouble(value).has_value())) return;
        AddMsg_IsValid(std::string("Invalid value for ") + key + " (" + value + ")");
    };
    for (const char* key : {"CHARGE", "TIME", "LARGE", "POINT", "POINT1", "POINT2"}) check(key, true);
    for (const char* key : {"GNORM", "STEP", "STEP1", "STEP2"}) check(key, false);
    return Finalize_IsValid();
}

bool TMopacParam::IsAvailHamiltonian(const std::string& name)
{
    // The name is upper-cased first, so "pm7" is accepted.
    return std::find(kHamiltonians.begin(), kHamiltonians.end(), UpperCase(name)) != kHamiltonians.end();
}

TMopacEasyParam::TMopacEasyParam()
{
    SetSolver(ERemoteSolver::SOLVER_MOPAC);
    SetFileTag("mopeasyset");
    Add("HAMILTO", "AM1", kHamiltonians, "Parameter set");
    Add("METHOD", "EF", kMethods, "EF (structure optimization), FORCE (vibration analysis) or 1SCF (single point)");
    Add("CHARGE", "", {}, "Charge");
    Add("MULTIPLICITY", "", kMultiplicities, "Multiplicity");
}

void TMopacEasyParam::ApplyTo(TMopacParam& param) const
{
    // Copies the four items as strings; every other item of param is left as it was.
    for (const char* key : {"HAMILTO", "METHOD", "CHARGE", "MULTIPLICITY"}) param.SetVal(key, GetValStr(key));
}

std::vector<std::string> GetMopacKeywordDefault() { return TMopacParam().GetKeyword(); }

std::vector<std::string> GetMopacInitialKeyword()
{
    // The user's file is used only when it can be read and passes IsMopacKeyword; otherwise the
    // built-in default is used.
    const std::string file = TEnv::GetUserPrefPath() + kMopacDefaultFile;
    std::vector<std::string> lines;
    if (std::filesystem::exists(file) && ReadFileLines(file, lines) && IsMopacKeyword(lines)) return lines;
    return GetMopacKeywordDefault();
}

bool IsMopacKeyword(const std::vector<std::string>& lines)
{
    const auto placeholder = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("%ZV_ZMAT%") != std::string::npos || line.find("%ZV_XYZ%") != std::string::npos;
    });
    // The placeholder must be at index 2 or later, so that keyword and title lines come before it.
    if (placeholder == lines.end() || placeholder - lines.begin() < 2) return false;
    const std::string_view first = TrimBlanks(lines.front());
    // A blank first line, or one starting with '#', '%', '$' or '&', is rejected.
    return !first.empty() && first.front() != '#' && first.front() != '%' && first.front() != '$' &&
           first.front() != '&';
}
