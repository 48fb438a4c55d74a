#pragma once
#include <string>

// text as one word for bash/sh: in single quotes, each ' written as '\''.
// The one way a name reaches a shell in this program.
std::string ShellQuote(const std::string& text);
