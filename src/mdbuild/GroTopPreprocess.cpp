/*
 * Expands a GROMACS topology file into a flat list of lines. TGroTopPreprocessor::Process builds a
 * TPreprocessor seeded with the predefined names, which reads each file line by line, recurses
 * into #include files and keeps or drops lines by a stack of #ifdef states. The define table, the
 * condition stack and the chain of files being read are shared by all nested files of one run; the
 * chain catches include cycles. The data folder used to resolve includes is looked up once and
 * cached until SetGmxDataDir replaces or clears it. Any #ifdef still open when the top file ends
 * fails the run.
 */
#include "mdbuild/GroTopPreprocess.h"
#include "mdbuild/GroTopLine.h"
#include "fileio/TextRecords.h"
#include "jobs/LinuxEnv.h"
#include "jobs/ProgramPath.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// A function-local static, created on first use. An empty optional means "not looked up yet",
// while an empty string means "looked up and not found", which stays cached.
std::optional<std::string>& CachedDataDir()
{
    static std::optional<std::string> dir;
    return dir;
}

// $GMXDATA wins when set. Otherwise the gmx path from TLinuxEnv::Which is resolved through
// symlinks and two levels are removed, e.g. /opt/g/bin/gmx gives /opt/g/share/gromacs. That folder
// is used only when it has a top subfolder.
std::string LookUpDataDir()
{
    const std::string env = TLinuxEnv::GetEnvVar("GMXDATA");
    if (!env.empty()) return env;
    const std::string gmx = TLinuxEnv::Which(TProgramPath::GetAbsolutePath(TProgramPath::GetGromacs()));
    if (gmx.empty()) return {};
    std::error_code ec;
    const fs::path share = fs::canonical(gmx, ec).parent_path().parent_path() / "share" / "gromacs";
    return !ec && fs::is_directory(share / "top", ec) ? share.string() : std::string();
}

// Shows text as an error and returns false, so callers can write return Fail(...).
bool Fail(const std::string& text)
{
    ShowMessage(text, EMsgType::Error);
    return false;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Holds the state of one run. ProcessFile and Include recurse into each other with the same
// members, so a #define made in an included file applies after the include, and an #ifdef may be
// closed in a different file.
class TPreprocessor {
public:
    explicit TPreprocessor(const std::vector<std::string>& predefined)
    {
        // Each predefined name gets an empty value: #ifdef finds it, and Substitute removes the
        // word wherever it stands in a data line.
        for (const std::string& name : predefined) m_defines[name] = "";
    }

    bool ProcessFile(const fs::path& file, std::vector<std::string>& out)
    {
        std::error_code ec;
        // The weakly canonical path is the cycle key, so one file reached through different
        // relative paths is still recognised.
        const fs::path key = fs::weakly_canonical(file, ec);
        // Only files on the current include chain are refused. Including the same file twice in
        // sequence is allowed, because its key is popped when it ends.
        if (std::find(m_including.begin(), m_including.end(), key) != m_including.end())
            return Fail("ERROR: File includes itself through #include. (" + file.string() + ")");
        std::string text;
        try {
            text = WholeFile(file.string());
        } catch (const RFormatError& e) {
            return Fail(std::string("ERROR: ") + e.what());
        }
        // Pushed only after a successful read, so every push is matched by the pop after the loop.
        m_including.push_back(key);
        size_t begin = 0;
        bool ok = true;
        // Stops at the first failing line. A last line without '\n' is still read, because end
        // falls back to the text size, and a trailing '\n' adds no empty line.
        while (ok && begin < text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(begin, end - begin);
            begin = end + 1;
            // Tabs become blanks and a trailing CR is dropped before any matching, so CRLF files
            // and tab-separated fields behave like plain ones.
            std::replace(line.begin(), line.end(), '\t', ' ');
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ok = ProcessLine(file, line, out);
        }
        m_including.pop_back();
        return ok;
    }

    bool Balanced() const { return m_active.empty(); }

private:
    // A line counts only when every open conditional is true. An #ifdef nested in a false block
    // pushes its own state, but its lines stay inactive.
    bool Active() const { return std::all_of(m_active.begin(), m_active.end(), [](bool b) { return b; }); }

    bool ProcessLine(const fs::path& file, std::string& line, std::vector<std::string>& out)
    {
        // The force-field marker line is copied raw, before normalisation could cut it at a ';'.
        if (line.find(kForceFieldMarker) != std::string::npos) {
            if (Active()) out.push_back(line);
            return true;
        }
        // Blank and comment-only lines normalise to empty and are dropped. A directive is
        // recognised only when '#' is the first character after trimming.
        line = NormaliseTopLine(line);
        if (line.empty()) return true;
        if (line[0] != '#') {
            if (Active()) out.push_back(Substitute(line));
            return true;
        }
        // words is never empty here, because the normalised line is not empty, so front() is
        // valid.
        const std::vector<std::string> words = TopFields(line);
        const std::string& directive = words.front();
        if (directive == "#ifdef" || directive == "#ifndef") {
            if (words.size() != 2) return Fail("ERROR: invalid " + directive + " format. " + line);
            // Only presence matters, so a name defined with an empty value still counts as
            // defined.
            const bool defined = m_defines.count(words[1]) > 0;
            m_active.push_back(directive == "#ifdef" ? defined : !defined);
            return true;
        }
        // #else flips the innermost state and #endif pops it. Both are handled even inside skipped
        // blocks, so the nesting stays balanced.
        if (directive == "#else" || directive == "#endif") {
            if (m_active.empty()) return Fail("ERROR: invalid #else section.");
            if (directive == "#else")
                m_active.back() = !m_active.back();
            else
                m_active.pop_back();
            return true;
        }
        // Definitions and includes in a skipped block do not happen.
        if (!Active()) return true;
        if (directive == "#define") {
            if (words.size() < 2) return Fail("ERROR: invalid #define format. " + line);
            // The value is the rest of the normalised line after the name, e.g. "#define FLEX a b"
            // maps FLEX to "a b". The search starts after the directive, so it cannot match inside
            // "#define". A repeated #define overwrites the value.
            const size_t nameAt = line.find(words[1], directive.size());
            m_defines[words[1]] = std::string(TrimBlanks(std::string_view(line).substr(nameAt + words[1].size())));
            return true;
        }
        if (directive == "#undef") {
            if (words.size() != 2) return Fail("ERROR: invalid #undef format. " + line);
            // Undefining a name that is not defined is accepted without a message.
            m_defines.erase(words[1]);
            return true;
        }
        if (directive == "#include") return Include(file, line, out);
        out.push_back(line); // other directives are skipped by the reader
        return true;
    }

    bool Include(const fs::path& file, const std::string& line, std::vector<std::string>& out)
    {
        // Only the quoted form matches; <...> includes fail. The static regex is compiled once.
        static const std::regex kInclude("^#include *\"([^\"]+)\".*$");
        std::smatch match;
        if (!std::regex_match(line, match, kInclude)) return Fail("ERROR: Invalid #include line. (" + line + ")");
        const std::string name = match[1];
        std::error_code ec;
        const std::string data = TGroTopPreprocessor::GetGmxDataDir();
        fs::path candidate;
        // The data folder's top subfolder is tried first, so a file beside the includer that has
        // the same name as a shipped one is not used.
        if (!data.empty() && fs::is_regular_file(fs::path(data) / "top" / name, ec))
            candidate = fs::path(data) / "top" / name;
        else if (fs::is_regular_file(file.parent_path() / name, ec))
            candidate = file.parent_path() / name;
        else
            return Fail("ERROR: File specified in #include macro was not found. (" + name + ")");
        // The included file's lines are appended to out at this point, under the same defines and
        // condition stack.
        return ProcessFile(candidate, out);
    }

    // Defined names standing as whole words take their values.
    std::string Substitute(const std::string& line) const
    {
        // With no defines there is nothing to replace.
        if (m_defines.empty()) return line;
        std::string out;
        size_t i = 0;
        while (i < line.size()) {
            // A word is a maximal run of letters, digits and '_'. With X defined as 5, "X_1 X"
            // becomes "X_1 5". Replacement text is not rescanned.
            if (!IsWordChar(line[i])) {
                out += line[i++];
                continue;
            }
            size_t end = i;
            while (end < line.size() && IsWordChar(line[end])) ++end;
            const std::string word = line.substr(i, end - i);
            const auto found = m_defines.find(word);
            out += found == m_defines.end() ? word : found->second;
            i = end;
        }
        return out;
    }

    // Defined name to value text.
    std::unordered_map<std::string, std::string> m_defines;
    // One entry per open #ifdef or #ifndef, true while its current branch is taken.
    std::vector<bool> m_active;
    // Canonical paths of the files being read, outermost first.
    std::vector<fs::path> m_including;
};

} // namespace

std::string TGroTopPreprocessor::GetGmxDataDir()
{
    // The first call does the lookup. Its result is cached even when empty, so later calls do not
    // repeat it.
    if (!CachedDataDir()) CachedDataDir() = LookUpDataDir();
    return *CachedDataDir();
}

void TGroTopPreprocessor::SetGmxDataDir(const std::string& dir)
{
    // An empty dir resets the cache rather than storing empty, so the next GetGmxDataDir looks the
    // folder up again.
    if (dir.empty())
        CachedDataDir().reset();
    else
        CachedDataDir() = dir;
}

bool TGroTopPreprocessor::Process(const std::string& file, const std::vector<std::string>& predefined,
                                  std::vector<std::string>& lines)
{
    // A fresh preprocessor for each call, so defines from an earlier file do not carry over.
    TPreprocessor pre(predefined);
    std::vector<std::string> out;
    if (!pre.ProcessFile(file, out)) return false;
    // Checked only after the top file ends, so an included file may leave a block open for its
    // includer to close.
    if (!pre.Balanced()) return Fail("ERROR: #ifdef or #ifndef without #endif in " + file);
    // lines keeps its old contents on every failure path.
    lines = std::move(out);
    return true;
}
