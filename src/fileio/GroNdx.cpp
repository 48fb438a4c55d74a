/*
 * Reads and writes GROMACS index files as an ordered list of named groups of numbers. Read takes
 * the whole file and goes line by line. A header line opens a new group, or reopens one of the
 * same name found through Find. Every other non-blank line adds its words, as numbers, to the
 * group opened last. Save writes the groups back in file order, using the same header and number
 * layout.
 */
#include "fileio/GroNdx.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cstdio>
#include <limits>
#include <regex>
#include <sstream>

namespace {

// A header is "[ name ]"; the name is what lies between "[ " and " ]".
bool ReadHeader(const std::string& line, std::string& name)
{
    // The spaces inside the brackets are required. A line such as "[name]" is not a header, so its
    // word is read as a number, which gives 0.
    static const std::regex kHeader(R"(\[ .+ \])");
    std::smatch match;
    // The cheap search for '[' skips the regex on number lines, which make up most of a file.
    // regex_search matches anywhere in the line, so text around the brackets is ignored.
    if (line.find('[') == std::string::npos || !std::regex_search(line, match, kHeader)) return false;
    const std::string bracketed = match.str();
    // This drops "[ " and " ]", so "[ System ]" gives "System".
    name = bracketed.substr(2, bracketed.size() - 4);
    return true;
}

// A word that is not a whole number counts as 0.
int WordAsNumber(const std::string& word)
{
    const std::optional<long long> value = ParseInt(word);
    // Words with letters, and values outside int such as "3000000000", both become 0.
    const bool fits = value && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(*value) : 0;
}

} // namespace

bool TGroNdx::Read(const std::string& fileName)
{
    // Resetting first means a failed read leaves an empty, invalid object instead of a mix with
    // earlier groups.
    m_bValid = false;
    m_groups.clear();
    std::string content;
    if (!ReadWholeFile(fileName, content)) return false;
    std::istringstream lines(content);
    int current = -1;
    for (std::string line; std::getline(lines, line);) {
        std::string name;
        if (ReadHeader(line, name)) {
            // A repeated header points current at the group already read, so the numbers after it
            // are appended to that group.
            current = Find(name);
            if (current >= 0) {
                ShowMessage("WARNING: Group [" + name + "] found multiple times.", EMsgType::Warning);
            } else {
                m_groups.push_back({name, {}});
                current = static_cast<int>(m_groups.size()) - 1;
            }
            continue;
        }
        const std::string trimmed(TrimBlanks(line));
        if (trimmed.empty()) continue;
        // Numbers before any header end the read with m_bValid false; no group exists yet at that
        // point.
        if (current < 0) return false;
        std::istringstream words(trimmed);
        for (std::string word; words >> word;)
            m_groups[static_cast<size_t>(current)].numbers.push_back(WordAsNumber(word));
    }
    m_bValid = true;
    return true;
}

bool TGroNdx::Save(const std::string& fileName) const
{
    constexpr size_t kPerLine = 15;
    std::string text;
    for (const RGroup& group : m_groups) {
        text += "[ " + group.name + " ]\n";
        for (size_t k = 0; k < group.numbers.size(); ++k) {
            char field[16];
            std::snprintf(field, sizeof field, "%4d", group.numbers[k]);
            // k = 15 starts a new line without a leading space; k = 14 and the last number of the
            // group end a line. A group with no numbers writes only its header.
            if (k % kPerLine != 0) text += ' ';
            text += field;
            if (k % kPerLine == kPerLine - 1 || k + 1 == group.numbers.size()) text += '\n';
        }
    }
    if (WriteFileAtomically(fileName, text)) return true;
    ShowMessage("ERROR: Cannot write " + fileName, EMsgType::Error);
    return false;
}

// Unlike Read, this does not merge names, so a name added twice is saved as two headers.
void TGroNdx::AddGroup(const std::string& name, std::vector<int> numbers)
{
    m_groups.push_back({name, std::move(numbers)});
}

int TGroNdx::Find(const std::string& name) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == name) return static_cast<int>(i);
    return -1;
}
