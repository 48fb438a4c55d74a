#include "solvers/GamessGroups.h"
#include "fileio/TextRecords.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsRecordGroup(const std::string& name) { return name == "DATA" || name == "FMOXYZ"; }

// Words of a keyword-group line with "KEY = VALUE" and "KEY= VALUE" joined.
std::vector<std::string> KeywordWords(std::string_view line)
{
    line = line.substr(0, line.find('!'));
    std::vector<std::string> words;
    bool join = false;
    for (const std::string_view token : SplitTokens(line)) {
        if (!words.empty() && (join || token.starts_with('='))) words.back() += token;
        else words.emplace_back(token);
        join = words.back().ends_with('=');
    }
    return words;
}

} // namespace

std::string GamessUpper(std::string_view text)
{
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::vector<RGamessGroup> ParseGamessGroups(const std::vector<std::string>& lines)
{
    std::vector<RGamessGroup> groups;
    bool open = false;
    for (const std::string& line : lines) {
        std::vector<std::string> words;
        if (!open) {
            words = KeywordWords(line);
            if (words.empty() || !words[0].starts_with('$') || GamessUpper(words[0]) == "$END") continue;
            groups.push_back({GamessUpper(words[0].substr(1)), {}, {}, {line}});
            open = true;
            words.erase(words.begin());
        } else {
            groups.back().lines.push_back(line);
            if (IsRecordGroup(groups.back().name)) {
                if (GamessUpper(TrimBlanks(line)).starts_with("$END")) open = false;
                else groups.back().records.push_back(line);
                continue;
            }
            words = KeywordWords(line);
        }
        RGamessGroup& group = groups.back();
        for (std::string& word : words) {
            if (GamessUpper(word) == "$END") {
                open = false;
                break;
            }
            const size_t eq = word.find('=');
            if (eq != std::string::npos) word = GamessUpper(word.substr(0, eq)) + word.substr(eq);
            group.words.push_back(std::move(word));
        }
    }
    return groups;
}

std::vector<std::string> WrapGamessGroup(const std::string& name, const std::vector<std::string>& words, size_t width)
{
    std::vector<std::string> lines;
    std::string line = " $" + name;
    const auto append = [&](const std::string& word) {
        const std::string piece = " " + word;
        if (line.size() + piece.size() > width) {
            lines.push_back(line);
            line = piece;
        } else {
            line += piece;
        }
    };
    for (const std::string& word : words) append(word);
    append("$END");
    lines.push_back(line);
    return lines;
}

std::string GamessWordValue(const RGamessGroup& group, const std::string& key)
{
    const std::string prefix = GamessUpper(key) + "=";
    for (const std::string& word : group.words)
        if (word.starts_with(prefix)) return word.substr(prefix.size());
    return {};
}

const RGamessGroup* FindGamessGroup(const std::vector<RGamessGroup>& groups, const std::string& name)
{
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const RGamessGroup& g) { return g.name == name; });
    return it == groups.end() ? nullptr : &*it;
}
