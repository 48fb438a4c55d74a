#include "fileio/Car.h"
#include "fileio/FileReader.h"
#include "fileio/ImageBonds.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/NumberText.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace {

struct RCarAtom {
    int iMolecule = 0;
    std::string key; // "residue_number:name", as the connection lists write it
};

std::string LineRef(const std::string& file, int line) { return " in " + file + " line " + std::to_string(line); }

std::string ElementOf(std::string_view element, std::string_view name)
{
    if (TAtomParam::GetIndexFromElement(std::string(element)) >= 0) return std::string(element);
    // Untyped files leave the element column as "xx"; the name starts with it.
    std::string letters;
    for (const char c : name) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        letters += c;
    }
    while (!letters.empty() && TAtomParam::GetIndexFromElement(letters) < 0) letters.pop_back();
    return letters;
}

// "C2", "XXXX_1:C2", "C2%0-10", "C2/2.0", "C2%1-10/1.5": the atom, the cell
// of its image and the bond order.
struct RConnection {
    std::string key;
    std::array<int, 3> trans{0, 0, 0};
    EBondType type = BOND_SINGLE;
};

std::optional<RConnection> ConnectionOf(std::string_view text, std::string_view residue)
{
    RConnection c;
    const size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        const std::optional<double> order = ParseDouble(text.substr(slash + 1));
        if (!order) return std::nullopt;
        c.type = *order == 1.5 ? BOND_CONJUGATE : *order == 2 ? BOND_DOUBLE : *order == 3 ? BOND_TRIPLE : BOND_SINGLE;
        text = text.substr(0, slash);
    }
    const size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        std::string_view cells = text.substr(percent + 1);
        cells = cells.substr(0, cells.find('#'));
        size_t pos = 0;
        for (int& t : c.trans) {
            const bool minus = pos < cells.size() && cells[pos] == '-';
            if (minus) ++pos;
            if (pos >= cells.size() || !std::isdigit(static_cast<unsigned char>(cells[pos]))) return std::nullopt;
            t = (cells[pos++] - '0') * (minus ? -1 : 1);
        }
        if (pos != cells.size()) return std::nullopt;
        text = text.substr(0, percent);
    }
    if (text.empty()) return std::nullopt;
    c.key = text.find(':') == std::string_view::npos ? std::string(residue) + ":" + std::string(text) : std::string(text);
    return c;
}

// Bonds of the ".mdf" beside the ".car"; none when there is no such file.
TGroup<RBond> ReadMdfBonds(const std::string& mdf, const std::vector<RCarAtom>& atoms)
{
    TFileReader reader(mdf);
    if (!reader.IsOpen()) return {};
    std::map<std::pair<int, std::string>, int> index;
    for (size_t i = 0; i < atoms.size(); ++i) index.emplace(std::pair{atoms[i].iMolecule, atoms[i].key}, int(i));
    reader.FileReset();
    int molecule = -1;
    size_t connectionsColumn = 12;
    TImageBondList list;
    for (std::string line; reader.line_input(line);) {
        const int lineNo = static_cast<int>(reader.GetCurrentLine());
        const std::vector<std::string_view> t = SplitTokens(line);
        if (t.empty() || t[0].starts_with('!') || t[0].starts_with('#')) continue;
        if (t[0] == "@column" && t.size() >= 3 && t[2] == "connections") {
            const std::optional<long long> n = ParseInt(t[1]);
            if (n && *n >= 1 && *n < 100) connectionsColumn = static_cast<size_t>(*n);
            continue;
        }
        if (t[0] == "@molecule") ++molecule;
        if (t[0].starts_with('@')) continue;
        const size_t colon = t[0].find(':');
        if (colon == std::string_view::npos) continue;
        const auto self = index.find({std::max(molecule, 0), std::string(t[0])});
        if (self == index.end()) throw RFormatError("Unknown atom " + std::string(t[0]) + LineRef(mdf, lineNo));
        for (size_t k = connectionsColumn; k < t.size(); ++k) {
            const std::optional<RConnection> c = ConnectionOf(t[k], t[0].substr(0, colon));
            if (!c) throw RFormatError("Invalid connection " + std::string(t[k]) + LineRef(mdf, lineNo));
            const auto other = index.find({std::max(molecule, 0), c->key});
            if (other == index.end()) throw RFormatError("Unknown atom " + c->key + LineRef(mdf, lineNo));
            list.Add({self->second, {0, 0, 0}}, {other->second, c->trans}, c->type);
        }
    }
    return list.Take();
}

} // namespace

bool TCAR::ReadCAR(const std::string& fName, TMainModel& model)
{
    TFileReader reader(fName);
    if (!reader.IsOpen()) throw RFormatError("Cannot open " + fName);
    reader.FileReset();
    std::string line;
    const auto next = [&] {
        if (!reader.line_input(line)) throw RFormatError("Unexpected end of file" + LineRef(fName, int(reader.GetCurrentLine())));
        return SplitTokens(line);
    };
    std::vector<std::string_view> t = next();
    if (t.empty() || t[0] != "!BIOSYM") throw RFormatError("Not a BIOSYM archive file: " + fName);
    t = next();
    if (t.empty() || !t[0].starts_with("PBC=")) throw RFormatError("Missing PBC= line" + LineRef(fName, 2));
    const bool periodic = t[0] == "PBC=ON";
    if (t[0] == "PBC=2D") throw RFormatError("Two-dimensional PBC is not supported" + LineRef(fName, 2));
    next(); // title
    next(); // !DATE
    TMainModel read;
    read.Init();
    if (periodic) {
        t = next();
        std::array<double, 6> p{};
        if (t.size() < 7 || t[0] != "PBC") throw RFormatError("Invalid PBC line" + LineRef(fName, 5));
        for (int k = 0; k < 6; ++k) p[k] = NumberOf(t[k + 1], line);
        if (!read.m_Cell.SetVectorWithLengthsAngles(p[0], p[1], p[2], p[3], p[4], p[5]))
            throw RFormatError("Invalid PBC line" + LineRef(fName, 5));
        read.m_Cell.m_bExist = true;
    }
    std::vector<RCarAtom> atoms;
    int molecule = 0;
    bool endedBlock = false;
    while (reader.line_input(line)) {
        t = SplitTokens(line);
        if (t.empty()) continue;
        if (t[0] == "end") {
            if (endedBlock) break; // the configuration ends with a second "end"
            endedBlock = true;
            ++molecule;
            continue;
        }
        endedBlock = false;
        if (t.size() < 9) throw RFormatError("Invalid atom line" + LineRef(fName, int(reader.GetCurrentLine())));
        RAtom a;
        const std::string element = ElementOf(t[7], t[0]);
        if (element.empty() || !a.SetElement(element, false))
            throw RFormatError("Unknown element " + std::string(t[7]) + LineRef(fName, int(reader.GetCurrentLine())));
        a.SetPosition({NumberOf(t[1], line), NumberOf(t[2], line), NumberOf(t[3], line)});
        a.m_name = std::string(t[0]);
        a.m_residue = std::string(t[4]);
        a.m_residueSeq = static_cast<int>(IntegerOf(t[5], line));
        a.m_dChargeUser = NumberOf(t[8], line);
        atoms.push_back({molecule, std::string(t[4]) + "_" + std::string(t[5]) + ":" + std::string(t[0])});
        read.m_Atoms.Add(a);
    }
    const std::filesystem::path mdf = std::filesystem::path(fName).replace_extension(".mdf");
    read.m_Bonds = ReadMdfBonds(mdf.string(), atoms);
    model = std::move(read);
    return true;
}
