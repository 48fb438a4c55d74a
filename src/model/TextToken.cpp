#include "model/TextToken.h"

#include <algorithm>

bool IsTokenBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Character tests rather than find_first_of, which calls memchr for every
// character: the readers split many lines.
std::string_view NextToken(std::string_view text, size_t& pos)
{
    while (pos < text.size() && IsTokenBlank(text[pos])) ++pos;
    const size_t start = std::min(pos, text.size());
    while (pos < text.size() && !IsTokenBlank(text[pos])) ++pos;
    return text.substr(start, pos - start);
}
