/*
 * Finds UPF pseudopotential files and picks one for each species of a structure. Folders gives the
 * search order. FindAll scans those folders and reads each file's header through ReadHeader.
 * Ranked orders an element's candidates by the user's priority list, then by pseudopotential type,
 * then by file name. Configure ties these together: it fills each species' empty "Pseudo"
 * attribute with the top-ranked file when there is one, and may point PSEUDODIR at that file's
 * folder.
 */
#include "solvers/QEPseudo.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "solvers/QEOutputFile.h"
#include "solvers/QEParams.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// ReadHeader stops after this many lines, so header fields further down a file are never seen.
constexpr int kHeaderLines = 400;

// The value of attribute name="..." on a line.
std::optional<std::string> Attribute(const std::string& line, const std::string& name)
{
    // The match must start the line or follow a blank, tab or '<', so asking for "type" skips the
    // tail of pseudo_type="US".
    const std::string key = name + "=\"";
    size_t at = line.find(key);
    while (at != std::string::npos && at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t' && line[at - 1] != '<')
        at = line.find(key, at + 1);
    if (at == std::string::npos) return std::nullopt;
    const size_t start = at + key.size();
    const size_t end = line.find('"', start);
    if (end == std::string::npos) return std::nullopt;
    return std::string(TrimBlanks(std::string_view(line).substr(start, end - start)));
}

// Rejoins the tokens SplitTokens finds with single blanks, so "  PBE   PBE " becomes "PBE PBE".
std::string Squeezed(std::string_view text)
{
    std::string out;
    for (const std::string_view t : SplitTokens(text)) out += (out.empty() ? "" : " ") + std::string(t);
    return out;
}

double NumberAfterColon(const std::string& line)
{
    // With no colon, find gives npos and npos + 1 wraps to 0, so the whole line is read. A missing
    // or unparsable first token gives 0.
    const std::vector<std::string_view> t = SplitTokens(std::string_view(line).substr(line.find(':') + 1));
    return t.empty() ? 0 : ParseDouble(t.front()).value_or(0);
}

// Lower ranks sort first in Ranked: NC and SL, then US and USPP, then PAW, then any other type,
// including an empty one.
int TypeRank(const std::string& type)
{
    if (type == "NC" || type == "SL") return 0;
    if (type == "US" || type == "USPP") return 1;
    if (type == "PAW") return 2;
    return 3;
}

} // namespace

std::vector<std::string> TQEPseudo::Folders()
{
    std::vector<std::string> folders;
    // Order matters because FindAll keeps only the first file of each name. The environment folder
    // shadows the user folder, which shadows the system one.
    if (const char* env = std::getenv("ESPRESSO_PSEUDO"); env && *env) folders.emplace_back(env);
    folders.push_back(TEnv::GetUserPrefPath() + "pseudo");
    folders.emplace_back("/usr/share/espresso/pseudo");
    return folders;
}

std::optional<RQEPseudoInfo> TQEPseudo::ReadHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    RQEPseudoInfo info;
    info.file = fs::path(path).filename().string();
    info.folder = fs::path(path).parent_path().string();
    bool upf = false, v1Header = false;
    int v1Line = 0;
    std::string line;
    for (int n = 0; n < kHeaderLines && std::getline(in, line); ++n) {
        // Drops the CR of CRLF files so attribute values and tag tests match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("<PP_INFO") != std::string::npos || line.find("<UPF") != std::string::npos) upf = true;
        // A bare "<PP_HEADER>" marks the old layout. v1Line then counts from the tag line, so the
        // element is read two lines below it and the type three below.
        if (line.find("<PP_HEADER") != std::string::npos) {
            upf = true;
            v1Header = line.find("<PP_HEADER>") != std::string::npos;
            v1Line = 0;
        }
        if (const auto v = Attribute(line, "element")) info.element = *v;
        if (const auto v = Attribute(line, "functional")) info.functional = Squeezed(*v);
        if (const auto v = Attribute(line, "pseudo_type")) info.type = *v;
        if (const auto v = Attribute(line, "wfc_cutoff")) info.wfcCutoff = ParseDouble(*v).value_or(info.wfcCutoff);
        if (const auto v = Attribute(line, "rho_cutoff")) info.rhoCutoff = ParseDouble(*v).value_or(info.rhoCutoff);
        // These text hints fill a cutoff only while no attribute has set it.
        if (line.find("Suggested minimum cutoff for wavefunctions:") != std::string::npos && info.wfcCutoff == 0)
            info.wfcCutoff = NumberAfterColon(line);
        if (line.find("Suggested minimum cutoff for charge density:") != std::string::npos && info.rhoCutoff == 0)
            info.rhoCutoff = NumberAfterColon(line);
        if (v1Header) {
            // Old layout: value first, its description after.
            const std::vector<std::string_view> t = SplitTokens(line);
            if (v1Line == 2 && !t.empty()) info.element = std::string(t[0]);
            if (v1Line == 3 && !t.empty()) info.type = std::string(t[0]);
            if (line.find("Exchange-Correlation functional") != std::string::npos)
                info.functional = Squeezed(line.substr(0, line.find("Exchange-Correlation")));
            if (line.find("Suggested cutoff for wfc and rho") != std::string::npos && t.size() >= 2) {
                info.wfcCutoff = ParseDouble(t[0]).value_or(0);
                info.rhoCutoff = ParseDouble(t[1]).value_or(0);
            }
            ++v1Line;
        }
        // Stops at the header's end. That is the closing tag or, in the attribute layout, the
        // first "/>" once an element is known, which closes the self-closing tag.
        if (line.find("</PP_HEADER>") != std::string::npos ||
            (!v1Header && upf && line.find("/>") != std::string::npos && !info.element.empty()))
            break;
    }
    // Files without any UPF marker are rejected. The element is normalized by QEElementOfLabel,
    // taken from the file name when the header gives none, and the file is dropped if that yields
    // nothing.
    if (!upf) return std::nullopt;
    if (info.element.empty()) info.element = QEElementOfLabel(info.file);
    else info.element = QEElementOfLabel(info.element);
    if (info.element.empty()) return std::nullopt;
    return info;
}

std::vector<RQEPseudoInfo> TQEPseudo::FindAll(const std::vector<std::string>& folders)
{
    std::vector<RQEPseudoInfo> all;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::vector<fs::path> files;
        // The error_code overload makes a missing or unreadable folder yield no entries instead of
        // throwing.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::string ext = entry.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The extension is lowercased first, so ".UPF" and ".upf" both count.
            if (ext == ".upf" && entry.is_regular_file(ec)) files.push_back(entry.path());
        }
        // Directory order is unspecified; sorting makes shadowing and result order repeatable.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // A name is marked seen before its header is read, so even a file ReadHeader rejects
            // hides same-named files in later folders.
            if (!seen.insert(file.filename().string()).second) continue;
            if (auto info = ReadHeader(file.string())) all.push_back(std::move(*info));
        }
    }
    return all;
}

std::vector<std::string> TQEPseudo::ReadPriorityList()
{
    std::vector<std::string> names;
    // A missing file leaves the stream failed and yields an empty list.
    std::ifstream in(TEnv::GetUserPrefPath() + kPriorityFile);
    for (std::string line; std::getline(in, line);) {
        const std::string name(TrimBlanks(line));
        // Blank lines and lines starting with '#' after trimming are skipped.
        if (!name.empty() && name.front() != '#') names.push_back(name);
    }
    return names;
}

bool TQEPseudo::SavePriorityList(const std::vector<std::string>& names)
{
    std::string text;
    // One name per line, the layout ReadPriorityList reads back.
    for (const std::string& n : names) text += n + "\n";
    return WriteFileAtomically(TEnv::GetUserPrefPath() + kPriorityFile, text);
}

std::vector<RQEPseudoInfo> TQEPseudo::Ranked(const std::vector<RQEPseudoInfo>& all, const std::string& element,
                                             const std::vector<std::string>& priority)
{
    std::vector<RQEPseudoInfo> found;
    for (const RQEPseudoInfo& info : all)
        if (info.element == element) found.push_back(info);
    // Files absent from the priority list get priority.size() and follow every listed one. Ties
    // fall to TypeRank, then the file name. With an empty list, a PAW x.UPF (0, 2) follows an NC
    // y.UPF (0, 0). Listing x.UPF gives it (0, 2) against y's (1, 0), so x leads.
    auto rank = [&](const RQEPseudoInfo& info) {
        const auto at = std::find(priority.begin(), priority.end(), info.file);
        return std::make_tuple(at - priority.begin(), TypeRank(info.type), info.file);
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const RQEPseudoInfo& a, const RQEPseudoInfo& b) { return rank(a) < rank(b); });
    return found;
}

bool TQEPseudo::Configure(const TMainModel& model, TQEParams& param)
{
    const std::vector<RQEPseudoInfo> all = FindAll(Folders());
    const std::vector<std::string> priority = ReadPriorityList();
    std::vector<std::string> missing;
    std::string folder;
    for (const std::string& label : QESpeciesLabels(model)) {
        TQEAttr& attr = param.AttrFor(label);
        // A pseudopotential already set is kept; only empty ones are filled.
        if (!attr.Get("Pseudo").empty()) continue;
        const std::vector<RQEPseudoInfo> ranked = Ranked(all, QEElementOfLabel(label), priority);
        if (ranked.empty()) {
            missing.push_back(label);
            continue;
        }
        attr.values["Pseudo"] = ranked.front().file;
        // PSEUDODIR may only be set to the folder of the first file chosen in this call.
        if (folder.empty()) folder = ranked.front().folder;
    }
    // PSEUDODIR is reset only when the first species' file, chosen now or set before, is absent
    // there. A nonempty folder implies at least one species, and AttrFor made its record, so
    // front() and Attr are usable.
    if (!folder.empty() && !fs::exists(fs::path(param.GetValStr("PSEUDODIR")) / param.Attr(QESpeciesLabels(model).front())->Get("Pseudo")))
        param.SetVal("PSEUDODIR", folder);
    // Species with no candidate stay unset while the others keep their choices; the message lists
    // them and the call returns false.
    if (missing.empty()) return true;
    std::string names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    ShowMessage("Some elements have not been configured. Open [Solid]-[Quantum ESPRESSO]-[Configure]. (" + names + ")",
                EMsgType::Error);
    return false;
}
