/*
 * Converts between a structure's stored keyword text and a Gaussian input file. On writing,
 * GetGJFLines copies the keyword lines up to the first coordinate placeholder, can rewrite the
 * charge line with EstimateFormalCharge, inserts Cartesian or Z-matrix coordinates, then appends
 * the lines after the placeholder with %ZV_PREFIX% replaced; SaveGJF joins and writes them.
 * ReadGJF walks the link, route, title and charge sections into keyword text, parses Cartesian
 * rows or a Z-matrix with its variable and constant blocks, and stores the remaining lines after a
 * placeholder, so a later save writes the coordinates back in the same place.
 */
#include "solvers/GaussianGjf.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "solvers/GaussianParam.h"
#include "solvers/OutputText.h"

#include <cctype>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

const char* const kNotGaussian = "Keyword for Gaussian is not set. Configure Gaussian keyword in advance.";
const char* const kCoordRefused = "ERROR: Use %ZV_XYZ% or %ZV_ZMAT% for gjf file instead of %ZV_COORD%.";

bool IsBlank(const std::string& line) { return Trimmed(line).empty(); }

// Returns the column of the first of the three placeholders found in the line, tried in this
// order; npos when the line has none.
size_t PlaceholderAt(const std::string& line)
{
    for (const char* p : {"%ZV_COORD%", "%ZV_XYZ%", "%ZV_ZMAT%"})
        if (const size_t at = line.find(p); at != std::string::npos) return at;
    return std::string::npos;
}

// Eleven decimals, then padded or cut to exactly 15 characters so the columns line up; for example
// 1.5 gives "1.50000000000" followed by two spaces.
std::string Field15(double value)
{
    std::string text = FormatDecimals(value, 11);
    text.resize(15, ' ');
    return text;
}

std::string Symbol2(const RAtom& atom) { return LeftJustifyCut(atom.GetElement(), 2); }

// Layer "0" counts as no label, so Z-matrix rows leave it out.
std::string OniomLabel(const RAtom& atom) { return atom.m_oniom == "0" ? "" : atom.m_oniom; }

// One row per atom: a two-character symbol, x, y and z in 15-character fields, and the raw ONIOM
// text, "0" included. The block ends with "$end" in the .in layout or with a blank line otherwise.
void WriteCartesian(const TMainModel& model, bool inFormat, std::vector<std::string>& out)
{
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& atom = model.m_Atoms[i];
        out.push_back(Symbol2(atom) + " " + Field15(atom.GetPosition().x) + " " + Field15(atom.GetPosition().y) + " " +
                      Field15(atom.GetPosition().z) + " " + atom.m_oniom);
    }
    out.push_back(inFormat ? "$end" : "");
}

// Row i cites up to min(i, 3) earlier atoms by 1-based index, with variables R, A and D named
// after the row's own 1-based number; for example the third atom (i = 2) is written as "C  1 R3 2
// A3".
void WriteZMatrix(const TMainModel& model, bool inFormat, std::vector<std::string>& out)
{
    const char* names[3] = {"R", "A", "D"};
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RZMatrixItem& row = model.m_ZMatrix[i];
        const int refs[3] = {row.m_na, row.m_nb, row.m_nc};
        std::string line = Symbol2(model.m_Atoms[i]);
        for (int k = 0; k < std::min(i, 3); ++k)
            line += " " + std::to_string(refs[k] + 1) + " " + names[k] + std::to_string(i + 1);
        const std::string label = OniomLabel(model.m_Atoms[i]);
        // With a layer label, the first three rows are trimmed to drop the symbol padding before
        // the label is appended; later rows get a "0" in front of the label, which LayerLabel
        // removes on reading.
        if (!label.empty()) line = i < 3 ? Trimmed(line) + " " + label : line + " 0 " + label;
        out.push_back(line);
    }
    out.emplace_back();
    bool anyConstant = false;
    // Two passes: first the variables, whose flag is not "0", then the constants, whose flag is
    // "0". Index i starts at k + 1 because atom k + 1 is the first row that has coordinate k.
    // Distances are printed with 9 decimals, angles with 7.
    for (const bool constants : {false, true}) {
        for (int k = 0; k < 3; ++k)
            for (int i = k + 1; i < model.GetAtomCount(); ++i) {
                const RZMatrixItem& row = model.m_ZMatrix[i];
                if ((row.m_lopt[static_cast<size_t>(k)] == "0") != constants) continue;
                anyConstant = anyConstant || constants;
                out.push_back(std::string(names[k]) + std::to_string(i + 1) + "  " +
                              FormatDecimals(row.m_geod[static_cast<size_t>(k)], k == 0 ? 9 : 7));
            }
        // Outside the .in layout, a blank line separates the variables from the constants, and a
        // closing blank line follows only if some constant was written; the .in layout runs both
        // blocks together and closes them with "$end".
        if (!constants && !inFormat) out.emplace_back();
    }
    if (inFormat) out.push_back("$end");
    else if (anyConstant) out.emplace_back();
}

// The leading element symbol of an input atom label ("C1", "C-CA--0.1",
// "C(Fragment=1)") or its atomic number.
RAtom AtomFromLabel(const std::string& label, const RVector3& position)
{
    // ReadInteger is tried first, so a label such as "6" is taken as an atomic number rather than
    // as text.
    if (const auto number = ReadInteger(label)) return RAtom::Create(*number, position);
    size_t end = 0;
    while (end < label.size() && std::isalpha(static_cast<unsigned char>(label[end]))) ++end;
    return RAtom::Create(label.substr(0, end), position);
}

// The raw text of one Z-matrix row. Each value may be a number or a variable name, so it is
// resolved only after the variable blocks below the rows have been read.
struct RZRow {
    std::string label;
    std::string refs[3];
    std::string values[3];
    std::string oniom;
};

// A literal number comes first; otherwise the text is a variable name, optionally negated by a
// leading "-", so "-D4" gives minus the value of D4. An unknown name gives nullopt.
std::optional<double> ValueOf(const std::string& text, const std::map<std::string, double>& variables)
{
    if (const auto v = ReadNumber(text)) return v;
    const bool negative = text.starts_with("-");
    const auto found = variables.find(negative ? text.substr(1) : text);
    if (found == variables.end()) return std::nullopt;
    return negative ? -found->second : found->second;
}

// Joins the words from index from onward with single spaces; empty when from is past the end.
std::string Joined(const std::vector<std::string_view>& words, size_t from)
{
    std::string text;
    for (size_t k = from; k < words.size(); ++k) text += (k > from ? " " : "") + std::string(words[k]);
    return text;
}

// After the ONIOM layer, an input may carry "0" before the label.
std::string LayerLabel(const std::string& rest)
{
    // For example "0 H" gives "H", and "0" alone gives "".
    if (rest == "0" || rest.starts_with("0 ")) return Trimmed(rest.substr(1));
    return rest;
}

} // namespace

// Works from the bonds the model reports. A nitrogen with 3 or 4 neighbours and a total bond order
// of 4 adds one, and an oxygen with one neighbour and a bond order of 1 subtracts one, so a nitro
// group (+1 on N, −1 on its single-bonded O) nets 0. No other element contributes.
int TGaussianFileIO::EstimateFormalCharge(const TMainModel& model)
{
    int charge = 0;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const int neighbours = model.GetBondCountOnAtom(i);
        const int order = model.GetBondOrderOnAtom(i);
        const int number = model.m_Atoms[i].GetNumber();
        if (number == 7 && (neighbours == 3 || neighbours == 4) && order == 4) ++charge;
        if (number == 8 && neighbours == 1 && order == 1) --charge;
    }
    return charge;
}

std::vector<std::string> TGaussianFileIO::GetGJFLines(const std::string& fileName, const TMainModel& model,
                                                      bool autoCharge, std::string& error)
{
    // The ".in" extension selects the layout ended by "$end", and it also skips the Gaussian
    // keyword check.
    const std::string ext = LowerCase(fs::path(fileName).extension().string());
    const bool inFormat = ext == ".in";
    std::vector<std::string> keywords = model.m_strList1;
    // In a silent run, a structure without keywords uses the user's default Gaussian keywords,
    // loaded from the preference path with the configured process count.
    if (keywords.empty() && TEnv::IsSilentRun()) {
        TGaussianParam param(TEnv::Settings().Values().m_calculation.m_gaussianNproc);
        param.Reset(TEnv::GetUserPrefPath());
        keywords = param.GetKeyword();
    }
    if (!inFormat && !IsGaussianKeyword(keywords)) {
        error = kNotGaussian;
        return {};
    }
    // "%ZV_COORD%" anywhere in the keywords refuses the whole write, even in the .in layout.
    for (const std::string& line : keywords)
        if (line.find("%ZV_COORD%") != std::string::npos) {
            error = kCoordRefused;
            return {};
        }

    std::vector<std::string> out;
    size_t i = 0;
    bool zmatrix = false;
    // Copies lines until the first placeholder line. On that line, the text before the placeholder
    // is kept if it is not blank, and the rest is dropped. Without any placeholder, i ends at
    // keywords.size() and no coordinates are written.
    for (; i < keywords.size(); ++i) {
        const size_t at = PlaceholderAt(keywords[i]);
        if (at == std::string::npos) {
            out.push_back(keywords[i]);
            continue;
        }
        zmatrix = keywords[i].find("%ZV_ZMAT%") != std::string::npos;
        if (!Trimmed(keywords[i].substr(0, at)).empty()) out.push_back(keywords[i].substr(0, at));
        break;
    }
    // In a silent run, a single blank line just before the coordinates is removed.
    if (TEnv::IsSilentRun() && !out.empty() && IsBlank(out.back())) out.pop_back();
    // The last line before the coordinates is treated as the charge and multiplicity line: its
    // first word becomes the estimated charge and the other words stay. For example, "0 1" on a
    // structure with one four-valent nitrogen becomes "1 1".
    if (autoCharge && !out.empty()) {
        const auto words = SplitTokens(out.back());
        out.back() = std::to_string(EstimateFormalCharge(model)) + (words.size() > 1 ? " " + Joined(words, 1) : "");
    }
    if (i < keywords.size()) {
        // The Z-matrix is written from a copy, so the caller's model is left unchanged; if the
        // Z-matrix is incomplete, it is first built from the Cartesian coordinates.
        if (zmatrix) {
            TMainModel copy;
            copy.Assign(model);
            if (!copy.HasCompleteZMatrix()) copy.XYZToZMatrixAll(false);
            WriteZMatrix(copy, inFormat, out);
        } else {
            WriteCartesian(model, inFormat, out);
        }
    }
    std::vector<std::string> after;
    int blanks = 0;
    // Collects the lines after the placeholder and stops before a third consecutive blank line;
    // the two blanks before it have already been kept.
    for (++i; i < keywords.size(); ++i) {
        blanks = IsBlank(keywords[i]) ? blanks + 1 : 0;
        if (blanks == 3) break;
        after.push_back(keywords[i]);
    }
    // When only blank lines follow, the input ends with two blank lines and no prefix substitution
    // is done.
    bool empty = true;
    for (const std::string& line : after) empty = empty && IsBlank(line);
    if (empty) {
        out.insert(out.end(), {"", ""});
        return out;
    }
    const std::string prefix = fs::path(fileName).stem().string();
    for (std::string line : after) {
        // Each %ZV_PREFIX% (11 characters) becomes the output file's stem, so "job.gjf" gives
        // "job".
        for (size_t at; (at = line.find("%ZV_PREFIX%")) != std::string::npos;) line.replace(at, 11, prefix);
        out.push_back(line);
    }
    // A linked job's route section ends at a blank line, even when it is the
    // last one (the stored text keeps no trailing blank lines).
    if (Trimmed(out.back()).starts_with("#")) out.emplace_back();
    return out;
}

bool TGaussianFileIO::SaveGJF(const std::string& fileName, const TMainModel& model, bool autoCharge)
{
    std::string error;
    const std::vector<std::string> lines = GetGJFLines(fileName, model, autoCharge, error);
    if (!error.empty()) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    std::string text;
    // Every line gets a "\n", the last one included.
    for (const std::string& line : lines) text += line + "\n";
    if (WriteFileAtomically(fileName, text)) return true;
    ShowMessage("ERROR: Failed to save " + fileName, EMsgType::Error);
    return false;
}

bool TGaussianFileIO::ReadGJF(const std::string& fileName, TMainModel& model, std::string& error)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(fileName, lines)) {
        error = "ERROR: Cannot open " + fileName;
        return false;
    }
    // Link lines are kept as keywords up to and including the first "#" line. The route continues
    // over the following non-blank lines, which are also joined into route so that geom=check can
    // be searched for later.
    std::vector<std::string> keywords;
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        keywords.push_back(lines[i]);
        if (lines[i].starts_with("#")) break;
    }
    // With no "#" line, every line has already been taken as a keyword and route is empty, so the
    // read ends with "holds no coordinates".
    std::string route = i < lines.size() ? lines[i] : "";
    for (++i; i < lines.size() && !IsBlank(lines[i]); ++i) {
        keywords.push_back(lines[i]);
        route += " " + lines[i];
    }
    // The blank line after the route, the title lines (the last non-blank one becomes the sample
    // name), the blank line after the title and the charge line all go into the keywords.
    if (i < lines.size()) keywords.push_back(lines[i++]);
    std::string title;
    for (; i < lines.size() && !IsBlank(lines[i]); ++i) {
        keywords.push_back(lines[i]);
        title = Trimmed(lines[i]);
    }
    if (i < lines.size()) keywords.push_back(lines[i++]);
    if (i < lines.size()) keywords.push_back(lines[i++]); // charge and multiplicity
    if (i >= lines.size()) {
        error = "ERROR: " + fileName + " holds no coordinates.";
        return false;
    }

    TMainModel read;
    read.m_sample = title;
    std::vector<RZRow> rows;
    bool cartesian = true;
    const size_t firstAtomLine = i;
    for (; i < lines.size() && !IsBlank(lines[i]); ++i) {
        const auto words = SplitTokens(lines[i]);
        // A row counts as flagged when an integer column comes between the label and three
        // numbers, as in "C 0 1.0 2.0 3.0"; its coordinates then start at word 2.
        const bool flagged = words.size() >= 5 && ReadInteger(words[1]) && ReadNumber(words[2]) &&
                             ReadNumber(words[3]) && ReadNumber(words[4]);
        const size_t at = flagged ? 2 : 1;
        const auto x = ReadNumber(WordAt(words, at)), y = ReadNumber(WordAt(words, at + 1)),
                   z = ReadNumber(WordAt(words, at + 2));
        // For example, "C 0.0 0.0 0.0" (four words) is Cartesian, while a bare "C" is not. Only
        // the first row's result decides the mode; in Cartesian mode, any later row that fails
        // this test rejects the file.
        const bool isCartesian = x && y && z && (flagged || words.size() == 4 || !ReadInteger(words[1]));
        // The first atom decides: a bare symbol starts a Z-matrix.
        if (i == firstAtomLine) cartesian = isCartesian;
        if (cartesian) {
            if (!isCartesian) {
                error = "ERROR: " + fileName + " line " + std::to_string(i + 1) + ": " + QuotedLine(lines[i]);
                return false;
            }
            RAtom atom = AtomFromLabel(std::string(words[0]), RVector3{*x, *y, *z});
            atom.m_oniom = LayerLabel(Joined(words, at + 3));
            read.m_Atoms.Add(atom);
            continue;
        }
        RZRow row;
        row.label = std::string(words[0]);
        // The words after the label fill up to three reference and value pairs: "H 1 R2 2 A3" has
        // four words after the label, so it gives two pairs. Any remaining words form the layer
        // label.
        const size_t refs = std::min<size_t>(3, (words.size() - 1) / 2);
        for (size_t k = 0; k < refs; ++k) {
            row.refs[k] = std::string(words[1 + 2 * k]);
            row.values[k] = std::string(words[2 + 2 * k]);
        }
        row.oniom = LayerLabel(Joined(words, 1 + 2 * refs));
        rows.push_back(row);
    }
    // Skips the blank line that ends the coordinate block.
    if (i < lines.size()) ++i;

    if (!cartesian) {
        std::map<std::string, double> variables;
        std::map<std::string, bool> constant;
        // Reads up to two blocks of "name value" or "name=value" lines. Block 0 holds variables
        // and block 1 holds constants, unless a one-word "Variables"/"Constants" header sets the
        // block. A second block is read only if its first line has a number as its second word.
        for (int section = 0; section < 2 && i < lines.size(); ++section) {
            for (; i < lines.size() && !IsBlank(lines[i]); ++i) {
                std::string line = lines[i];
                for (char& c : line)
                    if (c == '=') c = ' ';
                const auto words = SplitTokens(line);
                if (words.size() == 1 && (LowerCase(words[0]).starts_with("variables") ||
                                          LowerCase(words[0]).starts_with("constants"))) {
                    section = LowerCase(words[0]).starts_with("constants") ? 1 : section;
                    continue;
                }
                const auto value = ReadNumber(WordAt(words, 1));
                // Reading stops at the first line that is not a name followed by a number, and i
                // is left on that line; the next check then ends the blocks, so that line and
                // everything after it become trailing keyword text.
                if (words.size() < 2 || !value) break;
                variables[std::string(words[0])] = *value;
                constant[std::string(words[0])] = section == 1;
            }
            if (i < lines.size() && IsBlank(lines[i])) ++i;
            if (i >= lines.size() || !ReadNumber(WordAt(SplitTokens(lines[i]), 1))) break;
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            RZMatrixItem item;
            int* refs[3] = {&item.m_na, &item.m_nb, &item.m_nc};
            // Resolves each filled slot. A reference must name an earlier row, 1 through r, so the
            // third row (r = 2) may cite atoms 1 or 2. The references are stored 0-based, and any
            // slot that cannot be resolved rejects the file.
            for (size_t k = 0; k < 3 && !rows[r].refs[k].empty(); ++k) {
                const auto ref = ReadInteger(rows[r].refs[k]);
                const auto value = ValueOf(rows[r].values[k], variables);
                if (!ref || *ref < 1 || *ref > static_cast<int>(r) || !value) {
                    error = "ERROR: " + fileName + ": Z-matrix row " + std::to_string(r + 1) + " cannot be read.";
                    return false;
                }
                *refs[k] = *ref - 1;
                item.m_geod[k] = *value;
                const std::string name = rows[r].values[k].starts_with("-") ? rows[r].values[k].substr(1)
                                                                              : rows[r].values[k];
                // A coordinate whose variable came from the constants block gets flag "0", which
                // WriteZMatrix then lists among the constants.
                if (constant.count(name) && constant[name]) item.m_lopt[k] = "0";
            }
            RAtom atom = AtomFromLabel(rows[r].label, {});
            atom.m_oniom = rows[r].oniom;
            read.m_Atoms.Add(atom);
            read.m_ZMatrix.Add(item);
        }
        // Atoms were added at the origin; their positions come only from converting the finished
        // Z-matrix.
        read.ZMatrixToXYZAll();
    }
    if (read.GetAtomCount() == 0) {
        error = "ERROR: " + fileName + " holds no coordinates.";
        return false;
    }
    // With geom=check, the coordinates come from the checkpoint, so no placeholder is stored and a
    // later save writes no coordinate block.
    if (LowerCase(route).find("geom=check") == std::string::npos)
        keywords.push_back(cartesian ? "%ZV_XYZ%" : "%ZV_ZMAT%");
    // Everything after the coordinates and variables is stored after the placeholder and becomes
    // the trailing text of a later save.
    for (; i < lines.size(); ++i) keywords.push_back(lines[i]);
    read.m_strList1 = keywords;
    read.ConnectBondsAll();
    if (cartesian) read.XYZToZMatrixAll(true);
    // The caller's model is replaced only after every check has passed, so a failed read leaves it
    // unchanged.
    model = std::move(read);
    return true;
}
