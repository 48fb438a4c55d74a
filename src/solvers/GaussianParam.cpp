/*
 * Holds the settings of a Gaussian input as named items and converts between them and input
 * keyword lines: Link 0 lines, route, title, charge/multiplicity, geometry placeholder and
 * trailing text. The constructor registers every item through DeclareItems. GetRoute,
 * GetKeywordBase and GetKeyword build the text from item values. SetFromKeyword parses it back,
 * first restoring defaults so items missing from the text lose their old values.
 * SetFromStoredKeyword splits stored lines at the placeholder, and Reset loads a default file or
 * the built-in keywords.
 */
#include "solvers/GaussianParam.h"
#include "fileio/TextRecords.h"
#include "solvers/OutputText.h"
#include "solvers/RouteWrap.h"

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> Choices(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

// "" followed by 1 to 10 and then 12 to 40 in steps of 2, which makes 26 entries.
std::vector<std::string> NprocChoices()
{
    std::vector<std::string> choices{""};
    for (int n = 1; n <= 10; ++n) choices.push_back(std::to_string(n));
    for (int n = 12; n <= 40; n += 2) choices.push_back(std::to_string(n));
    return choices;
}

// "" plus one PCM and one SMD entry per solvent: 21 solvents give 43 entries.
std::vector<std::string> ScrfChoices()
{
    std::vector<std::string> choices{""};
    for (const char* solvent : {"Water", "CH3CN", "DMSO", "CH3OH", "Ethanol", "Isoquinoline", "Quinoline", "Chloroform",
                                "Ether", "CH2Cl2", "CH2ClCH2Cl", "CCl4", "C6H6", "C6H5CH3", "ChloroBenzene", "CH3NO2",
                                "Heptane", "CycloHexane", "Aniline", "Acetone", "THF"}) {
        choices.push_back(std::string("scrf=(pcm,solvent=") + solvent + ")");
        choices.push_back(std::string("scrf=(smd,solvent=") + solvent + ")");
    }
    return choices;
}

// Inclusive at both ends, and empty when from > to; CHARGE gets the 7 values from -3 to 3.
std::vector<std::string> RangeChoices(int from, int to)
{
    std::vector<std::string> choices;
    for (int n = from; n <= to; ++n) choices.push_back(std::to_string(n));
    return choices;
}

bool IsBlank(const std::string& line) { return Trimmed(line).empty(); }

// "(a,b)" -> "a,b": one enclosing pair of parentheses removed.
std::string Unparenthesised(std::string text)
{
    // Both ends must be parentheses: "(a,b" stays as it is and "()" becomes "".
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') return text.substr(1, text.size() - 2);
    return text;
}

// "opt=(ts,calcfc)" gives "(ts,calcfc)"; a word with no '=' gives "".
std::string AfterEquals(const std::string& word)
{
    const size_t eq = word.find('=');
    return eq == std::string::npos ? "" : word.substr(eq + 1);
}

bool IsWordOrOption(const std::string& word, const std::string& name)
{
    // Matches the bare word or the word with options, so "td" matches "td=(nstates=10)" but not
    // "tda".
    return word == name || word.starts_with(name + "=") || word.starts_with(name + "(");
}

} // namespace

// m_nproc and m_bindings are set in the initialiser list, so they are ready when DeclareItems uses
// them for the NPROC default and the item bindings.
TGaussianParam::TGaussianParam(int nproc, TBindings bindings)
    : TParamCommon("TRUE", "FALSE"), m_nproc(nproc), m_bindings(std::move(bindings))
{
    SetSolver(ERemoteSolver::SOLVER_G16);
    SetFileTag("gauset");
    DeclareItems();
}

void TGaussianParam::AddItem(const std::string& key, const std::string& value, std::vector<std::string> choices,
                             bool memo)
{
    const auto bound = m_bindings.find(key);
    // A key with no binding gets a default RBinding, which gives no label and no control.
    const RBinding binding = bound == m_bindings.end() ? RBinding{} : bound->second;
    // Without a memo control the hint marks the item as multi-line.
    const std::string hint = memo && !binding.control ? std::string(kHintVirtualMemo) : "";
    TParamCommon::Add(key, value, choices, hint, kParamPortable, binding.label, binding.control);
}

void TGaussianParam::DeclareItems()
{
    // Items added through this lambda are never multi-line; LINK0, TEXT2 and COMMENT are added
    // with memo set.
    const auto Add = [this](const std::string& key, const std::string& value, std::vector<std::string> choices = {}) {
        AddItem(key, value, std::move(choices));
    };
    // Flags start as the false text given to the base constructor.
    const auto AddFlag = [this](const char* key) { AddItem(key, FalseText()); };
    AddFlag("EXT_SIM");
    Add("NPROC", std::to_string(m_nproc), NprocChoices());
    AddItem("LINK0", "", {}, true);
    AddItem("TEXT2", "", {}, true);
    AddItem("COMMENT", "", {}, true);
    Add("PRINT", "", Choices({"", "p", "t", "n"}));
    Add("HAMILTO", "", Choices({"", "HF", "B3LYP", "B3PW91", "PBEPBE", "PBE1PBE", "wB97X", "wB97XD", "M06", "M062X",
                                "cam-B3LYP", "APF", "APFD", "MP2", "MP4", "CIS", "CISD", "CCD", "CCSD", "AM1", "PM3",
                                "PM3MM", "PM6", "PM7", "INDO", "ZINDO", "ZINDO(nstates=10)", "CNDO", "GVB"}));
    Add("BASIS", "", Choices({"", "STO-3G", "3-21G", "3-21G*", "6-31G", "6-31G*", "6-31+G", "6-31+G*", "6-31+G**",
                              "6-31++G**", "6-311G", "6-311G*", "6-311+G", "6-311+G*", "6-311+G**", "6-311++G**", "D95",
                              "D95V", "LANL2MB", "LANL2DZ", "SDD", "TZV", "cc-pVDZ", "cc-pVTZ", "cc-pVQZ", "cc-pV5Z",
                              "cc-pV6Z", "aug-cc-pVDZ", "aug-cc-pVTZ", "aug-cc-pVQZ", "aug-cc-pV5Z", "aug-cc-pV6Z", "GEN",
                              "GENECP"}));
    Add("POP", "", Choices({"", "none", "minimal", "regular", "full", "mk", "chelp", "chelpg", "(full,chelp)",
                            "(full,chelpg)", "(full,npa)"}));
    Add("CALCTYPE", "", Choices({"", "opt", "opt=z-matrix", "opt=modredundant", "opt=(ts,noeigentest,calcfc)",
                                 "opt=tight", "opt=loose", "irc=(forward,maxpoint=20,stepsize=5,calcfc)",
                                 "irc=(reverse,maxpoint=20,stepsize=5,calcfc)"}));
    Add("OPTCYC", "", Choices({"", "100", "200", "400"}));
    Add("FREQ", "", Choices({"", "freq", "freq=raman", "freq=vcd", "freq=noraman", "freq=nraman", "freq=nnraman",
                             "freq=hp"}));
    Add("CHARGE", "0", RangeChoices(-3, 3));
    Add("MULTIPLICITY", "1", RangeChoices(1, 8));
    Add("ONIOMCM", "");
    Add("TD", "", Choices({"", "td", "td=(nstates=10)", "td=(50-50,nstates=10)", "td=(triplets)",
                           "td=(triplets,nstates=10)"}));
    Add("NMR", "", Choices({"", "nmr", "nmr=giao", "nmr=csgt", "nmr=igaim"}));
    Add("SCF", "", Choices({"", "scf=tight", "scf=qc", "scf=xqc", "scf=vshift"}));
    Add("SCRF", "", ScrfChoices());
    Add("DISPERSION", "", Choices({"", "pdf", "gd2", "gd3", "gd3bj"}));
    for (const char* flag : {"GFINPUT", "GFPRINT", "NOSYMM", "GUESSREAD", "GEOMCHECK", "FCHK"}) AddFlag(flag);
    Add("OTHERS", "");
    Add("FORMAT", "XYZ", Choices({"XYZ", "Z-Matrix"}));
}

// Example: PRINT "p", HAMILTO "B3LYP", BASIS "6-31G*" start the route with "#p B3LYP/6-31G*". A
// method that needs no basis, or an empty basis, writes the method alone.
std::string TGaussianParam::GetRoute() const
{
    const std::string method = GetValStr("HAMILTO");
    const std::string basis = GetValStr("BASIS");
    std::string route = "#" + GetValStr("PRINT") + " " +
                        (DoNeedBasis(method) && !basis.empty() ? method + "/" + basis : method);
    std::string job;
    // ZINDO methods get no job keyword, so CALCTYPE and OPTCYC are left out.
    if (!LowerCase(method).starts_with("zindo")) {
        job = GetValStr("CALCTYPE");
        const std::string cycles = GetValStr("OPTCYC");
        if ((job == "opt" || job.starts_with("opt=")) && !cycles.empty()) {
            const std::string options = Unparenthesised(AfterEquals(job));
            // OPTCYC is folded into the opt options: "opt" with 100 gives "opt=(maxcyc=100)", and
            // "opt=(ts,calcfc)" gives "opt=(ts,calcfc,maxcyc=100)". IRC jobs are written
            // unchanged.
            job = options.empty() ? "opt=(maxcyc=" + cycles + ")" : "opt=(" + options + ",maxcyc=" + cycles + ")";
        }
    }
    route += " " + job;
    const auto text = [&](const char* key, const std::string& prefix) {
        const std::string value = GetValStr(key);
        if (!value.empty()) route += prefix + value;
    };
    const auto flag = [&](const char* key, const char* word) {
        if (GetValBool(key)) route += word;
    };
    text("POP", " pop=");
    flag("GFINPUT", " gfinput");
    flag("GFPRINT", " gfprint");
    text("FREQ", " ");
    text("TD", " ");
    text("NMR", " ");
    text("SCF", " ");
    text("DISPERSION", " empiricaldispersion=");
    text("SCRF", " ");
    flag("NOSYMM", " nosymm");
    flag("GUESSREAD", " guess=read");
    flag("GEOMCHECK", " geom=check");
    flag("FCHK", " fchk");
    route += " " + GetValStr("OTHERS");
    return route;
}

std::vector<std::string> TGaussianParam::GetKeywordBase() const
{
    std::vector<std::string> lines;
    const std::string nproc = Trimmed(GetValStr("NPROC"));
    // %nprocshared is written only when NPROC holds more than blanks.
    if (!nproc.empty()) lines.push_back("%nprocshared=" + nproc);
    // LINK0 and COMMENT lines are copied up to their first empty line, so a blank inside them cuts
    // the rest.
    for (const std::string& line : GetValSL("LINK0")) {
        if (line.empty()) break;
        lines.push_back(line);
    }
    for (const std::string& line : WrapRoute(GetRoute())) lines.push_back(line);
    lines.emplace_back();
    for (const std::string& line : GetValSL("COMMENT")) {
        if (line.empty()) break;
        lines.push_back(line);
    }
    lines.emplace_back();
    // Charge, multiplicity and any ONIOM layer values go on one line.
    lines.push_back(GetValStr("CHARGE") + " " + GetValStr("MULTIPLICITY") + " " + GetValStr("ONIOMCM"));
    return lines;
}

std::vector<std::string> TGaussianParam::GetKeyword() const
{
    std::vector<std::string> lines = GetKeywordBase();
    // With geom=check, a blank line stands where the geometry would go; otherwise a placeholder by
    // FORMAT is written, which SetFromStoredKeyword later splits on.
    if (GetValBool("GEOMCHECK")) lines.emplace_back();
    else lines.push_back(GetValStr("FORMAT") == "XYZ" ? "%ZV_XYZ%" : "%ZV_ZMAT%");
    for (const std::string& line : GetValSL("TEXT2")) lines.push_back(line);
    return lines;
}

void TGaussianParam::SetFromKeyword(const std::vector<std::string>& text, const std::vector<std::string>& text2)
{
    SetDefaultAll();
    // After the defaults, NPROC is cleared so it is set only when the text has a %nproc line. The
    // six-character test also matches %nprocshared.
    SetVal("NPROC", std::string());
    size_t i = 0;
    std::vector<std::string> link0;
    // Sections are separated by single blank lines: Link 0 lines end at a blank or at the '#'
    // line, and the route runs to the next blank.
    for (; i < text.size() && !IsBlank(text[i]) && !text[i].starts_with("#"); ++i) {
        if (LowerCase(text[i].substr(0, 6)) == "%nproc") SetVal("NPROC", Trimmed(AfterEquals(text[i])));
        else link0.push_back(text[i]);
    }
    SetVal("LINK0", link0);
    std::string route;
    for (; i < text.size() && !IsBlank(text[i]); ++i) {
        std::string line = Trimmed(text[i]);
        // A '#' at the start of a continuation line is dropped so that route words are not split.
        if (!route.empty() && line.starts_with("#")) line.erase(0, 1);
        route += (route.empty() ? "" : " ") + line;
    }
    std::vector<std::string> comment;
    // ++i steps over the blank line after the route, and the ++i below steps over the one after
    // the title.
    for (++i; i < text.size() && !IsBlank(text[i]); ++i) comment.push_back(text[i]);
    SetVal("COMMENT", comment);
    if (++i < text.size()) {
        const auto words = SplitTokens(text[i]);
        if (!words.empty()) SetVal("CHARGE", std::string(words[0]));
        if (words.size() > 1) SetVal("MULTIPLICITY", std::string(words[1]));
        std::string rest;
        // Words after the second are kept in ONIOMCM: "0 1 0 1" gives charge 0, multiplicity 1 and
        // ONIOMCM "0 1".
        for (size_t k = 2; k < words.size(); ++k) rest += (k > 2 ? " " : "") + std::string(words[k]);
        SetVal("ONIOMCM", rest);
    }

    std::string others;
    int count = 0;
    const std::string lowerRoute = LowerCase(route);
    // The route is lowercased, so stored values are lowercase too. At most 100 words are read.
    for (std::string_view w : SplitTokens(lowerRoute)) {
        if (++count > 100) break;
        std::string word(w);
        // Word order matters here. Print levels come first. Semi-empirical names are caught before
        // the '/' test, and words containing "iop" are kept out of method/basis.
        if (word == "#" || word == "#p" || word == "#t" || word == "#n") SetVal("PRINT", word.substr(1));
        else if (!DoNeedBasis(word)) SetVal("HAMILTO", word);
        else if (word.find('/') != std::string::npos && word.find("iop") == std::string::npos) {
            std::string method = word.substr(0, word.find('/'));
            if (method.starts_with("#")) method.erase(0, 1);
            SetVal("HAMILTO", method);
            SetVal("BASIS", word.substr(word.find('/') + 1));
        } else if (word == "opt" || word.starts_with("opt=") || word.starts_with("opt(") || IsWordOrOption(word, "irc")) {
            // "opt(ts)" is stored as "opt=(ts)", so the option split below finds the '='.
            if (word.starts_with("opt(")) word = "opt=(" + word.substr(4);
            SetVal("CALCTYPE", word);
        } else if (word.starts_with("optcyc=")) SetVal("OPTCYC", AfterEquals(word));
        else if (word.starts_with("pop=")) SetVal("POP", AfterEquals(word));
        else if (word == "gfprint") SetVal("GFPRINT", true);
        else if (word == "gfinput") SetVal("GFINPUT", true);
        else if (word.starts_with("freq")) SetVal("FREQ", word);
        else if (IsWordOrOption(word, "td")) SetVal("TD", word);
        else if (IsWordOrOption(word, "nmr")) SetVal("NMR", word);
        else if (word.starts_with("scf=")) SetVal("SCF", word);
        else if (IsWordOrOption(word, "empiricaldispersion")) SetVal("DISPERSION", AfterEquals(word));
        else if (IsWordOrOption(word, "scrf")) SetVal("SCRF", word);
        else if (word == "nosymm" || word == "nosym") SetVal("NOSYMM", true);
        else if (word == "guess=read") SetVal("GUESSREAD", true);
        else if (word.starts_with("geom=check")) SetVal("GEOMCHECK", true);
        else if (word == "fchk" || word == "formcheck") SetVal("FCHK", true);
        else others += word + " ";
    }
    SetVal("OTHERS", others);

    // The cycle limit lives in OPTCYC, the rest of the options in CALCTYPE.
    const std::string calc = GetValStr("CALCTYPE");
    const size_t eq = calc.find('=');
    if (eq != std::string::npos) {
        std::vector<std::string> kept;
        std::string options = Unparenthesised(calc.substr(eq + 1));
        size_t start = 0;
        // This undoes GetRoute's folding. "opt=(ts,maxcyc=50,calcfc)" sets OPTCYC to 50 and leaves
        // "opt=(ts,calcfc)". A single remaining option loses its parentheses ("opt=tight"), and
        // none leaves "opt". A maxcyc here wins over an earlier optcyc= word.
        for (int part = 0; part < 100 && start <= options.size(); ++part) {
            const size_t comma = options.find(',', start);
            const std::string item = options.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (item.starts_with("maxcyc")) SetVal("OPTCYC", AfterEquals(item));
            else if (!item.empty()) kept.push_back(item);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        std::string joined;
        for (const std::string& item : kept) joined += (joined.empty() ? "" : ",") + item;
        if (kept.size() > 1) joined = "(" + joined + ")";
        SetVal("CALCTYPE", calc.substr(0, eq) + (joined.empty() ? "" : "=" + joined));
    }
    SetVal("TEXT2", text2);
}

std::string TGaussianParam::GetSample() const
{
    const auto lines = GetValSL("COMMENT");
    // The sample is the last COMMENT line, or "" when there is none.
    return lines.empty() ? "" : lines.back();
}

bool TGaussianParam::DoNeedBasis(const std::string& method)
{
    // Case-insensitive. The listed semi-empirical names must match exactly, while ZINDO matches by
    // prefix so "zindo(nstates=10)" needs no basis either. Every other word, unknown ones
    // included, needs a basis.
    const std::string lower = LowerCase(method);
    if (lower.starts_with("zindo")) return false;
    for (const char* m : {"am1", "pm3", "pm3mm", "pm6", "pm7", "indo", "cndo"})
        if (lower == m) return false;
    return true;
}

std::vector<std::string> TGaussianParam::GetInitialKeyword(int nproc)
{
    // Parsed by SetFromKeyword, the first line sets NPROC, the second goes to LINK0, the route
    // sets HAMILTO b3lyp, BASIS 6-31g*, CALCTYPE opt, POP full and GFPRINT, and " 0 1" sets charge
    // 0 and multiplicity 1.
    return {"%nproc=" + std::to_string(nproc), "!%chk=temp", "# B3LYP/6-31G* OPT POP=FULL GFPRINT", "", "Zelvane", "",
            " 0 1"};
}

std::vector<std::string> TGaussianParam::GetKeywordDefault(const std::string& folder, int nproc)
{
    std::vector<std::string> lines;
    // folder is joined to kDefaultFile with nothing between them, so it must end in a separator.
    const std::string file = folder + kDefaultFile;
    std::error_code ec;
    // The error_code form of exists does not throw; a missing or unreadable file falls back to the
    // built-in keywords.
    if (std::filesystem::exists(file, ec) && ReadTextLines(file, lines)) return lines;
    return GetInitialKeyword(nproc);
}

void TGaussianParam::SetFromStoredKeyword(const std::vector<std::string>& keyword)
{
    std::vector<std::string> before, after;
    bool seen = false;
    for (const std::string& line : keyword) {
        // Only the first placeholder splits the lines; lines before it are parsed as keywords, and
        // every line after it becomes TEXT2.
        if (!seen && (line.find("%ZV_XYZ%") != std::string::npos || line.find("%ZV_ZMAT%") != std::string::npos)) {
            seen = true;
            continue;
        }
        (seen ? after : before).push_back(line);
    }
    // One blank line right after the placeholder is dropped.
    if (!after.empty() && after.front().empty()) after.erase(after.begin());
    SetFromKeyword(before, after);
}

// TEXT2 is cleared on reset.
void TGaussianParam::Reset(const std::string& folder) { SetFromKeyword(GetKeywordDefault(folder, m_nproc), {}); }

bool IsGaussianKeyword(const std::vector<std::string>& lines)
{
    // The first line that starts with '%' or '#' decides true; a line starting with '&' or '$' (or
    // with one space before either) decides false if it comes first. Other lines are skipped, and
    // with no deciding line the answer is false.
    for (const std::string& line : lines) {
        if (line.starts_with("%") || line.starts_with("#")) return true;
        if (line.starts_with("&") || line.starts_with(" &") || line.starts_with(" $") || line.starts_with("$"))
            return false; // another solver's namelist or group
    }
    return false;
}
