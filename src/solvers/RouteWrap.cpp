/*
 * Greedy word wrap: the words from SplitTokens are joined by single spaces.
 */
#include "solvers/RouteWrap.h"
#include "fileio/TextRecords.h"

std::vector<std::string> WrapRoute(const std::string& route, size_t width)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::string_view word : SplitTokens(route)) {
        // current ends in a space, so its size plus the word is the line length with the word:
        // "abcd " plus "efgh" is 9, kept at width 10.
        if (!current.empty() && current.size() + word.size() > width) {
            current.pop_back();
            lines.push_back(current);
            current.clear();
        }
        current.append(word);
        current.push_back(' ');
    }
    if (!current.empty()) {
        current.pop_back();
        lines.push_back(current);
    }
    return lines;
}
