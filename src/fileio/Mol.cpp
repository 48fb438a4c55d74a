/*
 * Reads and writes molfile records. TMolRecordReader::Read checks the counts line and hands the
 * lines to a V2000 fixed-column parser or a V3000 "M  V30" parser. Either parser builds a fresh
 * TMainModel that replaces the caller's model only at the end, and symbols resolve through
 * EntryOf, whose cache lives as long as the reader. The lines after the connection table go into
 * m_strList1 behind a placeholder line, without the charge lines, which are rebuilt from the
 * atoms. On the write side, GetMOLString renumbers the atoms it keeps, picks V2000 or V3000 by
 * size, and MolFileText and SaveMol add the title and "M  END".
 */
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// GetMOLString switches to V3000 once either count exceeds this.
constexpr int kV2000Limit = 999; // counts of three digits
// Put into m_strList1 right after the three header lines, where the connection table stood, so the
// header lines stay before it and the property lines after it.
const std::string kCoordPlaceholder = "%ZV_COORD%";

std::string Repeat(std::string_view piece, int times)
{
    std::string s;
    for (int k = 0; k < times; ++k) s += piece;
    return s;
}

// Molfile bond types 1-5 map onto the bond kinds one to one (4, aromatic,
// is conjugate); query types beyond them become single bonds.
EBondType BondTypeOf(long long value)
{
    // A value inside the enum's range is cast directly, so the enum's numbering must follow the
    // molfile codes; a query code such as 8 falls outside and becomes BOND_SINGLE.
    return value >= BOND_UNKNOWN && value <= BOND_RED ? static_cast<EBondType>(value) : BOND_SINGLE;
}

// What a molfile calls the atom: its force-field type, else its element.
std::string SymbolOf(const RAtom& atom) { return atom.GetType().empty() ? atom.GetElement() : atom.GetType(); }

// The atom block's charge codes 1..7 stand for +3..-3; 4, a radical, for no
// charge. Other charges are left to the "M  CHG" lines.
int ChargeOfCode(std::string_view field)
{
    const std::optional<long long> code = ParseInt(field);
    // 4 - code: code 1 gives +3, 3 gives +1, 5 gives -1, 7 gives -3, and 4 gives 0. A blank,
    // unparsable or out-of-range field also gives 0.
    return code && *code >= 1 && *code <= 7 ? 4 - static_cast<int>(*code) : 0;
}

// The inverse of ChargeOfCode: +1 gives 3 and -2 gives 6. A charge of 0 or beyond ±3 gives code 0,
// and its value then appears only in the "M  CHG" lines.
int CodeOfCharge(int charge) { return charge != 0 && std::abs(charge) <= 3 ? 4 - charge : 0; }

bool IsChargeLine(std::string_view line) { return line.starts_with("M  CHG"); }

// Reads the "M  CHG" lines before "M  END" into charges; false when there
// are none.
bool ReadChargeLines(std::span<const std::string> properties, std::vector<int>& charges)
{
    bool found = false;
    for (const std::string& line : properties) {
        // Stops at "M  END", so charge-like lines in the data items after it are not read.
        if (line.starts_with("M  END")) break;
        if (!IsChargeLine(line)) continue;
        found = true;
        // substr(6) drops the "M  CHG" tag; the first remaining token is the number of atom/charge
        // pairs.
        const std::vector<std::string_view> t = SplitTokens(std::string_view(line).substr(6));
        const long long pairs = t.empty() ? 0 : ParseInt(t[0]).value_or(0);
        // Bounded both by the tokens present and by the announced pair count. Example: "M  CHG  2
        // 1   1   3  -1" gives tokens {2,1,1,3,-1}; k takes the values 1 and 3, setting atom 1 to
        // +1 and atom 3 to -1.
        for (size_t k = 1; k + 1 < t.size() && static_cast<long long>(k) < 2 * pairs; k += 2) {
            const std::optional<long long> atom = ParseInt(t[k]), charge = ParseInt(t[k + 1]);
            // Atom numbers are 1-based; unparsable or out-of-range pairs are skipped, and their
            // atoms keep the caller's preset 0.
            if (atom && charge && *atom >= 1 && *atom <= static_cast<long long>(charges.size()))
                charges[static_cast<size_t>(*atom - 1)] = static_cast<int>(*charge);
        }
    }
    // True even when no pair was valid, so the caller still replaces the atom-block charges.
    return found;
}

void SetUserCharges(const std::vector<int>& charges, TMainModel& model)
{
    // All zeros (or no atoms) leaves the model's user charges and its m_bHasChargeUser flag
    // untouched.
    if (std::all_of(charges.begin(), charges.end(), [](int q) { return q == 0; })) return;
    // charges must hold one entry per atom, in atom order.
    for (size_t i = 0; i < charges.size(); ++i) model.m_Atoms[static_cast<int>(i)].m_dChargeUser = charges[i];
    model.m_bHasChargeUser = true;
}

// Every charge of the kept atoms, at most eight to a line.
std::string ChargeLines(const TModel& model, const std::vector<int>& kept)
{
    constexpr size_t kPerLine = 8;
    std::vector<std::pair<size_t, int>> charged;
    for (size_t k = 0; k < kept.size(); ++k)
        if (const int q = model.m_Atoms[kept[k]].GetFormalCharge(); q != 0) charged.emplace_back(k + 1, q);
    std::string text;
    // Chunks of eight pairs; for example, ten charged atoms give one line of 8 pairs and one of 2.
    for (size_t first = 0; first < charged.size(); first += kPerLine) {
        const size_t last = std::min(first + kPerLine, charged.size());
        text += "M  CHG" + RightJustifyCut(std::to_string(last - first), 3);
        for (size_t k = first; k < last; ++k)
            text += " " + RightJustifyCut(std::to_string(charged[k].first), 3) + " " +
                    RightJustifyCut(std::to_string(charged[k].second), 3);
        text += "\n";
    }
    return text;
}

std::string V2000Text(const TModel& model, const std::vector<int>& kept, const std::vector<RBond>& bonds)
{
    // Counts line: atoms, bonds, then nine zero fields. GetMOLString calls this only when both
    // counts are at most 999, so they fit three columns.
    std::string text = RightJustifyCut(std::to_string(kept.size()), 3) +
                       RightJustifyCut(std::to_string(bonds.size()), 3) + Repeat("  0", 9) + "\n";
    for (const int i : kept) {
        const RAtom& a = model.m_Atoms[i];
        for (int k = 0; k < 3; ++k) text += NumberColumn(a.GetPosition().xyz(k), 4, 10);
        // After the symbol come a zero field, the three-column charge code, then ten zero fields.
        text += " " + LeftJustifyCut(SymbolOf(a), 2) + "  0" +
                RightJustifyCut(std::to_string(CodeOfCharge(a.GetFormalCharge())), 3) + Repeat("  0", 10) + "\n";
    }
    // Bond atoms are already zero-based positions in kept, so + 1 gives the record's own
    // numbering.
    for (const RBond& b : bonds)
        text += RightJustifyCut(std::to_string(b.m_iAtom1 + 1), 3) +
                RightJustifyCut(std::to_string(b.m_iAtom2 + 1), 3) +
                RightJustifyCut(std::to_string(static_cast<int>(b.m_type)), 3) + "  0\n";
    // Ends without "M  END"; MolFileText appends it.
    return text + ChargeLines(model, kept);
}

// Counts of more than three digits do not fit V2000: the block is written
// in the extended layout instead of with cut counts.
std::string V3000Text(const TModel& model, const std::vector<int>& kept, const std::vector<RBond>& bonds)
{
    // The V2000 counts line carrying the "V3000" marker as its last token, which is what Read's
    // version test looks for.
    std::string text = Repeat("  0", 9) + "  0999 V3000\nM  V30 BEGIN CTAB\n";
    text += "M  V30 COUNTS " + std::to_string(kept.size()) + " " + std::to_string(bonds.size()) + " 0 0 0\n";
    text += "M  V30 BEGIN ATOM\n";
    for (size_t k = 0; k < kept.size(); ++k) {
        const RAtom& a = model.m_Atoms[kept[k]];
        text += "M  V30 " + std::to_string(k + 1) + " " + SymbolOf(a);
        // Coordinates are free-format here, at four decimals, not in fixed columns.
        for (int c = 0; c < 3; ++c) text += " " + FormatDecimals(a.GetPosition().xyz(c), 4);
        text += " 0";
        // The full charge is written, with no ±3 limit, and only for charged atoms.
        if (const int q = a.GetFormalCharge(); q != 0) text += " CHG=" + std::to_string(q);
        text += "\n";
    }
    text += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
    // The V3000 bond order is index, type, first atom, second atom, unlike the V2000 column order.
    for (size_t k = 0; k < bonds.size(); ++k)
        text += "M  V30 " + std::to_string(k + 1) + " " + std::to_string(static_cast<int>(bonds[k].m_type)) + " " +
                std::to_string(bonds[k].m_iAtom1 + 1) + " " + std::to_string(bonds[k].m_iAtom2 + 1) + "\n";
    // Like V2000Text, leaves "M  END" to MolFileText.
    return text + "M  V30 END BOND\nM  V30 END CTAB\n";
}

} // namespace

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        // npos from find_first_of is clamped to the text length, so the last line needs no
        // terminator.
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        // A trailing break yields no empty last line: "a\r\nb\n" gives {"a","b"}, while "a\n\nb"
        // keeps its empty middle line, and empty text gives no lines.
        if (end == text.size()) break;
        // CR LF counts as one break; a lone CR or LF counts as one.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool ReadFileLines(const std::string& file, std::vector<std::string>& lines)
{
    // Lines are collected locally, so the caller's vector is assigned only after ForEachLine
    // reports success.
    std::vector<std::string> read;
    if (!ForEachLine(file, "Reading " + file, [&](std::string& line) {
            read.push_back(std::move(line));
            return true;
        }))
        return false;
    lines = std::move(read);
    return true;
}

int TMolRecordReader::EntryOf(std::string_view symbol)
{
    // An empty symbol field is looked up as "X".
    const std::string key = symbol.empty() ? std::string("X") : std::string(symbol);
    if (const auto it = m_entries.find(key); it != m_entries.end()) return it->second;
    RAtom atom = RAtom::Create(key);
    // A force-field type of that name wins over an element of the same name.
    if (!atom.SetType(key)) atom.SetElement(key, true);
    // Cached per symbol, so later records with the same symbol skip the look-up.
    m_entries.emplace(key, atom.m_iParam);
    return atom.m_iParam;
}

bool TMolRecordReader::Read(std::span<const std::string> lines, TMainModel& model)
{
    // Fewer than four lines cannot hold the three header lines plus a counts line; the model is
    // left untouched.
    if (lines.size() < 4) return false;
    const std::vector<std::string_view> counts = SplitTokens(lines[3]);
    // Writers that pad the counts line with blanks leave fewer than eleven tokens.
    const bool v3000 = (counts.size() > 10 && counts[10] == "V3000") || (!counts.empty() && counts.back() == "V3000");
    // Both parsers fill this local model, so an RFormatError thrown by either one leaves the
    // caller's model unchanged.
    TMainModel read;
    if (v3000) {
        read.m_sample = model.m_sample; // a V3000 record does not name it
        ReadV3000(lines, read);
    } else {
        ReadV2000(lines, read);
    }
    model = std::move(read);
    return true;
}

void TMolRecordReader::ReadV2000(std::span<const std::string> lines, TMainModel& model)
{
    // The three header lines, kept verbatim ahead of the placeholder.
    model.m_strList1.assign(lines.begin(), lines.begin() + 3);
    model.m_sample = lines[0];
    const std::string& countsLine = lines[3];
    // Columns 1-3 give the atom count and 4-6 the bond count.
    const long long atoms = IntegerOf(ColumnField(countsLine, 1, 3), countsLine);
    const long long bonds = IntegerOf(ColumnField(countsLine, 4, 6), countsLine);
    // Example: 3 atoms and 2 bonds need at least 4 + 3 + 2 = 9 lines; negative counts are rejected
    // too.
    if (atoms < 0 || bonds < 0 || 4 + atoms + bonds > static_cast<long long>(lines.size()))
        throw RFormatError("The record ends before its " + std::to_string(atoms) + " atoms and " +
                           std::to_string(bonds) + " bonds (counts line " + QuotedLine(countsLine) + ")");
    // Cursor through the atom block, then the bond block; it ends on the first property line.
    size_t at = 4;
    model.m_Atoms.Reserve(static_cast<int>(atoms));
    std::vector<int> charges;
    // Parallel to the atoms, with one atom-block charge each.
    charges.reserve(static_cast<size_t>(atoms));
    for (long long i = 0; i < atoms; ++i, ++at) {
        const std::string& line = lines[at];
        RAtom atom;
        // The symbol column is 32-34; some writers put a one-letter symbol in 34.
        atom.m_iParam = EntryOf(ColumnField(line, 32, 34));
        atom.SetPosition({NumberOf(ColumnField(line, 1, 10), line), NumberOf(ColumnField(line, 11, 20), line),
                           NumberOf(ColumnField(line, 21, 30), line)});
        // Columns 37-39 hold the charge code.
        charges.push_back(ChargeOfCode(ColumnField(line, 37, 39)));
        model.m_Atoms.Add(atom);
    }
    // Bond atom numbers are checked against the atoms just read.
    const int atomCount = model.GetAtomCount();
    model.m_Bonds.Reserve(static_cast<int>(bonds));
    for (long long j = 0; j < bonds; ++j, ++at) {
        const std::string& line = lines[at];
        model.m_Bonds.Add(RBond::Create(AtomIndexOf(ColumnField(line, 1, 3), atomCount, line),
                                        AtomIndexOf(ColumnField(line, 4, 6), atomCount, line),
                                        BondTypeOf(IntegerOf(ColumnField(line, 7, 9), line))));
    }
    // Everything after the bond block: property lines, "M  END" and any data items.
    const std::span<const std::string> properties = lines.subspan(at);
    // "M  CHG" lines, where present, replace every charge of the atom block.
    if (std::vector<int> listed(charges.size(), 0); ReadChargeLines(properties, listed)) charges = std::move(listed);
    SetUserCharges(charges, model);
    // The charge lines are written anew from the atoms.
    model.m_strList1.push_back(kCoordPlaceholder);
    // Latches at "M  END": "M  CHG" lines before it are dropped, but every line from it on is
    // kept, including charge-like lines in data items.
    bool ended = false;
    for (const std::string& line : properties) {
        ended = ended || line.starts_with("M  END");
        if (ended || !IsChargeLine(line)) model.m_strList1.push_back(line);
    }
}

void TMolRecordReader::ReadV3000(std::span<const std::string> lines, TMainModel& model)
{
    model.m_strList1.assign(lines.begin(), lines.begin() + 3);
    TGroup<RAtom> atoms;
    TGroup<RBond> bonds;
    bool hasCharge = false;
    // Zero until a COUNTS line is seen, so a BEGIN ATOM that comes first reads no atoms.
    long long atomCount = 0, bondCount = 0;
    // With no END CTAB line, nothing trails the table.
    size_t after = lines.size();
    // Starts at 4, past the header lines and the V2000 counts line.
    for (size_t i = 4; i < lines.size(); ++i) {
        const std::vector<std::string_view> t = SplitTokens(lines[i]);
        // Only "M V30" lines with at least four tokens can hold a keyword.
        if (t.size() < 4 || t[0] != "M" || t[1] != "V30") continue;
        if (t[2] == "COUNTS" && t.size() >= 5) {
            atomCount = IntegerOf(t[3], lines[i]);
            bondCount = IntegerOf(t[4], lines[i]);
        } else if (t[2] == "BEGIN" && t[3] == "ATOM") {
            // Reads exactly atomCount lines; i advances here, so the outer loop resumes after the
            // block.
            for (long long k = 0; k < atomCount; ++k) {
                // Running past the end yields an empty line, which fails the check below and
                // throws.
                const std::string line = ++i < lines.size() ? lines[i] : std::string();
                const std::vector<std::string_view> a = SplitTokens(line);
                // Needs seven tokens: "M", "V30", index, symbol, three coordinates, and the field
                // after them.
                if (a.size() < 7 || a[0] != "M" || a[1] != "V30") throw RFormatError("Invalid Atom Line.\n" + line);
                RAtom atom;
                // Atoms are numbered by their order in the block; the index token a[2] is not
                // used.
                atom.m_iParam = EntryOf(a[3]);
                atom.SetPosition({NumberOf(a[4], line), NumberOf(a[5], line), NumberOf(a[6], line)});
                for (size_t f = 7; f < a.size(); ++f) {
                    if (!a[f].starts_with("CHG=")) continue;
                    // CHG= fills the user charge, not the formal charge; an unparsable value
                    // stores 0 but still sets hasCharge.
                    atom.m_dChargeUser = ParseDouble(a[f].substr(4)).value_or(0.0);
                    hasCharge = true;
                }
                atoms.Add(atom);
            }
        } else if (t[2] == "BEGIN" && t[3] == "BOND") {
            for (long long k = 0; k < bondCount; ++k) {
                const std::string line = ++i < lines.size() ? lines[i] : std::string();
                const std::vector<std::string_view> b = SplitTokens(line);
                if (b.size() < 6 || b[0] != "M" || b[1] != "V30") throw RFormatError("Invalid Bond Line.\n" + line);
                // Only codes 2, 3 and 4 are mapped; every other code becomes single, unlike the
                // wider BondTypeOf mapping on the V2000 path.
                const EBondType type = b[3] == "2"   ? BOND_DOUBLE
                                       : b[3] == "3" ? BOND_TRIPLE
                                       : b[3] == "4" ? BOND_CONJUGATE
                                                     : BOND_SINGLE;
                // Atom numbers are checked against the atoms read so far, so a bond block placed
                // before the atom block fails.
                bonds.Add(RBond::Create(AtomIndexOf(b[4], atoms.GetCount(), line),
                                        AtomIndexOf(b[5], atoms.GetCount(), line), type));
            }
        } else if (t[2] == "END" && t[3] == "CTAB") {
            // The trailing lines start after END CTAB.
            after = i + 1;
        }
    }
    model.m_Atoms = std::move(atoms);
    model.m_Bonds = std::move(bonds);
    if (hasCharge) model.m_bHasChargeUser = true;
    // What follows the table (properties, "M  END", data items) is kept as a
    // V2000 record keeps it.
    model.m_strList1.push_back(kCoordPlaceholder);
    // min guards the case where END CTAB is the last line.
    model.m_strList1.insert(model.m_strList1.end(), lines.begin() + static_cast<long>(std::min(after, lines.size())),
                            lines.end());
}

std::string TModel::GetMOLString(bool bIncludeDummy) const
{
    std::vector<int> kept;
    // Maps a model index to its written position, with -1 for each dropped dummy.
    std::vector<int> newIndex(static_cast<size_t>(GetAtomCount()), -1);
    for (int i = 0; i < GetAtomCount(); ++i) {
        if (!bIncludeDummy && m_Atoms[i].IsDummy()) continue;
        newIndex[static_cast<size_t>(i)] = static_cast<int>(kept.size());
        kept.push_back(i);
    }
    std::vector<RBond> bonds;
    for (const RBond& b : m_Bonds) {
        const int a1 = newIndex[static_cast<size_t>(b.m_iAtom1)], a2 = newIndex[static_cast<size_t>(b.m_iAtom2)];
        // A bond that touches a dropped dummy is omitted.
        if (a1 >= 0 && a2 >= 0) bonds.push_back(RBond::Create(a1, a2, b.m_type));
    }
    // Either count above 999 switches the whole block to V3000.
    if (kept.size() > kV2000Limit || bonds.size() > kV2000Limit) return V3000Text(*this, kept, bonds);
    return V2000Text(*this, kept, bonds);
}

// A fresh reader, so no symbol cache carries over between calls.
bool TMainModel::ReadMolString(const std::string& str) { return TMolRecordReader().Read(SplitLines(str), *this); }

bool TMainModel::ReadMol(const std::string& fName)
{
    std::vector<std::string> lines;
    // An unreadable file throws rather than returning false.
    if (!ReadFileLines(fName, lines)) throw RFormatError("ERROR: Cannot read " + fName);
    TMainModel read;
    // False only for a record of fewer than four lines; *this then stays as it was.
    if (!TMolRecordReader().Read(lines, read)) return false;
    read.SetFilePath(fName);
    *this = std::move(read);
    return true;
}

std::string MolFileText(const TMainModel& model)
{
    // The two empty lines fill the second and third header lines; dummies are always included, and
    // the stored header lines in m_strList1 are not used.
    return OneLine(model.m_sample) + "\n\n\n" + model.GetMOLString(true) + "M  END\n";
}

bool TMainModel::SaveMol(const std::string& fName) const
{
    // A failed write is reported through ShowMessage and false, not by throwing.
    if (WriteFileAtomically(fName, MolFileText(*this))) return true;
    ShowMessage("ERROR: Failed to write " + fName, EMsgType::Error);
    return false;
}
