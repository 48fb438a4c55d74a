#include "jobs/JMQueue.h"
#include "jobs/Env.h"
#include "jobs/JobScript.h"
#include "jobs/ProcessRunner.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A quoted word at pos (advanced past it); nullopt when not one.
std::optional<std::string> ReadQuoted(const std::string& line, size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string word;
    for (++pos; pos < line.size(); ++pos) {
        if (line[pos] == '\\' && pos + 1 < line.size()) {
            word += line[++pos];
        } else if (line[pos] == '"') {
            ++pos;
            return word;
        } else {
            word += line[pos];
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadWord(const std::string& line, size_t& pos)
{
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (end == pos) return std::nullopt;
    std::string word = line.substr(pos, end - pos);
    pos = end;
    return word;
}

bool SkipBlank(const std::string& line, size_t& pos)
{
    if (pos >= line.size() || line[pos] != ' ') return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return true;
}

} // namespace

std::string FormatJMRequest(const RJMRequest& r)
{
    std::string line = std::to_string(r.m_code) + " " + std::to_string(r.m_nProc) + " " + Quoted(r.m_user) + " " +
                       Quoted(r.m_path);
    if (r.IsProjectJob()) line += " " + r.m_job;
    return line + "\n";
}

std::optional<RJMRequest> ParseJMRequest(const std::string& text, std::string& error)
{
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    RJMRequest r;
    size_t pos = 0;
    const std::optional<std::string> code = ReadWord(line, pos);
    const std::optional<long long> codeValue = code ? ParseInt(*code) : std::nullopt;
    if (!codeValue || *codeValue != 5) {
        error = "the request code must be 5";
        return std::nullopt;
    }
    r.m_code = 5;
    std::optional<std::string> nProc;
    if (!SkipBlank(line, pos) || !(nProc = ReadWord(line, pos)) || !ParseInt(*nProc) || *ParseInt(*nProc) < 1 ||
        *ParseInt(*nProc) > 100000) {
        error = "the process count must be a whole number of at least 1";
        return std::nullopt;
    }
    r.m_nProc = static_cast<int>(*ParseInt(*nProc));
    std::optional<std::string> user, path;
    if (!SkipBlank(line, pos) || !(user = ReadQuoted(line, pos)) || !SkipBlank(line, pos) ||
        !(path = ReadQuoted(line, pos)) || path->empty()) {
        error = "expected the user and the path in double quotes";
        return std::nullopt;
    }
    r.m_user = *user;
    r.m_path = *path;
    if (pos < line.size()) {
        std::optional<std::string> job;
        if (!SkipBlank(line, pos) || !(job = ReadWord(line, pos)) || pos != line.size()) {
            error = "unexpected text after the path";
            return std::nullopt;
        }
        r.m_job = *job;
    }
    return r;
}

std::optional<RJMStopRequest> ParseJMStopLine(const std::string& text)
{
    std::string line(TrimBlanks(text));
    const size_t mark = line.find(" abort ");
    if (mark == std::string::npos || mark == 0) return std::nullopt;
    RJMStopRequest stop{line.substr(0, mark), std::string(TrimBlanks(line.substr(mark + 7)))};
    if (stop.m_projFile.size() >= 2 && stop.m_projFile.front() == '"' && stop.m_projFile.back() == '"')
        stop.m_projFile = stop.m_projFile.substr(1, stop.m_projFile.size() - 2);
    if (stop.m_projFile.empty()) return std::nullopt;
    return stop;
}

std::string JMRequestFile(const std::string& queueDir, int n, const char* ext)
{
    return (fs::path(queueDir) / ("zelvanjm_" + std::to_string(n) + ext)).string();
}

std::optional<int> JMRequestNumber(const std::string& fileName, const char* ext)
{
    const std::string name = fs::path(fileName).filename().string();
    const std::string suffix(ext);
    if (!name.starts_with("zelvanjm_") || !name.ends_with(suffix)) return std::nullopt;
    const std::string digits = name.substr(9, name.size() - 9 - suffix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        return std::nullopt;
    return std::stoi(digits);
}

std::optional<std::string> WriteJMRequest(const std::string& queueDir, int maxJobs, const RJMRequest& request)
{
    std::error_code ec;
    fs::create_directories(queueDir, ec);
    const std::string tmp = (fs::path(queueDir) / ("zelvanjm_new_" + std::to_string(getpid()) + ".tmp")).string();
    if (!WriteFileAtomically(tmp, FormatJMRequest(request))) {
        ShowMessage("ERROR: Cannot write " + tmp, EMsgType::Error);
        return std::nullopt;
    }
    for (int n = 1; n <= maxJobs; ++n) {
        const std::string que = JMRequestFile(queueDir, n);
        if (fs::exists(JMRequestFile(queueDir, n, ".run"), ec)) continue;
        // Never over another request, even one written at the same moment.
        if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, que.c_str(), RENAME_NOREPLACE) == 0) return que;
    }
    fs::remove(tmp, ec);
    ShowMessage("ERROR: Number of waiting jobs has reached maximum (" + std::to_string(maxJobs) +
                    "). Increase Max # of Jobs on [Tools]-[Preference] menu.",
                EMsgType::Error);
    return std::nullopt;
}

bool WriteJMStopRequest(const std::string& queueDir, const std::string& job, const std::string& projFile)
{
    std::error_code ec;
    fs::create_directories(queueDir, ec);
    const std::string file = (fs::path(queueDir) / kJMStatusFile).string();
    std::ofstream out(file, std::ios::app);
    out << job << " abort " << projFile << "\n";
    return static_cast<bool>(out);
}

bool StartJM()
{
    int exitCode = 0;
    const std::string exe = TEnv::GetJMexePath();
    if (!fs::exists(exe)) {
        ShowMessage(fs::path(exe).filename().string() + " was not found. Install Zelvane again.", EMsgType::Error);
        return false;
    }
    return RunProcessArgv({exe, TEnv::Settings().Values().m_calculation.m_jmAccessWord}, -1, "Job Manager", 0, exitCode) !=
           RUNPROCESS_NOT_STARTED;
}

bool ExecJM(int nProc, const std::string& path, const std::string& job)
{
    RJMRequest request;
    request.m_nProc = nProc;
    request.m_user = GetUserID();
    request.m_path = path;
    request.m_job = job;
    if (!WriteJMRequest(TEnv::GetJMQueuePath(), TEnv::Settings().Values().m_calculation.m_maxNumberOfJobs, request))
        return false;
    return StartJM();
}
