#include "fileio/TextRecords.h"
#include "fileio/FileReader.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "model/TextToken.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {
constexpr size_t kQuotedLength = 60;
constexpr long long kProgressStep = 1LL << 20; // bytes between two progress reports
} // namespace

std::string_view ColumnField(std::string_view line, size_t first, size_t last)
{
    if (first == 0 || first > line.size() || last < first) return {};
    return TrimBlanks(line.substr(first - 1, last - first + 1));
}

std::vector<std::string_view> SplitTokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    for (std::string_view token = NextToken(line, pos); !token.empty(); token = NextToken(line, pos))
        tokens.push_back(token);
    return tokens;
}

void AppendRightJustifyCut(std::string& out, std::string_view text, size_t width)
{
    const std::string_view s = TrimBlanks(text);
    if (s.size() >= width) out.append(s.substr(s.size() - width));
    else out.append(width - s.size(), ' ').append(s);
}

std::string RightJustifyCut(std::string_view text, size_t width)
{
    std::string out;
    AppendRightJustifyCut(out, text, width);
    return out;
}

std::string RightJustify(std::string_view text, size_t width)
{
    const std::string_view s = TrimBlanks(text);
    return std::string(width - std::min(width, s.size()), ' ') + std::string(s);
}

std::string LeftJustify(std::string_view text, size_t width)
{
    std::string s(TrimBlanks(text));
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

void AppendLeftJustifyCut(std::string& out, std::string_view text, size_t width)
{
    const std::string_view s = TrimBlanks(text).substr(0, width);
    out.append(s).append(width - s.size(), ' ');
}

std::string LeftJustifyCut(std::string_view text, size_t width)
{
    std::string out;
    AppendLeftJustifyCut(out, text, width);
    return out;
}

std::string FormatDecimals(double d, int decimals)
{
    std::string s = FormatFixed(d, decimals);
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

void AppendNumberColumn(std::string& out, double d, int decimals, size_t width)
{
    std::string s = FormatDecimals(d, decimals);
    while (s.size() > width && decimals > 0) s = FormatDecimals(d, --decimals);
    out.append(width - std::min(width, s.size()), ' ').append(s);
}

std::string NumberColumn(double d, int decimals, size_t width)
{
    std::string out;
    AppendNumberColumn(out, d, decimals, width);
    return out;
}

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string QuotedLine(std::string_view line)
{
    std::string s(line.substr(0, kQuotedLength));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return "\"" + s + (line.size() > kQuotedLength ? "...\"" : "\"");
}

long long IntegerOf(std::string_view field, std::string_view line)
{
    const std::optional<long long> n = ParseInt(field);
    if (!n)
        throw RFormatError("'" + std::string(TrimBlanks(field)) + "' is not a valid integer value in line " +
                           QuotedLine(line));
    return *n;
}

double NumberOf(std::string_view field, std::string_view line)
{
    const std::optional<double> d = ParseDouble(field);
    if (!d || !std::isfinite(*d))
        throw RFormatError("'" + std::string(TrimBlanks(field)) + "' is not a valid floating point value in line " +
                           QuotedLine(line));
    return *d;
}

int AtomIndexOf(std::string_view field, int atomCount, std::string_view line)
{
    const long long n = IntegerOf(field, line);
    if (n < 1 || n > atomCount)
        throw RFormatError("Atom number " + std::to_string(n) + " out of range in line " + QuotedLine(line));
    return static_cast<int>(n - 1);
}

std::string UpperCase(std::string_view text)
{
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ForEachLine(const std::string& file, const std::string& what, const std::function<bool(std::string& line)>& onLine)
{
    TFileReader reader(file);
    if (!reader.IsOpen()) return false;
    std::error_code ec;
    const long long size = static_cast<long long>(std::filesystem::file_size(file, ec));
    const bool report = size > kProgressFileSize;
    long long nextReport = kProgressStep;
    reader.FileReset();
    std::string line;
    while (reader.line_input(line)) {
        if (!onLine(line)) break;
        if (report && reader.GetCurrentPos() >= nextReport) {
            TMessage::ReportProgress(reader.GetCurrentPos(), size, what);
            nextReport = reader.GetCurrentPos() + kProgressStep;
        }
    }
    if (report) TMessage::ReportProgress(size, size, what);
    return true;
}

std::string WholeFile(const std::string& file)
{
    const TFileReader reader(file);
    if (!reader.IsOpen()) throw RFormatError("Cannot open " + file);
    return reader.GetString();
}
