#pragma once
#include <string>
#include <vector>

// A route text word-wrapped to lines of at most width characters; a single
// longer word stands alone.
std::vector<std::string> WrapRoute(const std::string& route, size_t width = 60);
