/*
 * Holds the small text helpers the output parsers share: whole-token number parsing, bounds-free
 * token access, case and blank handling, marker search, and a check of a file's first lines.
 */
#include "solvers/OutputText.h"
#include "fileio/FileReader.h"
#include "fileio/TextRecords.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

std::optional<double> ReadNumber(std::string_view text)
{
    std::string s(text);
    // Fortran writes exponents with D, so "1.5D-03" becomes "1.5E-03" and reads as 0.0015. A
    // leading '+' is skipped because from_chars rejects it.
    std::replace_if(s.begin(), s.end(), [](char c) { return c == 'D' || c == 'd'; }, 'E');
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    // The whole token must be consumed, so "12abc" and an empty token give nothing.
    if (ec != std::errc() || end == begin || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<int> ReadInteger(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Integers are also read as whole tokens only, with no leading '+', and values out of the int
    // range fail.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string_view WordAt(const std::vector<std::string_view>& words, size_t index)
{
    // An out-of-range index gives an empty view, which both Read functions reject, so callers need
    // no bounds checks.
    return index < words.size() ? words[index] : std::string_view{};
}

bool ReadTextLines(const std::string& file, std::vector<std::string>& lines)
{
    TFileReader reader(file);
    if (!reader.IsOpen()) return false;
    lines = reader.GetStringList();
    return true;
}

std::string LowerCase(std::string_view text)
{
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool Has(const std::string& line, std::string_view marker) { return line.find(marker) != std::string::npos; }

std::optional<double> NumberAfter(const std::string& line, std::string_view marker)
{
    const size_t at = line.find(marker);
    if (at == std::string::npos) return std::nullopt;
    // Reads the first token after the first occurrence of the marker: "Total DFT energy =   -76.4"
    // with "energy =" gives -76.4.
    return ReadNumber(WordAt(SplitTokens(std::string_view(line).substr(at + marker.size())), 0));
}

std::optional<int> IntegerAfter(const std::string& line, std::string_view marker)
{
    const std::optional<double> value = NumberAfter(line, marker);
    // NaN and magnitudes of 1e9 or more are rejected before rounding; 2.6 rounds to 3.
    if (!value || !(std::fabs(*value) < 1e9)) return std::nullopt;
    return static_cast<int>(std::lround(*value));
}

bool HeadHasAnyOf(const std::string& file, std::initializer_list<std::string_view> markers)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // Only the first 200 lines are scanned, and a file that cannot be opened yields false.
    for (int k = 0; k < 200 && std::getline(in, line); ++k)
        for (const std::string_view marker : markers)
            if (Has(line, marker)) return true;
    return false;
}
