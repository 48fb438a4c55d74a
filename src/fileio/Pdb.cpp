/*
 * Reads and writes Protein Data Bank text. ReadPDB reads lines up to the first record starting
 * with CON or END. It collects the title, cell records and ATOM/HETATM atoms into a copy of the
 * model, builds the cell with SetCell and marks backbone atoms with CheckBackbone; only then does
 * the copy replace the model. GetPDBString writes a COMPND title, then the cell as ZV_CELL remarks
 * plus CRYST1, then the atoms. Atoms keep their residues when the model was read from
 * residue-bearing records; otherwise they go out as one MOL residue with CONECT lines. SetCell
 * reads back the cell remarks written here.
 */
#include "fileio/Pdb.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <fstream>
#include <optional>

namespace {

// Indexed from 1 by GetResidueIndex, so this order fixes the numbers it returns: ALA is 1, HIS is
// 9, VAL is 20.
constexpr std::array<std::string_view, 20> kResidues{"ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU",
                                                     "GLY", "HIS", "ILE", "LEU", "LYS", "MET", "PHE",
                                                     "PRO", "SER", "THR", "TRP", "TYR", "VAL"};
// Protonation and bridge variants that force-field tools write in ATOM
// records; their atom names follow the amino-acid convention (CA is carbon).
constexpr std::array<std::string_view, 14> kResidueVariants{"HSD", "HSE", "HSP", "HID", "HIE", "HIP", "HIN",
                                                            "CYX", "CYM", "ASH", "GLH", "LYN", "ARN", "HYP"};
// The m_iBackBone value that CheckBackbone gives atoms of residues outside kResidues.
constexpr int kNonStandardResidue = 9;
// Third tokens of the REMARK lines written by CellLines; an entry's position here is the slot it
// fills in cellRemarks in ReadPDB and SetCell.
constexpr std::array<std::string_view, 4> kCellRemarks{"ZV_CELL_ORIGIN", "ZV_CELL_VECTOR1", "ZV_CELL_VECTOR2",
                                                       "ZV_CELL_VECTOR3"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One optional sign, then at least one digit and nothing else, so a lone "+" or "-" is not an
// integer.
bool IsInteger(std::string_view s)
{
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string WithoutDigits(std::string_view s)
{
    std::string out;
    for (const char c : s)
        if (!IsDigit(c)) out += c;
    return out;
}

// Drops trailing characters until the text names an element.
std::optional<std::string> ShortenToElement(std::string candidate)
{
    // Digits go first. The loop stops at one character: a three-letter candidate that is not an
    // element is tried again with two letters, then with one, and a single letter that is not an
    // element gives nullopt.
    candidate = WithoutDigits(candidate);
    while (!TAtomParam::IsRealElement(candidate) && candidate.size() >= 2) candidate.pop_back();
    if (TAtomParam::IsRealElement(candidate)) return candidate;
    return std::nullopt;
}

bool NamesLikeAminoAcid(std::string_view residue)
{
    // Standard residues (with CYX and HIP folded in by GetResidueIndex) plus the force-field
    // variants; UpperCase lets lower-case names match the variant list.
    return TPDB::GetResidueIndex(std::string(residue)) > 0 ||
           std::find(kResidueVariants.begin(), kResidueVariants.end(), UpperCase(residue)) != kResidueVariants.end();
}

// The element of an ATOM/HETATM line: the element columns when they hold one,
// else guessed from the atom name.
std::string ElementCandidate(std::string_view line, std::string_view record, std::string_view name,
                             std::string_view residue)
{
    // A line of at least 79 characters with a letter (not a blank or digit) in column 79 has its
    // element one column to the right, so columns 78-79 are read instead of 77-78.
    const bool shifted = line.size() >= 79 && line[78] != ' ' && !IsDigit(line[78]);
    const std::string_view field = shifted ? ColumnField(line, 78, 79) : ColumnField(line, 77, 78);
    std::string candidate;
    // A non-integer element field gives two characters, or only the first when the second is a
    // digit; for example, "C1" gives "C".
    if (!field.empty() && !IsInteger(field)) {
        candidate =
            field.size() >= 2 && IsDigit(field[1]) ? std::string(field.substr(0, 1)) : std::string(field.substr(0, 2));
    } else if (record == "ATOM" && NamesLikeAminoAcid(residue)) {
        // Amino-acid atom names start with the element, after an optional leading digit: "CA"
        // gives "C" and "1HB" gives "H".
        if (!name.empty()) candidate = std::string(1, name.size() >= 2 && IsDigit(name[0]) ? name[1] : name[0]);
    } else {
        // Other records take columns 13-15 of the atom name: one character when the second is a
        // digit, else two.
        const std::string_view head = ColumnField(line, 13, 15);
        candidate = std::string(head.substr(0, head.size() >= 2 && IsDigit(head[1]) ? 1 : 2));
    }
    if (const std::optional<std::string> element = ShortenToElement(candidate)) return *element;
    // Second try: the atom name without its leading digits, shortened the same way. When neither
    // try gives an element, the raw candidate goes back for ReadAtom's m_iParam check.
    const size_t firstLetter = name.find_first_not_of("0123456789");
    if (const std::optional<std::string> element =
            ShortenToElement(std::string(firstLetter == std::string_view::npos ? "" : name.substr(firstLetter))))
        return *element;
    return candidate;
}

void ReadAtom(const std::string& line, std::string_view record, TMainModel& model)
{
    const std::string name(ColumnField(line, 13, 16));
    const std::string residue(ColumnField(line, 18, 20));
    RAtom atom;
    // These names get the "Lp" parameter directly, with no element guessing.
    if (name == "MW" || name == "LP1" || name == "LP2") {
        atom = RAtom::Create("Lp");
    } else {
        atom = RAtom::Create(ElementCandidate(line, record, name, residue));
    }
    // Throwing leaves the caller's model untouched, because ReadPDB adds atoms to its own copy.
    if (atom.m_iParam < 0) throw RFormatError("Unknown atom " + name);
    // Coordinates are in columns 31-38, 39-46 and 47-54; a blank x field skips SetPosition
    // altogether.
    if (!ColumnField(line, 31, 38).empty())
        atom.SetPosition({NumberOf(ColumnField(line, 31, 38), line), NumberOf(ColumnField(line, 39, 46), line),
                           NumberOf(ColumnField(line, 47, 54), line)});
    atom.m_name = name;
    const std::optional<long long> seq = ParseInt(ColumnField(line, 23, 26));
    // A missing or non-numeric residue number reads as 1.
    atom.m_residueSeq = seq ? static_cast<int32_t>(*seq) : 1;
    atom.m_residue = residue;
    atom.m_chain = ColumnField(line, 22, 22);
    atom.m_altLoc = ColumnField(line, 17, 17);
    // One atom with a residue name is enough for GetPDBString to write the whole model with
    // AppendResidueAtoms.
    if (!residue.empty()) model.m_bPDB = true;
    model.m_Atoms.Add(std::move(atom));
}

// ATOM and HETATM lines up to the end of the first model, as ReadPDB reads them.
int CountAtomRecords(const std::string& fileN)
{
    // Only sizes the reserve in ReadPDB. A file that cannot be opened counts zero, and ReadPDB
    // then reports it.
    std::ifstream in(fileN, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        // The same stop rule as ReadPDB's callback, so ENDMDL and CONECT end the count too.
        if (line.starts_with("CON") || line.starts_with("END")) break;
        if (line.starts_with("ATOM") || line.starts_with("HETATM")) ++count;
    }
    return count;
}

EBoundary BoundaryOf(std::string_view flag)
{
    // The boundary letters that CellLines writes; anything else, N included, means no boundary.
    if (flag == "P") return BOUNDARY_PERIODIC;
    if (flag == "F") return BOUNDARY_FIXED;
    return BOUNDARY_NONE;
}

double CrystValue(const std::string& line, size_t first, size_t last)
{
    // A blank or unparsable column reads as 0, which then fails IsUnitCube and is judged by
    // RCellLengthAngle::IsValid.
    return ParseDouble(ColumnField(line, first, last)).value_or(0.0);
}

// CRYST1 1 1 1 90 90 90 is how PDB files say that there is no cell.
bool IsUnitCube(const std::string& cryst1)
{
    // Exact comparisons after parsing: only values that parse to exactly 1 and 90 mean no cell.
    return CrystValue(cryst1, 7, 15) == 1.0 && CrystValue(cryst1, 16, 24) == 1.0 && CrystValue(cryst1, 25, 33) == 1.0 &&
           CrystValue(cryst1, 34, 40) == 90.0 && CrystValue(cryst1, 41, 47) == 90.0 &&
           CrystValue(cryst1, 48, 54) == 90.0;
}

void SetCell(const std::array<std::string, 4>& remarks, const std::string& cryst1, TMainModel& model)
{
    // The four ZV_CELL remarks take precedence over CRYST1, but only as a complete set; if any one
    // is missing, CRYST1 decides.
    const bool allRemarks =
        std::all_of(remarks.begin(), remarks.end(), [](const std::string& r) { return !r.empty(); });
    if (allRemarks) {
        TCell& cell = model.m_Cell;
        for (size_t k = 0; k < 4; ++k) {
            const std::vector<std::string_view> t = SplitTokens(remarks[k]);
            // Tokens are REMARK, 1, the tag, then x y z; each vector line carries a seventh,
            // boundary token, e.g. "REMARK 1 ZV_CELL_VECTOR1 5.0 0.0 0.0 P".
            if (t.size() < 6 || (k > 0 && t.size() < 7))
                throw RFormatError("Invalid cell remark " + QuotedLine(remarks[k]));
            const RVector3 v{NumberOf(t[3], remarks[k]), NumberOf(t[4], remarks[k]), NumberOf(t[5], remarks[k])};
            if (k == 0) {
                cell.m_origin = v;
            } else {
                cell.m_vector[k - 1] = v;
                cell.m_boundary[k - 1] = BoundaryOf(t[6]);
            }
        }
        cell.m_bExist = true;
    } else if (!cryst1.empty() && !IsUnitCube(cryst1)) {
        // CRYST1 has no origin or boundary flags, so the cell is put at the origin and made
        // periodic on all three axes. Invalid lengths or angles leave m_Cell as it was in the
        // copy.
        RCellLengthAngle la;
        la.a = CrystValue(cryst1, 7, 15);
        la.b = CrystValue(cryst1, 16, 24);
        la.c = CrystValue(cryst1, 25, 33);
        la.alpha = CrystValue(cryst1, 34, 40);
        la.beta = CrystValue(cryst1, 41, 47);
        la.gamma = CrystValue(cryst1, 48, 54);
        if (la.IsValid()) {
            model.m_Cell.SetLengthAngles(la);
            model.m_Cell.m_origin = {};
            model.m_Cell.m_boundary = {BOUNDARY_PERIODIC, BOUNDARY_PERIODIC, BOUNDARY_PERIODIC};
        }
    }
}

// ---- writing ----

void AppendCoordinates(std::string& out, const RVector3& v)
{
    for (int k = 0; k < 3; ++k) AppendNumberColumn(out, v.xyz(k), 3, 8);
}

// Coordinates, the blank columns up to the element, and the element.
void AppendPositionAndElement(std::string& out, const RAtom& atom)
{
    AppendCoordinates(out, atom.GetPosition());
    // 22 blanks fill columns 55-76 after the coordinates in 31-54, so the element lands in columns
    // 77-78, where ElementCandidate looks first.
    out.append(22, ' ');
    AppendRightJustifyCut(out, atom.GetElement(), 2);
}

// The serial number field as written: cut to its last five digits.
void AppendSerial(std::string& out, int serial, size_t width)
{
    char buf[16];
    // to_chars writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars(buf, buf + sizeof buf, serial);
    AppendRightJustifyCut(out, std::string_view(buf, static_cast<size_t>(result.ptr - buf)), width);
}

std::string Title(const TMainModel& model)
{
    std::string title = model.m_sample;
    // The model's keyword lines; the first one without a '+' decides the title.
    const std::vector<std::string> keywords = model.GetStrList1();
    const auto first = std::find_if(keywords.begin(), keywords.end(),
                                    [](const std::string& l) { return l.find('+') == std::string::npos; });
    if (first != keywords.end()) {
        // If that first line starts with %, #, ! or " $", m_sample is kept. Any other first line
        // drops m_sample. An empty title then takes the line two below the first, e.g. lines
        // {"#x", "", "water"} with an empty m_sample give "water".
        const bool solverInput =
            first->starts_with("%") || first->starts_with("#") || first->starts_with("!") || first->starts_with(" $");
        if (!solverInput) title.clear();
        const size_t titleLine = static_cast<size_t>(first - keywords.begin()) + 2;
        if (title.empty() && titleLine < keywords.size()) title = keywords[titleLine];
    }
    return OneLine(title);
}

std::string CellLines(const TCell& cell)
{
    // Token layout matches SetCell: six tokens on the origin line and seven on each vector line.
    std::string text = "REMARK   1 \nREMARK   1 ZV_CELL_ORIGIN  ";
    for (int k = 0; k < 3; ++k) text += (k ? " " : "") + RightJustify(FormatDecimals(cell.m_origin.xyz(k), 6), 11);
    text += "\n";
    for (size_t i = 0; i < 3; ++i) {
        text += "REMARK   1 ZV_CELL_VECTOR" + std::to_string(i + 1);
        for (int k = 0; k < 3; ++k) text += " " + RightJustify(FormatDecimals(cell.m_vector[i].xyz(k), 6), 11);
        const uint8_t b = cell.m_boundary[i];
        // The inverse of BoundaryOf: P, F, or N for any other value.
        text += std::string(" ") + (b == BOUNDARY_PERIODIC ? "P" : b == BOUNDARY_FIXED ? "F" : "N") + "\n";
    }
    RCellLengthAngle la;
    cell.GetLengthAngles(la);
    // The same cell as lengths and angles with space group P 1. A reader without the remarks still
    // gets the cell, at the origin and periodic (see SetCell).
    text += "CRYST1" + RightJustify(FormatDecimals(la.a, 3), 9) + RightJustify(FormatDecimals(la.b, 3), 9) +
            RightJustify(FormatDecimals(la.c, 3), 9) + RightJustify(FormatDecimals(la.alpha, 2), 7) +
            RightJustify(FormatDecimals(la.beta, 2), 7) + RightJustify(FormatDecimals(la.gamma, 2), 7) +
            " P 1           1\n";
    return text;
}

void AppendNameField(std::string& out, const RAtom& atom)
{
    const std::string& name = atom.m_name;
    // Columns 13-16. A name of four or more characters fills them with its first four; a name
    // starting with a digit starts in column 13; any other name starts in column 14, so "CA"
    // becomes " CA ". A nameless atom writes its element.
    if (name.size() >= 4) out.append(name, 0, 4);
    else if (!name.empty() && IsDigit(name[0])) AppendLeftJustifyCut(out, name, 4);
    else AppendLeftJustifyCut(out.append(1, ' '), name.empty() ? atom.GetElement() : name, 3);
}

// Lines are appended to text in place: about 81 bytes an atom.
void AppendResidueAtoms(std::string& text, const TMainModel& model)
{
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& a = model.m_Atoms[i];
        const std::string_view residue = a.m_residue.empty() ? "MOL" : std::string_view(a.m_residue);
        // Dummy atoms become TER records, atoms of standard residues ATOM, and all others HETATM.
        text += a.GetElement() == "X"                    ? "TER   "
                : TPDB::GetResidueIndex(a.m_residue) > 0 ? "ATOM  "
                                                         : "HETATM";
        // Serials are the atom index plus one and wrap after 99999; residue numbers wrap after
        // 9999.
        AppendSerial(text, (i + 1) % 100000, 5);
        text += ' ';
        AppendNameField(text, a);
        AppendLeftJustifyCut(text, a.m_altLoc, 1);
        AppendLeftJustifyCut(text, residue, 3);
        text += ' ';
        AppendLeftJustifyCut(text, a.m_chain, 1);
        AppendSerial(text, a.m_residueSeq % 10000, 4);
        text += "    ";
        // A line whose residue starts with TER ends after the residue number, with no coordinates
        // or element.
        if (!residue.starts_with("TER")) AppendPositionAndElement(text, a);
        text += '\n';
    }
    // ENDMDL also ends reading in ReadPDB, which stops at any line starting with END.
    text += "ENDMDL\n";
}

// Dummy atoms are not written; CONECT records use the serials as written.
void AppendPlainAtoms(std::string& text, const TMainModel& model)
{
    // serial[i] is 0 for a skipped dummy and otherwise the 1-based number written, so CONECT
    // partners refer to written serials, not model indices.
    std::vector<int> serial(static_cast<size_t>(model.GetAtomCount()), 0);
    int written = 0;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& a = model.m_Atoms[i];
        if (a.GetElement() == "X") continue;
        serial[static_cast<size_t>(i)] = ++written;
        text += "HETATM";
        AppendSerial(text, written, 5);
        AppendRightJustifyCut(text, a.GetElement(), 3);
        text += "   MOL     1    ";
        AppendPositionAndElement(text, a);
        text += '\n';
    }
    const std::vector<std::vector<int>> bondsOf = model.GetBondsOfAtoms();
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        if (serial[static_cast<size_t>(i)] == 0) continue;
        const size_t start = text.size();
        text += "CONECT";
        AppendSerial(text, serial[static_cast<size_t>(i)], 5);
        const size_t withoutPartners = text.size();
        for (const int b : bondsOf[static_cast<size_t>(i)]) {
            const int j = model.m_Bonds[b].GetAnotherAtom(i);
            if (serial[static_cast<size_t>(j)] > 0) AppendSerial(text, serial[static_cast<size_t>(j)], 5);
        }
        // An atom with no bonds, or bonded only to dummies, gets no CONECT line: the text is cut
        // back to start.
        if (text.size() == withoutPartners) text.resize(start);
        else text += '\n';
    }
}

} // namespace

int TPDB::GetResidueIndex(const std::string& str)
{
    // Trimmed and upper-cased first, so " his " gives 9; CYX and HIP count as CYS (5) and HIS (9).
    std::string name = UpperCase(TrimBlanks(str));
    if (name == "CYX") name = "CYS";
    if (name == "HIP") name = "HIS";
    for (size_t k = 0; k < kResidues.size(); ++k)
        if (kResidues[k] == name) return static_cast<int>(k) + 1;
    return 0;
}

void TPDB::CheckBackbone(TMainModel& model)
{
    for (RAtom& a : model.m_Atoms) {
        // Variants such as HSD give index 0 here and so count as non-standard; within standard
        // residues only the names N, CA and C mark the backbone.
        if (GetResidueIndex(a.m_residue) == 0) a.m_iBackBone = kNonStandardResidue;
        else if (a.m_name == "N") a.m_iBackBone = 1;
        else if (a.m_name == "CA") a.m_iBackBone = 2;
        else if (a.m_name == "C") a.m_iBackBone = 3;
        else a.m_iBackBone = 0;
    }
}

bool TPDB::ReadPDB(const std::string& fileN, TMainModel& model)
{
    // Starting from a copy of model keeps the atoms already in it, with the file's atoms added
    // after them, and a throw leaves model itself untouched. m_sample is cleared so the title
    // comes from the file.
    TMainModel read = model;
    read.m_sample.clear();
    // Atom records are large: growing the list by doubling would copy them
    // several times and touch twice the memory.
    read.m_Atoms.Reserve(read.GetAtomCount() + CountAtomRecords(fileN));
    std::array<std::string, 4> cellRemarks;
    std::string cryst1;
    const bool opened = ForEachLine(fileN, "readpdb", [&](std::string& line) {
        // The CON and END prefixes cover CONECT, END and ENDMDL, so only the first model is read.
        if (line.starts_with("CON") || line.starts_with("END")) return false;
        const std::string_view record = ColumnField(line, 1, 6);
        // HEADER overrides any earlier TITLE or COMPND; those two fill the sample only while it is
        // still empty.
        if (record == "HEADER") {
            read.m_sample = ColumnField(line, 9, 78);
        } else if (record == "TITLE" || record == "COMPND") {
            if (read.m_sample.empty()) read.m_sample = ColumnField(line, 9, 78);
        } else if (record == "CRYST1") {
            // The last CRYST1 wins. Cell records are kept as text and interpreted only after all
            // lines are read, in SetCell, so their order in the file does not matter.
            cryst1 = line;
        } else if (record == "REMARK") {
            const std::vector<std::string_view> t = SplitTokens(line);
            // A remark is matched by its third token and stored in its tag's slot; a repeated tag
            // replaces the earlier line.
            for (size_t k = 0; k < kCellRemarks.size(); ++k)
                if (t.size() > 2 && t[2] == kCellRemarks[k]) cellRemarks[k] = line;
        } else if (record == "ATOM" || record == "HETATM") {
            ReadAtom(line, record, read);
        }
        return true;
    });
    // A file that cannot be read throws instead of returning false, so this function only ever
    // returns true.
    if (!opened) throw RFormatError("ERROR: Cannot read " + fileN);
    // A file without HEADER, TITLE or COMPND gets the sample name "Zelvane".
    if (read.m_sample.empty()) read.m_sample = "Zelvane";
    SetCell(cellRemarks, cryst1, read);
    CheckBackbone(read);
    model = std::move(read);
    return true;
}

std::string TPDB::GetPDBString(const TMainModel& model)
{
    // The title record is padded or cut to exactly 80 columns.
    std::string text = LeftJustifyCut("COMPND    " + Title(model), 80) + "\n";
    if (model.m_Cell.m_bExist) text += CellLines(model.m_Cell);
    // 81 bytes for each atom line plus room for ENDMDL and END, reserved after the cell lines have
    // been added.
    text.reserve(text.size() + static_cast<size_t>(model.GetAtomCount()) * 81 + 16);
    // m_bPDB, set by ReadAtom when any atom had a residue, picks the writer that keeps residues.
    if (model.m_bPDB) AppendResidueAtoms(text, model);
    else AppendPlainAtoms(text, model);
    text += "END\n";
    return text;
}

bool TPDB::SavePDB(const std::string& fileN, const TMainModel& model)
{
    // WriteFileAtomically gets the complete text; on failure the message names the file and false
    // is returned.
    if (WriteFileAtomically(fileN, GetPDBString(model))) return true;
    ShowMessage("ERROR: Failed to write " + fileN, EMsgType::Error);
    return false;
}

bool TPDB::HasMultipleFrames(const std::string& sFile)
{
    int firstAtoms = 0;
    // Reading stops at the second serial-1 ATOM record, so a long multi-frame file is not scanned
    // to its end.
    ForEachLine(sFile, "Reading " + sFile, [&](std::string& line) {
        // "ATOM", blanks, serial 1, blanks
        if (line.starts_with("ATOM ")) {
            // The serial starts at the first non-blank after "ATOM". Comparing with "1 " rejects
            // serials such as 12: "ATOM      1  N" counts, "ATOM     12  N" does not.
            const size_t one = line.find_first_not_of(' ', 4);
            if (one != std::string::npos && line.compare(one, 2, "1 ") == 0) ++firstAtoms;
        }
        return firstAtoms < 2;
    });
    return firstAtoms >= 2;
}
