#pragma once
#include <cstddef>
#include <string_view>

// The blanks that separate the tokens of a text line: blank, tab, line ends.
bool IsTokenBlank(char c);
// The next token of text from pos on (empty when none is left); pos moves
// past it.
std::string_view NextToken(std::string_view text, size_t& pos);
