/*
 * Strips a GROMACS topology line of its ';' comment and rejoins its blank-separated words with
 * single blanks, or splits a line into those words, both through SplitTokens.
 */
#include "mdbuild/GroTopLine.h"
#include "fileio/TextRecords.h"

std::string NormaliseTopLine(std::string_view line)
{
    // Everything from the first ';' on is comment, so "  a   b ; note" normalises to "a b".
    const size_t comment = line.find(';');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    std::string out;
    for (std::string_view field : SplitTokens(line)) {
        if (!out.empty()) out += ' ';
        out += field;
    }
    return out;
}

std::vector<std::string> TopFields(std::string_view line)
{
    std::vector<std::string> fields;
    for (std::string_view field : SplitTokens(line)) fields.emplace_back(field);
    return fields;
}
