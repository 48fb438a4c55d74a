#pragma once
#include <sstream>
#include <string>
#include <vector>

// The lines of a generated text, as a test compares them.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
