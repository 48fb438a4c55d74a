#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Shared pieces of the line-oriented structure formats (molfile, SD, MOL2,
// PDB): fixed columns, blank-separated tokens, justified output fields,
// streaming a file line by line, and the error a reader raises.

// A malformed file; the text is the message shown to the user.
class RFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Columns first..last (1-based, inclusive), blanks trimmed; the part a short
// line lacks is empty.
std::string_view ColumnField(std::string_view line, size_t first, size_t last);
// Tokens separated by blanks, tabs, CR and LF.
std::vector<std::string_view> SplitTokens(std::string_view line);

// Trimmed text padded on the left to width; a longer text keeps its last
// width characters (molfile, PDB) or stays whole (MOL2).
std::string RightJustifyCut(std::string_view text, size_t width);
void AppendRightJustifyCut(std::string& out, std::string_view text, size_t width);
std::string RightJustify(std::string_view text, size_t width);
// Trimmed text padded on the right to width; a longer text stays whole, or
// with the Cut form keeps its first width characters.
std::string LeftJustify(std::string_view text, size_t width);
std::string LeftJustifyCut(std::string_view text, size_t width);
void AppendLeftJustifyCut(std::string& out, std::string_view text, size_t width);
// A number in a fixed-width column, right-justified: with fewer decimals
// when it would not fit, and whole rather than cut when even none fit.
std::string NumberColumn(double d, int decimals, size_t width);
void AppendNumberColumn(std::string& out, double d, int decimals, size_t width);
// Fixed decimals with "." whatever the locale; a value that rounds to zero
// carries no minus sign.
std::string FormatDecimals(double d, int decimals);

// Line breaks turned into blanks, for a text written as one line.
std::string OneLine(std::string text);

// A line quoted inside a message: control and non-ASCII bytes as "?", long
// lines shortened.
std::string QuotedLine(std::string_view line);

// The integer or number of a field; RFormatError naming the field and the
// line when it is not one.
long long IntegerOf(std::string_view field, std::string_view line);
double NumberOf(std::string_view field, std::string_view line);

// The 0-based index of a 1-based atom number field; RFormatError when it is
// not a number of one of atomCount atoms.
int AtomIndexOf(std::string_view field, int atomCount, std::string_view line);
std::string UpperCase(std::string_view text);

// Files above this size report their reading progress.
constexpr long long kProgressFileSize = 2LL << 20;

// Passes every line of file to onLine (line ends removed) until it returns
// false; progress goes to the message routine under the label what for large
// files. False when the file cannot be opened.
bool ForEachLine(const std::string& file, const std::string& what,
                 const std::function<bool(std::string& line)>& onLine);

// The whole text of file; RFormatError "Cannot open FILE" when it cannot be read.
std::string WholeFile(const std::string& file);
