#include "solvers/GamessInput.h"
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"
#include "solvers/GamessGroups.h"
#include "solvers/GamessParam.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

namespace {

constexpr const char* kDLCWords = "DLC=.T. AUTO=.T.";
// No point-group analysis is made, and C1 holds for every structure.
constexpr const char* kPointGroup = "C1";
constexpr double kBohrInAngstrom = PhysConst::kBohrRadiusM * 1e10;

// The last value of a $CONTRL key, upper case; fallback when never set.
std::string ContrlValue(const std::vector<RGamessGroup>& groups, const std::string& key, const std::string& fallback)
{
    std::string value = fallback;
    for (const RGamessGroup& g : groups)
        if (g.name == "CONTRL" && !GamessWordValue(g, key).empty()) value = GamessUpper(GamessWordValue(g, key));
    return value;
}

std::string CoordForm(const std::vector<RGamessGroup>& groups) { return ContrlValue(groups, "COORD", "UNIQUE"); }
// Angstrom per unit of the input's lengths: the structure is kept in angstrom.
double LengthUnit(const std::vector<RGamessGroup>& groups)
{
    return ContrlValue(groups, "UNITS", "ANGS").starts_with("BOHR") ? kBohrInAngstrom : 1.0;
}
bool IsZMatrixForm(const std::string& form) { return form == "ZMT" || form == "ZMTMPC"; }

bool IsLinear(const std::vector<RVector3>& points)
{
    for (size_t k = 1; k < points.size(); ++k) {
        const RVector3 axis = points[k] - points[0];
        if (axis.Norm() < 1e-6) continue;
        const RVector3 u = axis.GetNormalized();
        return std::all_of(points.begin(), points.end(), [&](const RVector3& p) {
            const RVector3 d = p - points[0];
            return (d - u * (d * u)).Norm() < 1e-4;
        });
    }
    return true;
}

std::vector<RVector3> RealAtomPositions(const TMainModel& model)
{
    std::vector<RVector3> points;
    for (int k = 0; k < model.GetAtomCount(); ++k)
        if (!model.m_Atoms[k].IsDummy()) points.push_back(model.m_Atoms[k].GetPosition());
    return points;
}

std::string CartesianLine(const RAtom& atom, double scale)
{
    std::string line = " " + atom.GetElement();
    line.resize(std::max<size_t>(line.size(), 4), ' ');
    line += "  " + FormatFixed(atom.GetNumber(), 1);
    for (const double v : {atom.GetPosition().x, atom.GetPosition().y, atom.GetPosition().z})
        line += "  " + FormatFixed(v * scale, 10);
    return line;
}

std::vector<std::string> CartesianLines(const TMainModel& model, double scale)
{
    std::vector<std::string> lines;
    for (int k = 0; k < model.GetAtomCount(); ++k)
        if (!model.m_Atoms[k].IsDummy()) lines.push_back(CartesianLine(model.m_Atoms[k], scale));
    return lines;
}

// One line per atom: "X na r nb a nc d" (ZMT) or "X r 1 a 1 d 1 na nb nc" (ZMTMPC), references 1-based.
std::vector<std::string> ZMatrixLines(const TMainModel& source, bool mopacStyle, double scale)
{
    TMainModel model;
    model.AssignStruct(source, true);
    if (!model.HasCompleteZMatrix()) model.XYZToZMatrixAll(false);
    std::vector<std::string> lines;
    for (int k = 0; k < model.GetAtomCount(); ++k) {
        const RZMatrixItem& z = model.m_ZMatrix[k];
        const int refs[3] = {z.m_na, z.m_nb, z.m_nc};
        const int used = k == 0 ? 0 : (k == 1 ? 1 : (k == 2 ? 2 : 3));
        std::string line = " " + model.m_Atoms[k].GetElement();
        for (int r = 0; r < 3; ++r) {
            const std::string value = FormatFixed(r < used ? z.m_geod[r] * (r == 0 ? scale : 1.0) : 0.0, 8);
            if (mopacStyle) line += "  " + value + " 1";
            else if (r < used) line += "  " + std::to_string(refs[r] + 1) + "  " + value;
        }
        if (mopacStyle)
            for (int r = 0; r < 3; ++r) line += "  " + std::to_string(r < used ? refs[r] + 1 : 0);
        lines.push_back(line);
    }
    return lines;
}

// The $DATA records of an FMO input: one line per element present.
std::vector<std::string> FmoElementLines(const TMainModel& model)
{
    std::vector<std::string> lines;
    std::set<int> seen;
    for (int k = 0; k < model.GetAtomCount(); ++k) {
        const RAtom& atom = model.m_Atoms[k];
        if (atom.IsDummy() || !seen.insert(atom.GetNumber()).second) continue;
        lines.push_back(" " + atom.GetElement() + "  " + FormatFixed(atom.GetNumber(), 1));
    }
    return lines;
}

void ReplaceAll(std::string& text, std::string_view from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool IsEmptyZMatGroup(const std::string& line)
{
    const auto words = SplitTokens(line);
    return words.size() == 2 && GamessUpper(words[0]) == "$ZMAT" && GamessUpper(words[1]) == "$END";
}

// The NZVAR the input gets for the structure.
int NZVarFor(const std::vector<std::string>& keyword, const TMainModel& model)
{
    const bool internal = DoZMATDLC(keyword, model) || IsZMatrixForm(CoordForm(ParseGamessGroups(keyword)));
    return internal ? GamessInternalCount(model) : 0;
}

// ---- reading ----

// The element table entry of a nuclear charge or of a label's leading letters.
std::optional<int> ElementIndex(std::string_view text)
{
    if (const auto z = ParseDouble(text)) {
        const int idx = std::abs(*z) < 1000 ? TAtomParam::GetIndexFromNumber(static_cast<int>(std::lround(*z))) : -1;
        return idx >= 0 ? std::optional<int>(idx) : std::nullopt;
    }
    std::string symbol;
    for (const char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c)) || symbol.size() == 2) break;
        symbol += c;
    }
    for (; !symbol.empty(); symbol.pop_back())
        if (const int idx = TAtomParam::GetIndexFromElement(symbol); idx >= 0) return idx;
    return std::nullopt;
}

RAtom AtomOf(int elementIndex, const RVector3& position)
{
    RAtom atom;
    atom.m_iParam = elementIndex;
    atom.SetPosition(position);
    return atom;
}

// "NAME ZNUC X Y Z" lines; other lines (basis shells of an inline basis) are skipped.
void ReadCartesian(const std::vector<std::string>& records, double scale, TMainModel& model)
{
    for (const std::string& line : records) {
        const auto words = SplitTokens(line);
        if (words.size() < 5) continue;
        const auto element = ElementIndex(words[1]);
        const auto x = ParseDouble(words[2]), y = ParseDouble(words[3]), z = ParseDouble(words[4]);
        if (!element || !x || !y || !z) continue;
        model.m_Atoms.Add(AtomOf(*element, RVector3{*x, *y, *z} * scale));
    }
}

bool ReadZMatrix(const std::vector<std::string>& records, bool mopacStyle, double scale, TMainModel& model,
                 std::string& error)
{
    for (const std::string& line : records) {
        const auto words = SplitTokens(line);
        if (words.empty()) break;
        const int row = model.GetAtomCount();
        const auto element = ElementIndex(words[0]);
        RZMatrixItem item;
        int* refs[3] = {&item.m_na, &item.m_nb, &item.m_nc};
        const int used = std::min(row, 3);
        for (int r = 0; r < used; ++r) {
            const size_t refAt = mopacStyle ? 7 + r : 1 + 2 * r, valueAt = mopacStyle ? 1 + 2 * r : 2 + 2 * r;
            const auto word = [&](size_t at) { return at < words.size() ? words[at] : std::string_view(); };
            const auto ref = ParseInt(word(refAt));
            const auto value = ParseDouble(word(valueAt));
            if (!element || !ref || *ref < 1 || *ref > row || !value) {
                error = "Z-matrix row " + std::to_string(row + 1) + " cannot be read (only numbers are taken): " +
                        std::string(TrimBlanks(line));
                return false;
            }
            *refs[r] = static_cast<int>(*ref) - 1;
            item.m_geod[r] = r == 0 ? *value * scale : *value;
        }
        if (!element) {
            error = "Z-matrix row " + std::to_string(row + 1) + " names no element: " + std::string(TrimBlanks(line));
            return false;
        }
        model.m_Atoms.Add(AtomOf(*element, {}));
        model.m_ZMatrix.Add(item);
    }
    model.ZMatrixToXYZAll();
    return true;
}

// The keyword text of what was read, with placeholders where the input holds
// what they would give for this structure.
std::vector<std::string> KeywordOf(const std::vector<std::string>& lines, const TMainModel& model)
{
    TGamessParam param;
    param.SetFromKeyword(lines);
    if (!param.GetValBool("ZMATDLC")) {
        param.SetVal("ZMATDLC", true);
        if (DoZMATDLC(param.GetKeyword(), model)) param.SetVal("ZMATDLC", false);
    }
    const std::string nzvar = param.GetValStr("NZVAR");
    param.SetVal("NZVAR", std::string(kGamessNZVar));
    if (nzvar.empty() || ParseInt(nzvar) != NZVarFor(param.GetKeyword(), model)) param.SetVal("NZVAR", nzvar);
    return param.GetKeyword();
}

} // namespace

int GamessInternalCount(const TMainModel& model)
{
    const std::vector<RVector3> points = RealAtomPositions(model);
    const int n = static_cast<int>(points.size());
    if (n < 2) return 0;
    return 3 * n - (IsLinear(points) ? 5 : 6);
}

bool DoZMATDLC(const std::vector<std::string>& keyword, const TMainModel& model)
{
    const bool asked = std::any_of(keyword.begin(), keyword.end(),
                                   [](const std::string& l) { return l.find(kGamessZMatDLC) != std::string::npos; });
    return asked && !IsZMatrixForm(CoordForm(ParseGamessGroups(keyword))) && GamessInternalCount(model) > 0;
}

std::string GamessInputText(const std::vector<std::string>& keyword, const TMainModel& model)
{
    const std::vector<RGamessGroup> groups = ParseGamessGroups(keyword);
    const std::string form = CoordForm(groups);
    const bool fmo = FindGamessGroup(groups, "FMO") != nullptr;
    const double scale = 1.0 / LengthUnit(groups);
    const std::string nzvar = std::to_string(NZVarFor(keyword, model));
    const std::string dlc = DoZMATDLC(keyword, model) ? kDLCWords : "";
    std::string title = model.m_sample.substr(0, 80);
    std::replace(title.begin(), title.end(), '$', ' '); // a "$" would end the group early

    std::vector<std::string> atoms;
    if (fmo) atoms = FmoElementLines(model);
    else if (IsZMatrixForm(form)) atoms = ZMatrixLines(model, form == "ZMTMPC", scale);
    else atoms = CartesianLines(model, scale);

    std::string text;
    bool inData = false;
    for (std::string line : keyword) {
        const std::string upper = GamessUpper(TrimBlanks(line));
        if (upper == "$DATA") inData = true;
        if (line.find(kGamessCoordinates) != std::string::npos) {
            for (const std::string& a : atoms) text += a + "\n";
            continue;
        }
        ReplaceAll(line, kGamessNZVar, nzvar);
        ReplaceAll(line, kGamessZMatDLC, dlc);
        ReplaceAll(line, kGamessSample, title);
        ReplaceAll(line, kGamessPointGroup, kPointGroup);
        if (IsEmptyZMatGroup(line)) continue;
        text += line + "\n";
        if (inData && upper.starts_with("$END")) {
            inData = false;
            if (fmo) {
                text += " $FMOXYZ\n";
                for (const std::string& a : CartesianLines(model, scale)) text += a + "\n";
                text += " $END\n";
            }
        }
    }
    return text;
}

bool SaveGamessInput(const std::string& file, const TMainModel& model, std::string& error)
{
    const std::vector<std::string> keyword =
        IsGamessKeyword(model.m_strList1) ? model.m_strList1 : GetGamessInitialKeyword();
    if (WriteFileAtomically(file, GamessInputText(keyword, model))) return true;
    error = "Cannot write " + file;
    return false;
}

bool ReadGamessInputText(const std::vector<std::string>& lines, TMainModel& model, std::string& error)
{
    const std::vector<RGamessGroup> groups = ParseGamessGroups(lines);
    const RGamessGroup* data = FindGamessGroup(groups, "DATA");
    if (!data || data->records.size() < 2) {
        error = "No $DATA group with a title and a point group was found.";
        return false;
    }
    std::vector<std::string> records(data->records.begin() + 2, data->records.end());
    const auto pgWords = SplitTokens(data->records[1]);
    const std::string pointGroup = pgWords.empty() ? std::string() : GamessUpper(pgWords[0]);
    if (pointGroup != "C1" && !records.empty() && TrimBlanks(records[0]).empty()) records.erase(records.begin());
    const std::string form = CoordForm(groups);
    const double scale = LengthUnit(groups);

    TMainModel read;
    if (const RGamessGroup* fmoxyz = FindGamessGroup(groups, "FMOXYZ")) {
        ReadCartesian(fmoxyz->records, scale, read);
    } else if (IsZMatrixForm(form)) {
        if (!ReadZMatrix(records, form == "ZMTMPC", scale, read, error)) return false;
    } else if (form == "CART" || (form == "UNIQUE" && pointGroup == "C1")) {
        ReadCartesian(records, scale, read);
    } else {
        error = form == "UNIQUE" ? "Only C1 symmetry-unique atoms can be read (point group " + pointGroup + ")."
                                 : "Coordinates COORD=" + form + " cannot be read.";
        return false;
    }
    if (read.GetAtomCount() == 0) {
        error = "Coordinates not found.";
        return false;
    }
    read.m_sample = std::string(TrimBlanks(data->records[0]));
    read.m_strList1 = KeywordOf(lines, read);
    model = std::move(read);
    return true;
}

bool ReadGamessInputFile(const std::string& file, TMainModel& model, std::string& error)
{
    std::vector<std::string> lines;
    if (!ReadFileLines(file, lines)) {
        error = "Cannot read " + file;
        return false;
    }
    return ReadGamessInputText(lines, model, error);
}
