/*
 * Finds, lists, checks, assembles and saves job script templates. A template name is looked up
 * first in the user's "RemoteJob" folder, then in the shipped one. CheckValidCustomScript refuses
 * a template that lacks a marker or a version, or whose version is below a minimum.
 * SetStrTemplateScriptForRun reads and checks a template, drops its header section and puts the
 * program's queue header before the template body, then replaces aliases line by line. Editing and
 * saving write only to the user folder.
 */
#include "jobs/TemplateScript.h"
#include "fileio/Mol.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "#ZV_SCRIPT_HEADER";
constexpr const char* kBody = "#ZV_SCRIPT_BODY";
constexpr const char* kVersion = "#ZV VERSION";

// The first line equal to marker after trimming blanks, so indented markers still match; end()
// when there is none.
std::vector<std::string>::const_iterator Find(const std::vector<std::string>& lines, std::string_view marker)
{
    return std::find_if(lines.begin(), lines.end(),
                        [marker](const std::string& line) { return TrimBlanks(line) == marker; });
}

// One number per dotted part, including empty parts, since the loop also runs when start equals
// the size; a part that does not parse counts as 0. "11.10.0" gives {11, 10, 0}.
std::vector<long long> VersionNumbers(const std::string& version)
{
    std::vector<long long> numbers;
    size_t start = 0;
    while (start <= version.size()) {
        const size_t dot = std::min(version.find('.', start), version.size());
        numbers.push_back(ParseInt(version.substr(start, dot - start)).value_or(0));
        start = dot + 1;
    }
    return numbers;
}

// The error_code overload makes a missing or unreadable folder give an empty list instead of
// throwing.
std::vector<std::string> TxtFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

std::string GetPathTemplateScript(const std::string& name)
{
    // When neither file exists, the user path is returned, so a later read of it fails and the
    // caller reports the name.
    const std::string user = TEnv::GetUserPrefPath() + "RemoteJob/" + name;
    if (fs::exists(user)) return user;
    const std::string shipped = TEnv::GetRemoteJobPath() + name;
    return fs::exists(shipped) ? shipped : user;
}

std::vector<std::string> GetTemplateScriptList()
{
    // The set drops a name found in both folders and keeps the list sorted.
    std::set<std::string> names;
    for (const std::string& n : TxtFilesIn(TEnv::GetUserPrefPath() + "RemoteJob/")) names.insert(n);
    for (const std::string& n : TxtFilesIn(TEnv::GetRemoteJobPath())) names.insert(n);
    return {names.begin(), names.end()};
}

std::string GetVersionCustomScript(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line.starts_with(kVersion)) return std::string(TrimBlanks(std::string_view(line).substr(11)));
    return {};
}

bool CheckVersionNewerOrEqualTo(const std::string& version, const std::string& minimum)
{
    // The shorter list is padded with zeros, so "11.3" equals "11.3.0", and the vectors then
    // compare part by part: {11,10,0} >= {11,3,2} because 10 > 3.
    std::vector<long long> v = VersionNumbers(version), m = VersionNumbers(minimum);
    const size_t n = std::max(v.size(), m.size());
    v.resize(n);
    m.resize(n);
    return v >= m;
}

std::string CheckValidCustomScript(const std::vector<std::string>& lines, const std::string& minimumVersion,
                                   std::string& warning)
{
    // Cleared first, so a usable template with no old variables leaves warning empty.
    warning.clear();
    if (Find(lines, kHeader) == lines.end()) return "Template script must contain \"#ZV_SCRIPT_HEADER\"";
    if (Find(lines, kBody) == lines.end()) return "Template script must contain \"#ZV_SCRIPT_BODY\"";
    const std::string version = GetVersionCustomScript(lines);
    if (version.empty())
        return "Do not erase the line with \"#ZV VERSION\" in the script file. Please generate a new script file again.";
    // An empty minimum skips the version check.
    if (!minimumVersion.empty() && !CheckVersionNewerOrEqualTo(version, minimumVersion))
        return "Specified script file is no longer supported.Please generate a new script file again.";
    // Any line with $np or $id only sets the warning; the template is still accepted.
    for (const std::string& line : lines)
        if (line.find("$np") != std::string::npos || line.find("$id") != std::string::npos)
            warning = "Warning: The script file has $np or $id and they are no longer supported.";
    return {};
}

std::vector<std::string> RemoveZvScriptHeader(const std::vector<std::string>& lines)
{
    const auto header = Find(lines, kHeader);
    const auto body = Find(lines, kBody);
    // Without both markers in order, the lines come back unchanged.
    if (header == lines.end() || body == lines.end() || body < header) return lines;
    std::vector<std::string> out(lines.begin(), header);
    // The copy restarts at the body marker itself, so that line stays and
    // SetStrTemplateScriptForRun can find it again in the result.
    out.insert(out.end(), body, lines.end());
    return out;
}

std::optional<std::vector<std::string>> SetStrTemplateScriptForRun(const std::string& name, EJobType queue,
                                                                   const RJobAliases& aliases,
                                                                   const std::string& minimumVersion)
{
    std::vector<std::string> lines;
    if (!ReadFileLines(GetPathTemplateScript(name), lines)) {
        ShowMessage("ERROR: Template script (" + name + ") was not found", EMsgType::Error);
        return std::nullopt;
    }
    std::string warning;
    const std::string refusal = CheckValidCustomScript(lines, minimumVersion, warning);
    if (!refusal.empty()) {
        ShowMessage(refusal, EMsgType::Error);
        return std::nullopt;
    }
    if (!warning.empty()) ShowMessage(warning, EMsgType::Warning);
    const std::vector<std::string> kept = RemoveZvScriptHeader(lines);
    // The marker is present here because validation required it.
    const auto body = Find(kept, kBody);
    // The template lines before the body marker: after RemoveZvScriptHeader, these are its lines
    // before its header.
    std::vector<std::string> script(kept.begin(), body);
    const std::vector<std::string> header = GetRemoteScriptHeader(queue);
    // The template's own first lines (shebang, queue directives) replace the
    // program's shebang.
    auto from = Find(header, kHeader);
    // With no template lines before the header, the program's whole header is used, including its
    // own lines before its marker; otherwise it is used from its marker on. When the program's
    // header has no marker, Find yields end and none of it is added.
    if (script.empty()) from = header.begin();
    script.insert(script.end(), from, header.end());
    // The body is appended from its marker line to the end.
    script.insert(script.end(), body, kept.end());
    for (std::string& line : script) {
        // One alias that cannot be replaced discards the whole script.
        const std::optional<std::string> replaced = ReplaceAlias(line, aliases);
        if (!replaced) return std::nullopt;
        line = *replaced;
    }
    return script;
}

bool SaveRemoteScriptTemplate(const std::string& name, const std::vector<std::string>& lines)
{
    const std::string folder = TEnv::GetUserPrefPath() + "RemoteJob/";
    // Only the user folder is checked, so a new template may take a shipped template's name and
    // then shadows it in lookups.
    if (fs::exists(folder + name)) {
        ShowMessage(name + " already exists in user preference folder. Enter a different name.", EMsgType::Error);
        return false;
    }
    std::error_code ec;
    // A failure here is not reported itself; the write below then fails and reports the path.
    fs::create_directories(folder, ec);
    std::string text;
    // Every line, the last included, ends with "\n".
    for (const std::string& line : lines) text += line + "\n";
    if (WriteFileAtomically(folder + name, text)) return true;
    ShowMessage("ERROR: Cannot write " + folder + name, EMsgType::Error);
    return false;
}

std::string GetTemplateScriptForEditing(const std::string& name)
{
    const std::string user = TEnv::GetUserPrefPath() + "RemoteJob/" + name;
    std::error_code ec;
    // With the error_code overload, an error while checking counts as the file not existing.
    if (fs::exists(user, ec)) return user;
    const std::string shipped = TEnv::GetRemoteJobPath() + name;
    if (!fs::exists(shipped, ec)) {
        ShowMessage("ERROR: Template script (" + name + ") was not found", EMsgType::Error);
        return {};
    }
    fs::create_directories(fs::path(user).parent_path(), ec);
    // The user copy did not exist at the check above, so copy_file's default options do not meet
    // an existing target there.
    if (!fs::copy_file(shipped, user, ec)) {
        ShowMessage("ERROR: Cannot write " + user, EMsgType::Error);
        return {};
    }
    return user;
}
