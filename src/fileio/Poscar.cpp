/*
 * Reads and writes VASP POSCAR structure files. ReadPOSCAR reads the file line by line through
 * TLines. The order is title, positive scale, three lattice vectors, an optional species line,
 * counts, an optional selective-dynamics line, the coordinate mode, then the atom positions. Lines
 * after the atoms are kept as keyword text behind a "%ZV_COORD%" marker. Everything goes into a
 * fresh model, which replaces the caller's only after all lines parse. SavePOSCAR writes
 * fractional coordinates grouped by atom parameter.
 */
#include "fileio/Poscar.h"
#include "fileio/FileReader.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// The smallest lattice determinant SavePOSCAR accepts; zero, tiny and negative determinants are
// refused.
constexpr double kMinDeterminant = 1e-10;

class TLines {
public:
    explicit TLines(const std::string& file) : m_reader(file) { m_reader.FileReset(); }
    bool Next(std::string& line) { return m_reader.line_input(line); }
    // A missing line reads as empty.
    std::string Get()
    {
        // An empty line at end of file lets each caller report its own parse error rather than a
        // separate end-of-file one.
        std::string line;
        if (!Next(line)) line.clear();
        return line;
    }

private:
    TFileReader m_reader;
};

std::optional<RVector3> ThreeNumbers(const std::string& line)
{
    const std::vector<std::string_view> t = SplitTokens(line);
    // Only the first three tokens are read, so trailing selective-dynamics flags are ignored here.
    if (t.size() < 3) return std::nullopt;
    const std::optional<double> x = ParseDouble(t[0]), y = ParseDouble(t[1]), z = ParseDouble(t[2]);
    if (!x || !y || !z) return std::nullopt;
    return RVector3{*x, *y, *z};
}

bool IsIntegerToken(std::string_view t) { return ParseInt(t).has_value(); }

// The species line may carry VASP's "Fe_pv" or "Si/1a2b" potential names.
std::string SpeciesSymbol(std::string_view token)
{
    // With no separator, find returns npos and the whole token is kept; "Fe_pv" gives "Fe".
    const size_t cut = token.find_first_of("_/");
    return std::string(token.substr(0, cut));
}

char FirstLower(const std::string& line)
{
    const std::string_view t = TrimBlanks(line);
    // A blank line gives '\0', which matches none of the mode letters the reader checks.
    return t.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(t.front())));
}

std::string Vector3Text(const RVector3& v)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%19.15f %19.15f %19.15f", v.x, v.y, v.z);
    return buf;
}

} // namespace

bool TPOSCAR::ReadPOSCAR(const std::string& fName, TMainModel& model)
{
    TLines in(fName);
    TMainModel read;
    read.Init();
    read.m_sample = std::string(TrimBlanks(in.Get()));
    const std::string scaleLine = in.Get();
    const std::vector<std::string_view> scaleTokens = SplitTokens(scaleLine);
    const std::optional<double> scale = scaleTokens.empty() ? std::nullopt : ParseDouble(scaleTokens[0]);
    // A negative scale is refused along with zero, so every vector and Cartesian position is
    // multiplied by a positive scale.
    if (!scale || *scale <= 0) throw RFormatError("Unsupported scaling factor (2nd line).");
    std::array<RVector3, 3> cell;
    for (RVector3& v : cell) {
        const std::string line = in.Get();
        const std::optional<RVector3> numbers = ThreeNumbers(line);
        if (!numbers) throw RFormatError("Invalid cell vector : " + QuotedLine(line));
        v = *numbers * *scale;
    }
    read.m_Cell.m_bExist = true;
    read.m_Cell.m_vector = cell;
    read.m_Cell.m_origin = {0, 0, 0};

    std::string line = in.Get();
    std::vector<std::string_view> tokens = SplitTokens(line);
    if (tokens.empty()) throw RFormatError("Cannot specify Number of atoms.");
    std::vector<int> species;
    std::string countLine = line;
    // A first token that is not an integer marks a species line, and the counts follow on the next
    // line; otherwise this line already holds the counts.
    if (!IsIntegerToken(tokens[0])) {
        for (const std::string_view t : tokens) {
            const std::string symbol = SpeciesSymbol(t);
            const int index = TAtomParam::GetIndexFromElement(symbol);
            if (index < 0) throw RFormatError("Unknown atom type " + symbol + ".");
            species.push_back(index);
        }
        countLine = in.Get();
        tokens = SplitTokens(countLine);
    }
    std::vector<int> counts;
    for (const std::string_view t : tokens) {
        const std::optional<long long> n = ParseInt(t);
        // Each count must be an integer from 0 to 100000000; a zero count adds no atoms.
        if (!n || *n < 0 || *n > 100000000) throw RFormatError("Invalid string for number of atoms. " + QuotedLine(countLine));
        counts.push_back(static_cast<int>(*n));
    }
    // Without species names, every count becomes a group of dummy atoms, named X1, X2 and so on by
    // group.
    if (species.empty()) {
        const int dummy = TAtomParam::GetIndexFromElement("X");
        if (dummy < 0) throw RFormatError("Unabled to add dummy atoms.");
        species.assign(counts.size(), dummy);
    } else if (species.size() != counts.size()) {
        throw RFormatError("Number of element list and number list are inconsistent.");
    }

    std::string mode = in.Get();
    // A line starting with s or S is the selective-dynamics line, and the mode line follows it.
    const bool selective = FirstLower(mode) == 's';
    if (selective) mode = in.Get();
    if (TrimBlanks(mode).empty()) throw RFormatError("Cannot specify whether Direct or Cartesian mode.");
    // A mode starting with c or k means Cartesian, scaled like the lattice; any other non-blank
    // mode is taken as fractional and mapped through the lattice matrix.
    const bool cartesian = FirstLower(mode) == 'c' || FirstLower(mode) == 'k';

    const RMatrix33 toReal = read.m_Cell.GetMatrixFracToAbs();
    int n = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        for (int k = 0; k < counts[s]; ++k) {
            ++n;
            const std::string atomLine = in.Get();
            const std::optional<RVector3> p = ThreeNumbers(atomLine);
            if (!p) throw RFormatError("Invalid " + std::to_string(n) + "th atom position : " + QuotedLine(atomLine));
            RAtom atom;
            atom.Assign(species[s], 0, 0, 0);
            atom.SetPosition(cartesian ? *p * *scale : toReal * *p);
            // Old-layout species stay apart by name, as the file numbers them.
            if (TAtomParam::IsDummyAtom(species[s])) atom.m_name = "X" + std::to_string(s + 1);
            if (selective) {
                const std::vector<std::string_view> t = SplitTokens(atomLine);
                // Flags sit in tokens 3 to 5, one per axis. A token starting with f or F gives the
                // axis "0", any other gives "1", and a missing token leaves the axis unset.
                for (int axis = 0; axis < 3 && 3 + axis < static_cast<int>(t.size()); ++axis)
                    atom.SetLopt(axis + 1, FirstLower(std::string(t[3 + axis])) == 'f' ? "0" : "1");
            }
            read.m_Atoms.Add(atom);
        }
    }
    // Lines after the last atom are kept verbatim after this marker.
    read.m_strList1.emplace_back("%ZV_COORD%");
    std::string rest;
    while (in.Next(rest)) read.m_strList1.push_back(rest);
    model = std::move(read);
    return true;
}

bool TPOSCAR::SavePOSCAR(const std::string& fName, const TMainModel& model)
{
    const TCell& cell = model.m_Cell;
    RMatrix33 toFrac = RMatrix33::Create(1.0);
    if (cell.m_bExist) {
        const RMatrix33 toReal = cell.GetMatrixFracToAbs();
        // Checked before any text is built, so a degenerate cell writes nothing and shows one
        // message.
        if (toReal.Determinant() < kMinDeterminant) {
            ShowMessage("ERROR: Invalid Cell Parameter.", EMsgType::Error);
            return false;
        }
        toFrac = cell.GetMatrixAbsToFrac();
    }
    // The scale is written as 1.0 because the vectors below are already scaled.
    std::string s = std::string("Generated by Zelvane V") + ZELVANE_VERSION + "\n 1.0\n";
    if (cell.m_bExist) {
        for (const RVector3& v : cell.m_vector) s += Vector3Text(v) + "\n";
    } else {
        // Without a cell, a unit lattice is written, so the "Direct" coordinates below are the
        // Cartesian positions unchanged.
        s += "  1.000000000000000   0.000000000000000   0.000000000000000\n"
             "  0.000000000000000   1.000000000000000   0.000000000000000\n"
             "  0.000000000000000   0.000000000000000   1.000000000000000\n";
    }
    // std::map orders the groups by parameter index, and positions are written in the same group
    // order. Atoms of one parameter therefore end up together, whatever their order in the model.
    std::map<int, int> counts;
    for (const RAtom& atom : model.m_Atoms) ++counts[atom.m_iParam];
    std::string names, numbers;
    char buf[32];
    for (const auto& [param, count] : counts) {
        std::snprintf(buf, sizeof buf, "%3s", TAtomParam::GetItem(param).m_element.c_str());
        names += std::string(" ") + buf;
        std::snprintf(buf, sizeof buf, "%3d", count);
        numbers += std::string(" ") + buf;
    }
    s += names + "\n" + numbers + "\nDirect\n";
    // Fractional coordinates are taken relative to the cell origin; the origin itself is not
    // written.
    for (const auto& [param, count] : counts)
        for (const RAtom& atom : model.m_Atoms)
            if (atom.m_iParam == param)
                s += Vector3Text(cell.m_bExist ? toFrac * (atom.GetPosition() - cell.m_origin) : atom.GetPosition()) +
                     "\n";
    // The file is written in one call to WriteFileAtomically; on failure the message names the
    // file.
    if (WriteFileAtomically(fName, s)) return true;
    ShowMessage("ERROR: Cannot write " + fName, EMsgType::Error);
    return false;
}
