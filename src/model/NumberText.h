#pragma once
#include <optional>
#include <string>
#include <string_view>

// Locale-independent number <-> text conversions ("." decimal separator).

// Shortest text that reads back to the same double ("0.1", "3", "1e-10").
std::string FormatShortest(double d);
// Fixed decimals, "." separator.
std::string FormatFixed(double d, int decimals);
// Parses a whole (blank-trimmed) field; accepts Fortran 'd'/'D' exponents.
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInt(std::string_view text);
std::string_view TrimBlanks(std::string_view s);
