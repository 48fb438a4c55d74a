#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small tolerant pieces shared by the solver output readers: a truncated or
// garbled line yields "no value" instead of an exception, so a reader keeps
// what it has read so far.

// A number with "." as decimal point; Fortran "D" exponents are read as "E".
std::optional<double> ReadNumber(std::string_view text);
std::optional<int> ReadInteger(std::string_view text);
// The 0-based word of a line split at blanks; empty when the line is shorter.
std::string_view WordAt(const std::vector<std::string_view>& words, size_t index);
// The lines of a text file with CR and LF removed; false when it cannot be read.
bool ReadTextLines(const std::string& file, std::vector<std::string>& lines);
std::string LowerCase(std::string_view text);
std::string Trimmed(std::string_view text);

bool Has(const std::string& line, std::string_view marker);
// The first number after marker on the line.
std::optional<double> NumberAfter(const std::string& line, std::string_view marker);
// The same number as a whole one (charge, multiplicity); nothing when it is
// out of an int's range.
std::optional<int> IntegerAfter(const std::string& line, std::string_view marker);
// Whether one of the first 200 lines of file holds one of markers: how an
// output tells which program wrote it.
bool HeadHasAnyOf(const std::string& file, std::initializer_list<std::string_view> markers);
