/*
 * Reads the three kinds of file a MOPAC run leaves (the text output, the archive and the formatted
 * graphics file) into an RMopacResults. Each public reader hands its own parse function to
 * ReadWith, which loads the lines and fills a fresh result. The parse functions walk the lines
 * with one shared index i; each block helper advances it and leaves it on the last line it
 * consumed, so the caller's loop increment moves past that line. An RFormatError thrown anywhere
 * is reported with the path and i + 1 as the line number. In the output file, normal-mode columns
 * and the force-calculation orientation are collected during the scan and joined to the vibrations
 * only after it ends.
 */
#include "solvers/MopacOutput.h"
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "model/Superpose.h"

#include <cctype>
#include <fstream>

namespace {

using TLines = std::vector<std::string>;

// On failure the message names the path; ReadWith then stops before any parsing.
bool LoadLines(const std::string& path, TLines& lines)
{
    if (ReadFileLines(path, lines)) return true;
    ShowMessage("ERROR: Cannot read " + path, EMsgType::Error);
    return false;
}

// Leading blanks are trimmed first, so indented headings in the output still match.
bool StartsWith(std::string_view line, std::string_view word) { return TrimBlanks(line).starts_with(word); }

bool IsBlank(std::string_view line) { return TrimBlanks(line).empty(); }

bool IsInteger(std::string_view s) { return ParseInt(s).has_value(); }

// The first number after the first "=" ("HEAT OF FORMATION = 22.9 KCAL/MOL").
double ValueAfterEquals(const std::string& line)
{
    // Only the first token after '=' is read, so trailing units such as KCAL/MOL are ignored. A
    // line with no '=' or with nothing after it raises RFormatError.
    const size_t eq = line.find('=');
    const std::vector<std::string_view> tokens = SplitTokens(std::string_view(line).substr(eq + 1));
    if (eq == std::string::npos || tokens.empty()) throw RFormatError("no value in \"" + QuotedLine(line) + "\"");
    return NumberOf(tokens.front(), line);
}

// Letters at the start of an atom label ("C", "Cl", "H(1)" -> "H").
std::string ElementOfLabel(std::string_view label)
{
    // Copying stops at the first non-letter, so "H(1)" gives "H". A label that starts with a digit
    // or a symbol gives an empty string, which ParseArcRow uses to reject a row.
    std::string element;
    for (char c : label) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        element += c;
    }
    return element;
}

// Rows "n  El  x  y  z" after a "CARTESIAN COORDINATES" heading; i at the heading.
std::vector<RQMAtom> CartesianBlock(const TLines& lines, size_t& i)
{
    std::vector<RQMAtom> atoms;
    // Steps off the heading, then past blank lines and "NO." column-heading lines, before reading
    // atom rows.
    ++i;
    while (i < lines.size() && (IsBlank(lines[i]) || StartsWith(lines[i], "NO."))) ++i;
    for (; i < lines.size(); ++i) {
        const std::vector<std::string_view> t = SplitTokens(lines[i]);
        // The block ends at the first row with fewer than five tokens or a non-integer first
        // token. For example, "1 C 0.0 1.2 -0.3" gives element "C" at (0, 1.2, -0.3).
        if (t.size() < 5 || !IsInteger(t[0])) break;
        atoms.push_back({ElementOfLabel(t[1]),
                         {NumberOf(t[2], lines[i]), NumberOf(t[3], lines[i]), NumberOf(t[4], lines[i])}});
    }
    // Steps back so that the caller's ++i lands on the line that ended the block, which may itself
    // be a heading the caller must examine.
    --i;
    return atoms;
}

// Rows "n  El  charge ..." up to the "DIPOLE" table.
void ChargeBlock(const TLines& lines, size_t& i, RMopacResults& prop)
{
    std::vector<double> charges;
    // Rows with fewer than three tokens or a non-integer first token, such as column headings or
    // blanks, are skipped. The third token is the charge, so "3 O -0.412 6.412" gives -0.412.
    for (++i; i < lines.size(); ++i) {
        // The DIPOLE line is not consumed; --i leaves it for ParseOut's "DIPOLE ... TOTAL" branch.
        // Without a DIPOLE line, the charges run to the end of the file.
        if (StartsWith(lines[i], "DIPOLE")) break;
        const std::vector<std::string_view> t = SplitTokens(lines[i]);
        if (t.size() >= 3 && IsInteger(t[0])) charges.push_back(NumberOf(t[2], lines[i]));
    }
    --i;
    // Replaces any earlier charges, so the last charge block in the file wins.
    prop.m_chargesMulliken = std::move(charges);
}

// The "SUM" row of a "DIPOLE X Y Z TOTAL" table; i at the heading.
void DipoleTable(const TLines& lines, size_t& i, RMopacResults& prop)
{
    // Only the four lines after the heading are searched. If no SUM row appears there, i stays at
    // the heading and m_dipole keeps its earlier value.
    for (size_t k = i + 1; k < lines.size() && k < i + 5; ++k) {
        const std::vector<std::string_view> t = SplitTokens(lines[k]);
        if (t.size() >= 4 && t[0] == "SUM") {
            prop.m_dipole = RVector3{NumberOf(t[1], lines[k]), NumberOf(t[2], lines[k]), NumberOf(t[3], lines[k])};
            i = k;
            return;
        }
    }
}

// The number after a row label of one or two words ("FREQ.", "TRANSITION DIPOLE").
double LabelledValue(const std::string& line, size_t labelWords)
{
    // labelWords counts the tokens before the value. For example, "FREQ. 1520.3" with 1 gives
    // 1520.3, and "TRANSITION DIPOLE 0.25" with 2 gives 0.25.
    const std::vector<std::string_view> t = SplitTokens(line);
    if (t.size() <= labelWords) throw RFormatError("no value in \"" + QuotedLine(line) + "\"");
    return NumberOf(t[labelWords], line);
}

// "VIBRATION n SYM ..." then "FREQ. f" / "FREQUENCY f" and "T-DIPOLE d" /
// "TRANSITION DIPOLE d" (older and newer program versions).
void VibrationEntry(const TLines& lines, size_t& i, RMopacResults& prop)
{
    const std::vector<std::string_view> head = SplitTokens(lines[i]);
    // "FREQ" matches both "FREQ." and "FREQUENCY". Without such a line, nothing is added and i
    // stays on the VIBRATION line.
    if (i + 1 >= lines.size() || !StartsWith(lines[i + 1], "FREQ")) return;
    RQMVibration vib;
    // The third heading token is the symmetry label when present; each consumed row advances i.
    if (head.size() >= 3) vib.m_symmetry = std::string(head[2]);
    vib.m_freq = LabelledValue(lines[++i], 1);
    if (i + 1 < lines.size() && StartsWith(lines[i + 1], "T-DIPOLE")) {
        vib.m_transitionDipole = LabelledValue(lines[++i], 1);
    } else if (i + 1 < lines.size() && StartsWith(lines[i + 1], "TRANSITION DIPOLE")) {
        vib.m_transitionDipole = LabelledValue(lines[++i], 2);
    }
    prop.m_vibrations.push_back(std::move(vib));
}

// An empty token list does not count as all numbers.
bool AllNumbers(const std::vector<std::string_view>& tokens)
{
    for (std::string_view t : tokens)
        if (!ParseDouble(t)) return false;
    return !tokens.empty();
}

// "NORMAL COORDINATE ANALYSIS": groups of roots, each a "Root No." row, the
// symmetry and frequency rows, then one row per Cartesian coordinate
// (atom-major) with a column per root. i at the heading; per root its column.
std::vector<std::vector<double>> NormalCoordinates(const TLines& lines, size_t& i)
{
    // roots is indexed by root number minus one. It grows to the highest root number seen, so a
    // root that never appears keeps an empty column.
    std::vector<std::vector<double>> roots;
    std::vector<size_t> group; // root indices of the current group
    bool rows = false;         // past the frequency row
    for (++i; i < lines.size(); ++i) {
        const std::string_view trimmed = TrimBlanks(lines[i]);
        if (trimmed.starts_with("Root No.")) {
            group.clear();
            rows = false;
            // The eight characters of "Root No." are skipped. For example, "Root No.  4 5 6" makes
            // the group {3, 4, 5}.
            for (std::string_view t : SplitTokens(trimmed.substr(8))) {
                const long long root = IntegerOf(t, lines[i]);
                // The upper limit bounds the resize driven by a number read from the file.
                if (root < 1 || root > 100000) throw RFormatError("root number out of range");
                if (roots.size() < static_cast<size_t>(root)) roots.resize(static_cast<size_t>(root));
                group.push_back(static_cast<size_t>(root - 1));
            }
            continue;
        }
        const std::vector<std::string_view> t = SplitTokens(trimmed);
        // Blank lines and anything before the first "Root No." row are ignored.
        if (t.empty() || group.empty()) continue;
        // Before the frequency row, a non-numeric row is a symmetry label. After the data rows
        // start, a non-numeric row begins the next section.
        if (!AllNumbers(t)) {
            if (rows) break; // the next section
            continue;        // symmetry labels
        }
        if (!rows) {
            // The first all-number row with one value per root is the frequency row. A numeric row
            // of another width leaves rows false.
            rows = t.size() == group.size(); // the frequency row
            continue;
        }
        // A data row holds an index and then one value per root. For a group of 3 that is 4
        // tokens; value k is appended to root group[k], giving each column x, y, z per atom in
        // atom order.
        if (t.size() != group.size() + 1) throw RFormatError("expected " + std::to_string(group.size() + 1) + " columns");
        for (size_t k = 0; k < group.size(); ++k) roots[group[k]].push_back(NumberOf(t[k + 1], lines[i]));
    }
    // Leaves i on the line that ended the section so ParseOut still tests it as a heading.
    --i;
    return roots;
}

// Per-atom vectors of each mode, turned from the frame the force calculation
// used into the frame of the final geometry.
void AttachDisplacements(const std::vector<std::vector<double>>& roots, const std::vector<RQMAtom>& forceFrame,
                         RMopacResults& prop)
{
    const size_t n = prop.m_geometry.size();
    // Nothing is attached when there is no geometry or there are fewer columns than vibrations.
    // Vibration m is paired with root m + 1.
    if (n == 0 || roots.size() < prop.m_vibrations.size()) return;
    // The identity is used unless the force-frame orientation has as many atoms as the geometry.
    // In that case the rotation BestRotation returns for the two position lists is applied to
    // every displacement vector.
    RMatrix33 rotation = RMatrix33::Create(1.0);
    if (forceFrame.size() == n) {
        std::vector<RVector3> from, to;
        for (size_t a = 0; a < n; ++a) {
            from.push_back(forceFrame[a].m_position);
            to.push_back(prop.m_geometry[a].m_position);
        }
        rotation = BestRotation(from, to);
    }
    for (size_t m = 0; m < prop.m_vibrations.size(); ++m) {
        const std::vector<double>& column = roots[m];
        // A column whose length is not 3n stops the loop, so that mode and all later ones get no
        // displacements while earlier ones keep theirs. Atom a reads entries 3a to 3a+2; for
        // example, atom 2 uses entries 6, 7 and 8.
        if (column.size() != 3 * n) return;
        std::vector<RVector3>& displacement = prop.m_vibrations[m].m_displacement;
        for (size_t a = 0; a < n; ++a)
            displacement.push_back(rotation * RVector3{column[3 * a], column[3 * a + 1], column[3 * a + 2]});
    }
}

void ParseOut(const TLines& lines, size_t& i, RMopacResults& prop)
{
    // Heat, energy, formula, geometry, charges and dipole are overwritten by each later match, so
    // the last values in the file win, while cycle heats accumulate.
    bool inVibrations = false;
    std::vector<RQMAtom> forceFrame;
    std::vector<std::vector<double>> normalCoordinates;
    for (i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string_view trimmed = TrimBlanks(line);
        // The phrase is searched anywhere in the line, not only at its start.
        if (line.find("FINAL HEAT OF FORMATION") != std::string::npos) {
            prop.m_heatOfFormation = ValueAfterEquals(line);
        } else if (trimmed.starts_with("TOTAL ENERGY") && line.find('=') != std::string::npos) {
            prop.m_totalEnergy = ValueAfterEquals(line);
        } else if (trimmed.starts_with("Empirical Formula:")) {
            // The text between the colon and '=' is the formula, and the integer after '=' is the
            // atom count. For example, "Empirical Formula: C2 H6 O  =  9 atoms" gives "C2 H6 O"
            // and 9. Without '=', the formula runs to the end of the line.
            const size_t colon = line.find(':');
            const size_t eq = line.find('=', colon);
            prop.m_formula = std::string(TrimBlanks(std::string_view(line).substr(colon + 1, eq - colon - 1)));
            if (eq != std::string::npos) {
                const std::vector<std::string_view> t = SplitTokens(std::string_view(line).substr(eq + 1));
                if (!t.empty()) prop.m_nFormulaAtoms = static_cast<int>(IntegerOf(t[0], line));
            }
        } else if (trimmed == "CARTESIAN COORDINATES") {
            std::vector<RQMAtom> atoms = CartesianBlock(lines, i);
            // An empty block keeps the geometry read earlier.
            if (!atoms.empty()) prop.m_geometry = std::move(atoms);
        } else if (trimmed == "NET ATOMIC CHARGES AND DIPOLE CONTRIBUTIONS") {
            ChargeBlock(lines, i, prop);
        } else if (trimmed.starts_with("DIPOLE") && trimmed.ends_with("TOTAL")) {
            DipoleTable(lines, i, prop);
        } else if (trimmed.starts_with("CYCLE:")) {
            // The first token after the five characters of "HEAT:" is appended, giving one value
            // per cycle in file order.
            const size_t heat = line.find("HEAT:");
            if (heat != std::string::npos) {
                const std::vector<std::string_view> t = SplitTokens(std::string_view(line).substr(heat + 5));
                if (!t.empty()) prop.m_optEnergies.push_back(NumberOf(t[0], line));
            }
        } else if (trimmed == "ORIENTATION OF MOLECULE IN FORCE CALCULATION") {
            // Kept apart from the geometry; it is used only to rotate the normal modes in
            // AttachDisplacements.
            forceFrame = CartesianBlock(lines, i);
        } else if (trimmed.starts_with("NORMAL COORDINATE ANALYSIS")) {
            normalCoordinates = NormalCoordinates(lines, i);
        } else if (trimmed == "DESCRIPTION OF VIBRATIONS") {
            // Clearing here keeps only the entries of the last vibration section. VIBRATION lines
            // are taken only after such a heading.
            inVibrations = true;
            prop.m_vibrations.clear();
        } else if (inVibrations && trimmed.starts_with("VIBRATION")) {
            VibrationEntry(lines, i, prop);
        } else if (line.find("JOB ENDED NORMALLY") != std::string::npos) {
            prop.m_bNormalTermination = true;
        }
    }
    // Runs after the scan so that displacements are attached whichever of the two sections comes
    // first.
    AttachDisplacements(normalCoordinates, forceFrame, prop);
}

// The only spellings accepted for the optimisation flag that follows each coordinate of an archive
// row.
bool IsFlag(std::string_view s) { return s == "+1" || s == "1" || s == "+0" || s == "0" || s == "-1"; }

// An atom row of an archive geometry: "El x f y f z f", with three reference
// atoms after it in internal coordinates.
bool ParseArcRow(const std::string& line, RQMAtom& atom, RZMatrixItem& item, bool& internal)
{
    const std::vector<std::string_view> t = SplitTokens(line);
    // A row of 7 tokens is Cartesian and a row of 10 is internal, and any other row is not an
    // atom. For example, "C 1.54 1 109.5 1 120.0 1 3 2 1" is a bond, an angle and a dihedral with
    // references 3, 2 and 1.
    if ((t.size() != 7 && t.size() != 10) || ElementOfLabel(t[0]).empty()) return false;
    if (!IsFlag(t[2]) || !IsFlag(t[4]) || !IsFlag(t[6])) return false;
    atom.m_element = ElementOfLabel(t[0]);
    const double a = NumberOf(t[1], line), b = NumberOf(t[3], line), c = NumberOf(t[5], line);
    internal = t.size() == 10;
    if (internal) {
        // References are 1-based in the file and stored zero-based, so 3 2 1 becomes 2 1 0. For an
        // internal row, atom.m_position is left as constructed.
        item = RZMatrixItem::Create(a, b, c, static_cast<int>(IntegerOf(t[7], line)) - 1,
                                    static_cast<int>(IntegerOf(t[8], line)) - 1,
                                    static_cast<int>(IntegerOf(t[9], line)) - 1);
    } else {
        atom.m_position = {a, b, c};
    }
    return true;
}

// Cartesian positions of an internal-coordinate geometry.
void InternalToCartesian(std::vector<RQMAtom>& atoms, const std::vector<RZMatrixItem>& items)
{
    // Builds a temporary model with one atom per row and the z-matrix items in row order, converts
    // them, then copies the positions back by index. Every row contributes an item, including rows
    // read as Cartesian.
    TMainModel model;
    for (const RQMAtom& atom : atoms) model.m_Atoms.Add(RAtom::Create(atom.m_element));
    for (const RZMatrixItem& item : items) model.m_ZMatrix.Add(item);
    model.ZMatrixToXYZAll();
    for (size_t k = 0; k < atoms.size(); ++k) atoms[k].m_position = model.m_Atoms[static_cast<int>(k)].GetPosition();
}

void ParseArc(const TLines& lines, size_t& i, RMopacResults& prop)
{
    // Before "FINAL GEOMETRY OBTAINED", only heat and energy lines are read. After it, non-atom
    // lines are skipped until the first atom row, and the first non-atom row after that ends the
    // geometry.
    bool inGeometry = false;
    std::vector<RQMAtom> atoms;
    std::vector<RZMatrixItem> items;
    bool anyInternal = false;
    for (i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string_view trimmed = TrimBlanks(line);
        if (!inGeometry) {
            if (trimmed.starts_with("HEAT OF FORMATION") || trimmed.starts_with("FINAL HEAT OF FORMATION"))
                prop.m_heatOfFormation = ValueAfterEquals(line);
            else if (trimmed.starts_with("TOTAL ENERGY") && line.find('=') != std::string::npos)
                prop.m_totalEnergy = ValueAfterEquals(line);
            else if (trimmed == "FINAL GEOMETRY OBTAINED")
                inGeometry = true;
            continue;
        }
        RQMAtom atom;
        RZMatrixItem item;
        bool internal = false;
        if (ParseArcRow(line, atom, item, internal)) {
            atoms.push_back(atom);
            items.push_back(item);
            anyInternal = anyInternal || internal;
        } else if (!atoms.empty()) {
            break;
        }
    }
    // Conversion happens only when some row used internal coordinates; an all-Cartesian geometry
    // keeps its file positions.
    if (anyInternal) InternalToCartesian(atoms, items);
    if (!atoms.empty()) prop.m_geometry = std::move(atoms);
}

void ParseMgf(const TLines& lines, size_t& i, RMopacResults& prop)
{
    // i tracks the row being read, so errors name the right line. An empty file returns nothing,
    // and ReadWith then reports that no results were found.
    i = 0;
    if (lines.empty()) return;
    const std::vector<std::string_view> head = SplitTokens(lines[0]);
    if (head.empty()) throw RFormatError("no atom count");
    const long long n = IntegerOf(head[0], lines[0]);
    if (n < 1 || n >= static_cast<long long>(lines.size())) throw RFormatError("atom count out of range");
    std::vector<RQMAtom> atoms;
    std::vector<double> charges;
    for (i = 1; i <= static_cast<size_t>(n); ++i) {
        const std::vector<std::string_view> t = SplitTokens(lines[i]);
        if (t.size() < 5) throw RFormatError("expected atomic number, x, y, z, charge");
        const long long z = IntegerOf(t[0], lines[i]);
        // Each row holds an atomic number, x, y, z and a charge. Atomic numbers from 1 to 118 are
        // turned into element symbols by RAtom.
        if (z < 1 || z > 118) throw RFormatError("atomic number out of range");
        atoms.push_back({RAtom::Create(static_cast<int>(z)).GetElement(),
                         {NumberOf(t[1], lines[i]), NumberOf(t[2], lines[i]), NumberOf(t[3], lines[i])}});
        charges.push_back(NumberOf(t[4], lines[i]));
    }
    prop.m_geometry = std::move(atoms);
    prop.m_chargesMulliken = std::move(charges);
}

template <class Parse>
bool ReadWith(const std::string& path, RMopacResults& prop, Parse parse)
{
    TLines lines;
    if (!LoadLines(path, lines)) return false;
    // Parsing fills a local result, so prop changes only when parsing succeeds and finds
    // something.
    RMopacResults read;
    read.m_program = "MOPAC";
    size_t i = 0;
    try {
        parse(lines, i, read);
    } catch (const RFormatError& e) {
        ShowMessage("ERROR: " + path + ":" + std::to_string(i + 1) + ": " + e.what(), EMsgType::Error);
        return false;
    }
    // A file is rejected when it yields no heat of formation, no geometry and no vibrations.
    if (!read.m_heatOfFormation && read.m_geometry.empty() && read.m_vibrations.empty()) {
        ShowMessage("ERROR: " + path + ": no MOPAC results were found", EMsgType::Error);
        return false;
    }
    prop = std::move(read);
    return true;
}

} // namespace

bool IsMopacOutput(const std::string& file)
{
    // Only the first 30 lines are read. A banner line must begin with " **" and contain "MOPAC",
    // and a file that cannot be opened gives false.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int k = 0; k < 30 && std::getline(in, line); ++k)
        if (line.starts_with(" **") && line.find("MOPAC") != std::string::npos) return true;
    return false;
}

bool ReadMopacOut(const std::string& path, RMopacResults& prop) { return ReadWith(path, prop, ParseOut); }

bool ReadMopacArc(const std::string& path, RMopacResults& prop) { return ReadWith(path, prop, ParseArc); }

bool ReadMopacMgf(const std::string& path, RMopacResults& prop) { return ReadWith(path, prop, ParseMgf); }
