/*
 * Reads and writes LAMMPS data files. Read splits the file into numbered lines, each with its '#'
 * comment separated. TDataParser then reads the header counts and the box, and after them the
 * sections, whose line counts come from the header. Build turns what was read into a new model,
 * which is moved into the caller's model only at the end. Every format problem throws
 * RFormatError, and Read turns it into the error text. Text writes the header, Masses, Atoms and,
 * when there are bonds, Bonds. It numbers atom types by first appearance and gets the box and
 * positions from BoxOf.
 */
#include "fileio/LammpsData.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace {

constexpr double kBoxMargin = 10.0; // Å around a structure without a cell

struct RDataLine {
    std::string text; // without its comment, trimmed
    std::string comment;
    int number = 0; // 1-based
};

// Everything after the first '#' is the comment. "Atoms # full" gives the text "Atoms" and the
// comment "full", from which the atom style is later read.
RDataLine SplitComment(std::string_view line, int number)
{
    const size_t hash = line.find('#');
    const std::string_view body = hash == std::string_view::npos ? line : line.substr(0, hash);
    const std::string_view comment = hash == std::string_view::npos ? std::string_view{} : line.substr(hash + 1);
    return {std::string(TrimBlanks(body)), std::string(TrimBlanks(comment)), number};
}

// Lines are numbered from 1 for error messages. A final newline adds no empty last line.
std::vector<RDataLine> Lines(const std::string& text)
{
    std::vector<RDataLine> lines;
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(SplitComment(std::string_view(text).substr(pos, end - pos), ++number));
        pos = end + 1;
    }
    return lines;
}

// Header keywords after the count, and the sections whose line count each gives.
const std::map<std::string, std::vector<std::string>> kSectionsByCount{
    {"atoms", {"Atoms", "Velocities"}},
    {"atom types", {"Masses", "Pair Coeffs"}},
    {"bonds", {"Bonds"}},
    {"angles", {"Angles"}},
    {"dihedrals", {"Dihedrals"}},
    {"impropers", {"Impropers"}},
    {"bond types", {"Bond Coeffs"}},
    {"angle types", {"Angle Coeffs", "BondBond Coeffs", "BondAngle Coeffs"}},
    {"dihedral types",
     {"Dihedral Coeffs", "MiddleBondTorsion Coeffs", "EndBondTorsion Coeffs", "AngleTorsion Coeffs",
      "AngleAngleTorsion Coeffs", "BondBond13 Coeffs"}},
    {"improper types", {"Improper Coeffs", "AngleAngle Coeffs"}},
};

// A section is known when some header key counts its lines. PairIJ Coeffs also hangs on "atom
// types", but its count is derived from it, not equal to it.
std::optional<std::string> CountKeyOfSection(const std::string& section)
{
    for (const auto& [key, sections] : kSectionsByCount)
        if (std::find(sections.begin(), sections.end(), section) != sections.end()) return key;
    if (section == "PairIJ Coeffs") return "atom types";
    return std::nullopt;
}

// Parse must go in this order: header, then sections, then Build. Each step reads the state the
// one before it filled in, and m_next is the cursor they share.
class TDataParser {
public:
    TDataParser(const std::string& file, std::vector<RDataLine> lines) : m_file(file), m_lines(std::move(lines)) {}

    void Parse(TMainModel& model)
    {
        // Index 0 is the title line and is never read.
        m_next = 1; // the first line is a title
        ParseHeader();
        while (const RDataLine* head = NextNonBlank()) ParseSection(*head);
        Build(model);
    }

private:
    // Every error names the file and the line number.
    [[noreturn]] void Fail(const RDataLine& line, const std::string& what) const
    {
        throw RFormatError("ERROR: " + m_file + " line " + std::to_string(line.number) + ": " + what);
    }

    const RDataLine* NextNonBlank()
    {
        while (m_next < m_lines.size() && m_lines[m_next].text.empty()) ++m_next;
        // This hands out the line and moves past it, so each call consumes one line.
        return m_next < m_lines.size() ? &m_lines[m_next++] : nullptr;
    }

    static bool IsSection(const std::string& text) { return CountKeyOfSection(text).has_value(); }

    static bool IsSectionLike(const std::string& text)
    {
        // Header lines start with a number. The first line that starts with a letter is a section
        // name and ends the header.
        return !text.empty() && std::isalpha(static_cast<unsigned char>(text.front()));
    }

    double Number(std::string_view field, const RDataLine& line) const
    {
        const std::optional<double> d = ParseDouble(field);
        if (!d || !std::isfinite(*d)) Fail(line, "\"" + std::string(field) + "\" is not a number.");
        return *d;
    }

    long long Integer(std::string_view field, const RDataLine& line) const
    {
        const std::optional<long long> n = ParseInt(field);
        if (!n) Fail(line, "\"" + std::string(field) + "\" is not an integer.");
        return *n;
    }

    void ParseHeader()
    {
        while (m_next < m_lines.size()) {
            const RDataLine& line = m_lines[m_next];
            if (line.text.empty()) {
                ++m_next;
                continue;
            }
            if (IsSectionLike(line.text)) return;
            ++m_next;
            const std::vector<std::string_view> t = SplitTokens(line.text);
            // For "0 10 xlo xhi", t[2] is "xlo", so the axis is 0 and t[3] must be "xhi". An axis
            // with no line keeps the default range of -0.5 to 0.5.
            if (t.size() == 4 && t[2].size() == 3 && t[2][1] == 'l' && t[2][2] == 'o') {
                const int axis = t[2][0] - 'x';
                if (axis < 0 || axis > 2 || t[3] != std::string(1, t[2][0]) + "hi") Fail(line, "unknown box line.");
                m_lo[axis] = Number(t[0], line);
                m_hi[axis] = Number(t[1], line);
                if (m_hi[axis] <= m_lo[axis]) Fail(line, "the box has no extent along this axis.");
            } else if (t.size() == 6 && t[3] == "xy" && t[4] == "xz" && t[5] == "yz") {
                for (int k = 0; k < 3; ++k) m_tilt[k] = Number(t[k], line);
            } else if (t.size() >= 2) {
                std::string key;
                for (size_t k = 1; k < t.size(); ++k) key += (k > 1 ? " " : "") + std::string(t[k]);
                const long long n = Integer(t[0], line);
                // The upper limit bounds the loops in ParseSection and the n * (n + 1) / 2 below.
                if (n < 0 || n > 100'000'000) Fail(line, "the count " + std::to_string(n) + " is out of range.");
                m_counts[key] = n;
            } else {
                Fail(line, "unknown header line \"" + QuotedLine(line.text) + "\".");
            }
        }
    }

    // A missing header count counts as 0. A section that follows it reads no lines, so its first
    // line is taken as the next section name and fails.
    long long Count(const std::string& key) const
    {
        const auto found = m_counts.find(key);
        return found == m_counts.end() ? 0 : found->second;
    }

    void ParseSection(const RDataLine& head)
    {
        const std::optional<std::string> key = CountKeyOfSection(head.text);
        if (!key) Fail(head, "unknown section \"" + QuotedLine(head.text) + "\".");
        long long n = Count(*key);
        // Each pair i <= j has one line, so 3 atom types give 6 lines.
        if (head.text == "PairIJ Coeffs") n = n * (n + 1) / 2;
        if (head.text == "Atoms") m_style = head.comment;
        for (long long i = 0; i < n; ++i) {
            // Exactly n non-blank lines are read. Meeting a section name or the end of the file
            // first is an error. Only Atoms, Masses and Bonds are interpreted; the lines of other
            // sections are just skipped.
            const RDataLine* line = NextNonBlank();
            if (!line || IsSection(line->text))
                Fail(line ? *line : head, "the section " + head.text + " ends after " + std::to_string(i) + " of " +
                                              std::to_string(n) + " lines.");
            if (head.text == "Atoms") ParseAtom(*line);
            else if (head.text == "Masses") ParseMass(*line);
            else if (head.text == "Bonds") ParseBond(*line);
        }
    }

    int TypeOf(std::string_view field, const RDataLine& line) const
    {
        // A type must lie between 1 and the "atom types" count, so Masses and Atoms must come
        // after that header line.
        const long long type = Integer(field, line);
        if (type < 1 || type > Count("atom types"))
            Fail(line, "atom type " + std::string(field) + " is not one of the " +
                           std::to_string(Count("atom types")) + " atom types.");
        return static_cast<int>(type);
    }

    void ParseMass(const RDataLine& line)
    {
        const std::vector<std::string_view> t = SplitTokens(line.text);
        if (t.size() < 2) Fail(line, "a mass line needs a type and a mass.");
        const int type = TypeOf(t[0], line);
        const double mass = Number(t[1], line);
        const std::vector<std::string_view> words = SplitTokens(line.comment);
        // The first word of the comment is tried as an element, as in "1 12.011 # C". Failing
        // that, the mass is used. A type with neither match stays unmapped, and its atoms get the
        // dummy element in Build.
        int param = words.empty() ? -1 : TAtomParam::GetIndexFromElement(std::string(words.front()));
        if (param < 0 || !TAtomParam::IsIndexForRealElement(param)) param = TAtomParam::GetIndexFromMass(mass);
        if (param >= 0) m_typeParam[type] = param;
    }

    // Columns of the styles read: where type, charge, molecule and x are.
    struct RStyle {
        // These are the number of columns without image flags, the index of the type and the index
        // of x. A charge of -1 means there is no charge column.
        size_t columns, type, x;
        int charge = -1;
    };
    RStyle StyleOf(size_t columns, const RDataLine& line) const
    {
        // For "full" the columns are id, molecule, type, charge, x, y, z: seven columns, with the
        // type at 2, the charge at 3 and x at 4.
        static const std::map<std::string, RStyle> kStyles{
            {"atomic", {5, 1, 2}}, {"charge", {6, 1, 3, 2}}, {"full", {7, 2, 4, 3}},
            {"molecular", {6, 2, 3}}, {"bond", {6, 2, 3}}, {"angle", {6, 2, 3}}};
        std::string style = std::string(SplitTokens(m_style).empty() ? "" : SplitTokens(m_style).front());
        // With no style comment, the style is guessed from the column count. 5 or 8 give atomic, 7
        // or 10 give full, anything else gives charge; 8 and 10 include three image flags.
        if (style.empty()) style = columns <= 5 || columns == 8 ? "atomic" : columns == 7 || columns == 10 ? "full"
                                                                                                       : "charge";
        const auto found = kStyles.find(style);
        if (found == kStyles.end()) Fail(line, "atom_style " + style + " is not supported.");
        // Each style accepts its own column count or three more for the image flags. This check is
        // what keeps the column indices used in ParseAtom within range.
        if (columns != found->second.columns && columns != found->second.columns + 3)
            Fail(line, "atom_style " + style + " needs " + std::to_string(found->second.columns) + " or " +
                           std::to_string(found->second.columns + 3) + " columns, not " + std::to_string(columns) +
                           ".");
        return found->second;
    }

    struct RReadAtom {
        int type;
        double charge;
        RVector3 position;
        std::array<long long, 3> image{0, 0, 0};
    };

    void ParseAtom(const RDataLine& line)
    {
        const std::vector<std::string_view> t = SplitTokens(line.text);
        const RStyle style = StyleOf(t.size(), line);
        const long long id = Integer(t[0], line);
        RReadAtom atom{TypeOf(t[style.type], line), style.charge < 0 ? 0.0 : Number(t[style.charge], line),
                       {Number(t[style.x], line), Number(t[style.x + 1], line), Number(t[style.x + 2], line)}};
        if (style.charge >= 0) m_hasCharge = true;
        if (t.size() == style.columns + 3)
            for (int k = 0; k < 3; ++k) atom.image[k] = Integer(t[style.columns + k], line);
        // m_atoms is keyed by id, so the model's atom order follows ascending id whatever order
        // the file uses.
        if (!m_atoms.emplace(id, atom).second) Fail(line, "atom " + std::to_string(id) + " is given twice.");
    }

    void ParseBond(const RDataLine& line)
    {
        const std::vector<std::string_view> t = SplitTokens(line.text);
        if (t.size() < 4) Fail(line, "a bond line needs an id, a type and two atoms.");
        // The bond's own id and type are ignored. The two atom ids are resolved in Build, because
        // the Atoms section may come after Bonds; the line number is kept for that later error.
        m_bonds.push_back({Integer(t[2], line), Integer(t[3], line), line.number});
    }

    void Build(TMainModel& model) const
    {
        // Every atom the header announces must have appeared.
        if (static_cast<long long>(m_atoms.size()) != Count("atoms"))
            throw RFormatError("ERROR: " + m_file + ": the header gives " + std::to_string(Count("atoms")) +
                               " atoms, the Atoms section " + std::to_string(m_atoms.size()) + ".");
        TMainModel read;
        TCell& cell = read.m_Cell;
        // The box becomes cell vectors a = (lx, 0, 0), b = (xy, ly, 0) and c = (xz, yz, lz). For
        // example, xlo 0, xhi 10 and xy 2 give a = (10, 0, 0) and b starting with 2.
        cell.m_vector = {RVector3{m_hi[0] - m_lo[0], 0, 0}, RVector3{m_tilt[0], m_hi[1] - m_lo[1], 0},
                         RVector3{m_tilt[1], m_tilt[2], m_hi[2] - m_lo[2]}};
        cell.m_origin = {m_lo[0], m_lo[1], m_lo[2]};
        cell.m_bExist = true;
        const int dummy = TAtomParam::GetIndexFromElement("X");
        std::map<long long, int> indexOfId;
        for (const auto& [id, a] : m_atoms) {
            RAtom atom;
            const auto param = m_typeParam.find(a.type);
            atom.Assign(param == m_typeParam.end() ? dummy : param->second, 0, 0, 0);
            // Image flags unwrap the atom: an image of 1 along x adds the vector a to the stored
            // position.
            atom.SetPosition(a.position + cell.m_vector[0] * static_cast<double>(a.image[0]) +
                              cell.m_vector[1] * static_cast<double>(a.image[1]) +
                              cell.m_vector[2] * static_cast<double>(a.image[2]));
            atom.m_dChargeUser = a.charge;
            // The index is taken before Add, so the first atom gets 0.
            indexOfId[id] = read.GetAtomCount();
            read.m_Atoms.Add(atom);
        }
        read.m_bHasChargeUser = m_hasCharge;
        for (const RReadBond& b : m_bonds) {
            const auto i = indexOfId.find(b.atom1), j = indexOfId.find(b.atom2);
            // A bond to an unknown id, or of an atom to itself, fails with the bond's line.
            if (i == indexOfId.end() || j == indexOfId.end() || i->second == j->second)
                throw RFormatError("ERROR: " + m_file + " line " + std::to_string(b.line) +
                                   ": the bond joins atoms that are not in the Atoms section.");
            read.m_Bonds.Add(RBond::Create(i->second, j->second, BOND_SINGLE));
        }
        // Assigning only here means a failure leaves the caller's model untouched.
        model = std::move(read);
    }

    struct RReadBond {
        long long atom1, atom2;
        int line;
    };

    std::string m_file;
    std::vector<RDataLine> m_lines;
    // The index of the next unread line.
    size_t m_next = 0;
    // Header counts keyed by their keyword.
    std::map<std::string, long long> m_counts;
    // The default box, used for each axis the header does not give.
    double m_lo[3] = {-0.5, -0.5, -0.5};
    double m_hi[3] = {0.5, 0.5, 0.5};
    double m_tilt[3] = {0, 0, 0};
    std::string m_style;
    // Maps a LAMMPS atom type to an element table index; only types matched in Masses appear.
    std::map<int, int> m_typeParam;
    std::map<long long, RReadAtom> m_atoms;
    std::vector<RReadBond> m_bonds;
    bool m_hasCharge = false;
};

std::string Num(double d)
{
    char buffer[40];
    // Up to ten significant digits, so 1/3 gives 0.3333333333. Values below 1e-12 in size are
    // written as 0, so rounding noise such as -3e-15 does not appear.
    std::snprintf(buffer, sizeof buffer, "%.10g", std::abs(d) < 1e-12 ? 0.0 : d);
    return buffer;
}

// The cell in LAMMPS's orientation with the positions carried along
// (through fractional coordinates); a box around the atoms without a cell.
struct RLammpsBox {
    RVector3 lo;
    double lx, ly, lz, xy, xz, yz;
    std::vector<RVector3> positions;
};

// With no cell, the box is the bounding box of the atoms widened by kBoxMargin on each side. Atoms
// spanning x from 0 to 5 give xlo = -10 and lx = 25; a model with no atoms gets a box from -10 to
// 10.
RLammpsBox BoxOf(const TMainModel& model)
{
    RLammpsBox box{};
    const int n = model.GetAtomCount();
    if (!model.m_Cell.m_bExist) {
        RVector3 lo{0, 0, 0}, hi{0, 0, 0};
        for (int i = 0; i < n; ++i) {
            const RVector3& p = model.m_Atoms[i].GetPosition();
            lo = i == 0 ? p : RVector3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = i == 0 ? p : RVector3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        box.lo = lo - RVector3{kBoxMargin, kBoxMargin, kBoxMargin};
        box.lx = hi.x - lo.x + 2 * kBoxMargin;
        box.ly = hi.y - lo.y + 2 * kBoxMargin;
        box.lz = hi.z - lo.z + 2 * kBoxMargin;
        for (int i = 0; i < n; ++i) box.positions.push_back(model.m_Atoms[i].GetPosition());
        return box;
    }
    const TCell& cell = model.m_Cell;
    const RVector3 &a = cell.m_vector[0], &b = cell.m_vector[1], &c = cell.m_vector[2];
    box.lo = cell.m_origin;
    // This is LAMMPS's restricted triclinic form: a lies along x and b in the xy plane, and each
    // value follows from dot products. An orthogonal 10 by 10 by 10 cell gives xy = xz = yz = 0
    // and lx = ly = lz = 10.
    box.lx = a.Norm();
    box.xy = (b * a) / box.lx;
    box.xz = (c * a) / box.lx;
    box.ly = std::sqrt(std::max(0.0, (b * b) - box.xy * box.xy));
    box.yz = ((b * c) - box.xy * box.xz) / box.ly;
    box.lz = std::sqrt(std::max(0.0, (c * c) - box.xz * box.xz - box.yz * box.yz));
    for (int i = 0; i < n; ++i) {
        // Positions go through fractional coordinates, so they follow the rotation of the cell
        // into this frame. Each position stays relative to the cell origin.
        const RVector3 f = cell.GetFractionalCoordinate(model.m_Atoms[i].GetPosition());
        box.positions.push_back(box.lo + RVector3{f.x * box.lx + f.y * box.xy + f.z * box.xz,
                                                  f.y * box.ly + f.z * box.yz, f.z * box.lz});
    }
    return box;
}

} // namespace

bool TLammpsData::Read(const std::string& file, TMainModel& model, std::string& error)
{
    try {
        TDataParser(file, Lines(WholeFile(file))).Parse(model);
        return true;
    } catch (const RFormatError& e) {
        error = e.what();
        return false;
    }
}

std::string TLammpsData::AtomStyle(const TMainModel& model)
{
    // Bonds need the molecule column of "full". Without bonds, "charge" is used when the model has
    // charges, and "atomic" otherwise.
    return model.GetBondCount() > 0 ? "full" : model.HasCharge() ? "charge" : "atomic";
}

std::string TLammpsData::Text(const TMainModel& model)
{
    const int n = model.GetAtomCount();
    // Types are numbered by first appearance: atoms C, H, H, O get types 1, 2, 2, 3.
    std::vector<int> typeParams; // element table index of each type, in order of first appearance
    std::vector<int> typeOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int param = model.m_Atoms[i].m_iParam;
        auto found = std::find(typeParams.begin(), typeParams.end(), param);
        if (found == typeParams.end()) found = typeParams.insert(typeParams.end(), param);
        typeOf[static_cast<size_t>(i)] = static_cast<int>(found - typeParams.begin()) + 1;
    }
    // A bond type is an unordered pair of atom types, so C-H and H-C share one type.
    std::vector<std::pair<int, int>> bondTypes; // type pairs, smaller first
    std::vector<int> bondTypeOf;
    for (int k = 0; k < model.GetBondCount(); ++k) {
        const RBond& bond = model.m_Bonds[k];
        int t1 = typeOf[static_cast<size_t>(bond.m_iAtom1)], t2 = typeOf[static_cast<size_t>(bond.m_iAtom2)];
        if (t1 > t2) std::swap(t1, t2);
        auto found = std::find(bondTypes.begin(), bondTypes.end(), std::make_pair(t1, t2));
        if (found == bondTypes.end()) found = bondTypes.insert(bondTypes.end(), std::make_pair(t1, t2));
        bondTypeOf.push_back(static_cast<int>(found - bondTypes.begin()) + 1);
    }
    const bool bonds = model.GetBondCount() > 0;
    const std::string style = AtomStyle(model);
    const RLammpsBox box = BoxOf(model);
    // Near-zero tilts are treated as orthogonal and no "xy xz yz" line is written.
    const bool triclinic = std::abs(box.xy) > 1e-9 || std::abs(box.xz) > 1e-9 || std::abs(box.yz) > 1e-9;

    std::string text = "LAMMPS data file written by Zelvane\n\n";
    text += std::to_string(n) + " atoms\n";
    if (bonds) text += std::to_string(model.GetBondCount()) + " bonds\n";
    text += std::to_string(typeParams.size()) + " atom types\n";
    if (bonds) text += std::to_string(bondTypes.size()) + " bond types\n";
    text += "\n" + Num(box.lo.x) + " " + Num(box.lo.x + box.lx) + " xlo xhi\n";
    text += Num(box.lo.y) + " " + Num(box.lo.y + box.ly) + " ylo yhi\n";
    text += Num(box.lo.z) + " " + Num(box.lo.z + box.lz) + " zlo zhi\n";
    if (triclinic) text += Num(box.xy) + " " + Num(box.xz) + " " + Num(box.yz) + " xy xz yz\n";
    text += "\nMasses\n\n";
    // The element is written in the comment, which ParseMass tries first when reading the file
    // back.
    for (size_t t = 0; t < typeParams.size(); ++t)
        text += std::to_string(t + 1) + " " + Num(TAtomParam::GetItem(typeParams[t]).m_mass) + " # " +
                TAtomParam::GetItem(typeParams[t]).m_element + "\n";
    // The style comment lets Read pick the right columns.
    text += "\nAtoms # " + style + "\n\n";
    for (int i = 0; i < n; ++i) {
        const RVector3& p = box.positions[static_cast<size_t>(i)];
        // With bonds, the style is full and every atom gets molecule 1. The charge column appears
        // for both charge and full.
        text += std::to_string(i + 1) + (bonds ? " 1 " : " ") + std::to_string(typeOf[static_cast<size_t>(i)]);
        if (style != "atomic") text += " " + Num(model.GetCharge(i));
        text += " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + "\n";
    }
    if (bonds) {
        text += "\nBonds\n\n";
        // Bond and atom numbers are 1-based, matching the atom ids written above.
        for (int k = 0; k < model.GetBondCount(); ++k)
            text += std::to_string(k + 1) + " " + std::to_string(bondTypeOf[static_cast<size_t>(k)]) + " " +
                    std::to_string(model.m_Bonds[k].m_iAtom1 + 1) + " " +
                    std::to_string(model.m_Bonds[k].m_iAtom2 + 1) + "\n";
    }
    return text;
}

bool TLammpsData::Save(const std::string& file, const TMainModel& model, std::string& error)
{
    if (WriteFileAtomically(file, Text(model))) return true;
    error = "ERROR: Cannot write " + file;
    return false;
}
