#pragma once
#include <string>
#include <string_view>
#include <vector>

// One " $NAME ... $END" group of a GAMESS input. Keyword groups are read as
// words ("KEY=VALUE", upper-case key); the groups that hold one record per
// line ($DATA, $FMOXYZ) keep their lines. lines holds the group's text as
// written, from its first line to its last.
struct RGamessGroup {
    std::string name; // upper case, without "$"
    std::vector<std::string> words;
    std::vector<std::string> records;
    std::vector<std::string> lines;
};

// The groups of an input in file order. Text outside groups is ignored, as
// the program does; "!" starts a comment in keyword groups. An unclosed
// group runs to the end of the text.
std::vector<RGamessGroup> ParseGamessGroups(const std::vector<std::string>& lines);

// The group's words joined into lines of at most width columns: " $NAME",
// the words, " $END", each after a blank; continuation lines start with a
// blank. A single longer word stays whole on its own line.
std::vector<std::string> WrapGamessGroup(const std::string& name, const std::vector<std::string>& words,
                                         size_t width = 60);

// The value of KEY in a group's words (case-insensitive key), or empty.
std::string GamessWordValue(const RGamessGroup& group, const std::string& key);
// The first group of that name, or nullptr.
const RGamessGroup* FindGamessGroup(const std::vector<RGamessGroup>& groups, const std::string& name);

std::string GamessUpper(std::string_view text);
