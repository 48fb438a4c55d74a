#include "fileio/Cif.h"
#include "crystal/CrystalMaker.h"
#include "crystal/HermannMauguin.h"
#include "crystal/InternationalTable.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <gemmi/cif.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace cif = gemmi::cif;
namespace fs = std::filesystem;

namespace {

constexpr double kRightAngleTolerance = 1e-3;

// A number with its standard uncertainty, "5.431(2)", cut to 5.431; nothing
// for "?" and ".".
std::optional<double> CifNumber(const std::string& raw)
{
    std::string text = cif::as_string(raw);
    const size_t paren = text.find('(');
    if (paren != std::string::npos) text.erase(paren);
    if (text.empty() || text == "?" || text == ".") return std::nullopt;
    return ParseDouble(text);
}

std::string FirstValue(const cif::Block& block, std::initializer_list<const char*> tags)
{
    for (const char* tag : tags)
        if (const std::string* v = block.find_value(tag))
            if (!cif::is_null(*v)) return cif::as_string(*v);
    return {};
}

// The element of a type symbol ("Si+4", "O2-") or a label ("Ca1", "OW3"):
// its leading letters, two when they name an element, else one.
std::string ElementOf(const std::string& text)
{
    std::string letters;
    for (const char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        letters += c;
    }
    if (letters.empty()) return {};
    std::string two = letters.substr(0, 2);
    if (two.size() == 2) {
        two[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(two[0])));
        two[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(two[1])));
        if (TAtomParam::IsRealElement(two)) return two;
    }
    const std::string one(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letters[0]))));
    return TAtomParam::GetIndexFromElement(one) >= 0 ? one : std::string{};
}

// DDLm names ("_cell.length_a", "_space_group_symop.operation_xyz") as their
// older equivalents, so that one set of tags reads both.
void UseUnderscoreTags(cif::Block& block)
{
    auto rename = [](std::string& tag) { std::replace(tag.begin(), tag.end(), '.', '_'); };
    for (cif::Item& item : block.items) {
        if (item.type == cif::ItemType::Pair) rename(item.pair[0]);
        else if (item.type == cif::ItemType::Loop)
            for (std::string& tag : item.loop.tags) rename(tag);
    }
}

// Some writers give translations as decimals ("x+0.5"); the common ones
// become the fractions operations are written with.
std::string DecimalsAsFractions(std::string text)
{
    static const std::pair<const char*, const char*> kDecimals[] = {
        {"0.8333333", "5/6"}, {"0.833333", "5/6"}, {"0.83333", "5/6"}, {"0.8333", "5/6"}, {"0.6666667", "2/3"},
        {"0.666667", "2/3"},  {"0.66667", "2/3"},  {"0.6667", "2/3"},  {"0.3333333", "1/3"}, {"0.333333", "1/3"},
        {"0.33333", "1/3"},   {"0.3333", "1/3"},   {"0.1666667", "1/6"}, {"0.166667", "1/6"}, {"0.16667", "1/6"},
        {"0.1667", "1/6"},    {"0.75", "3/4"},     {"0.25", "1/4"},    {"0.5", "1/2"}};
    for (const auto& [decimal, fraction] : kDecimals)
        for (size_t at = text.find(decimal); at != std::string::npos; at = text.find(decimal, at))
            text.replace(at, std::strlen(decimal), fraction);
    return text;
}

cif::Block* FirstBlockWithAtoms(cif::Document& doc)
{
    for (cif::Block& block : doc.blocks) {
        UseUnderscoreTags(block);
        if (block.find_values("_atom_site_fract_x").item()) return &block;
    }
    return nullptr;
}

void ReadCell(cif::Block& block, TCrystal& cryst, const std::string& file)
{
    double v[6] = {0, 0, 0, 90, 90, 90};
    const char* tags[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (int i = 0; i < 6; ++i)
        if (const std::string* raw = block.find_value(tags[i]))
            if (const std::optional<double> d = CifNumber(*raw)) v[i] = *d;
    if (!RCellLengthAngle{v[0], v[1], v[2], v[3], v[4], v[5]}.IsValid())
        throw RFormatError("ERROR: " + file + " gives no valid cell (_cell_length_a .. _cell_angle_gamma).");
    cryst.SetConstants(v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::string UniqueAxis(const TCrystal& cryst)
{
    if (std::fabs(cryst.m_al - 90) > kRightAngleTolerance) return "a";
    if (std::fabs(cryst.m_be - 90) > kRightAngleTolerance) return "b";
    if (std::fabs(cryst.m_ga - 90) > kRightAngleTolerance) return "c";
    return "n";
}

// "P 4/n b m :1", "R -3 m H": the symbol and its setting suffix as the table writes it.
std::string TableSymbol(std::string hm)
{
    for (const char* suffix : {" H", " R"})
        if (hm.size() > 2 && hm.compare(hm.size() - 2, 2, suffix) == 0) hm = hm.substr(0, hm.size() - 2) + " :" + suffix[1];
    const size_t colon = hm.find(':');
    if (colon != std::string::npos) {
        std::string head = hm.substr(0, colon);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        hm = head + " :" + std::string(TrimBlanks(hm.substr(colon + 1)));
    }
    return hm;
}

// Group and setting from the Hall symbol, else the Hermann-Mauguin symbol
// (with the unique axis of a monoclinic cell), else the number alone.
void ReadSpaceGroup(cif::Block& block, TCrystal& cryst)
{
    const THM& table = THM::Instance();
    const std::string hall = FirstValue(block, {"_space_group_name_Hall", "_symmetry_space_group_name_Hall"});
    const std::string hm =
        FirstValue(block, {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt", "_space_group_name_H-M"});
    const std::string number = FirstValue(block, {"_space_group_IT_number", "_symmetry_Int_Tables_number"});
    cryst.m_strHM = hm.empty() ? "P 1" : hm;
    int sg = 1, st = 1;
    bool found = !hall.empty() && table.SearchHall(hall, sg, st);
    if (!found && !hm.empty()) {
        const std::string symbol = TableSymbol(hm);
        const std::string axis = table.SearchCS(symbol) == 2 ? UniqueAxis(cryst) : "n";
        found = table.SearchSGSt(symbol, axis, sg, st) || table.SearchSGStLoose(symbol, axis, sg, st);
    }
    const std::optional<long long> n = number.empty() ? std::nullopt : ParseInt(number);
    if (n && *n >= 1 && *n <= 230 && (!found || sg != *n)) {
        sg = static_cast<int>(*n);
        st = 1;
        found = true;
    }
    cryst.m_iSG = sg;
    cryst.m_iSt = st;
    cryst.m_iCS = TInternationalTable::CrystalSystem(sg);
    if (found) cryst.m_SymOpers = TInternationalTable::SpaceGroup(sg, st);
}

// The operations listed in the file replace those of the table.
void ReadOperations(cif::Block& block, TCrystal& cryst, const std::string& file)
{
    for (const char* tag : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}) {
        cif::Column column = block.find_values(tag);
        if (!column.item()) continue;
        TGroup<RSymOper> ops;
        for (int i = 0; i < column.length(); ++i) {
            const std::string text = cif::as_string(column[i]);
            RSymOper op;
            if (!op.Read(text) && !op.Read(DecimalsAsFractions(text)))
                throw RFormatError("ERROR: " + file + ": invalid symmetry operation \"" + QuotedLine(text) + "\".");
            ops.Add(op);
        }
        if (!ops.Empty()) cryst.m_SymOpers = ops;
        return;
    }
}

void ReadAtoms(cif::Block& block, TCrystal& cryst, const std::string& file)
{
    cif::Table sites =
        block.find("_atom_site_", {"fract_x", "fract_y", "fract_z", "?type_symbol", "?label", "?occupancy"});
    for (size_t r = 0; r < sites.length(); ++r) {
        const cif::Table::Row row = sites[static_cast<int>(r)];
        const std::string name = row.has2(3) ? row.str(3) : row.has2(4) ? row.str(4) : std::string{};
        const std::string element = ElementOf(name);
        if (element.empty()) throw RFormatError("ERROR: " + file + ": unknown atom type \"" + QuotedLine(name) + "\".");
        const std::optional<double> x = CifNumber(row[0]), y = CifNumber(row[1]), z = CifNumber(row[2]);
        if (!x || !y || !z || !std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
            throw RFormatError("ERROR: " + file + ": atom " + QuotedLine(name) + " has no fractional coordinates.");
        RAtom atom = RAtom::Create(element, *x, *y, *z);
        if (row.has2(4)) atom.m_name = row.str(4);
        if (row.has2(5))
            if (const std::optional<double> occ = CifNumber(row[5])) atom.m_occupancy = *occ;
        cryst.m_FracAsym.Add(atom);
    }
}

void FillModel(TCrystal& cryst, TMainModel& model)
{
    TMainModel built;
    built.Init();
    built.m_sample = "Zelvane";
    built.m_Cell.SetLengthAngles(cryst.m_aa, cryst.m_bb, cryst.m_cc, cryst.m_al, cryst.m_be, cryst.m_ga);
    built.m_Atoms = std::move(cryst.m_CartSymm);
    model = std::move(built);
}

std::string Padded(const std::string& key) { return LeftJustify(key, 34); }

} // namespace

TCrystal TCIF::ReadCrystal(const std::string& file, int& blockCount)
{
    cif::Document doc;
    try {
        doc = cif::read_file(file);
    } catch (const std::exception& e) {
        throw RFormatError("ERROR: " + OneLine(e.what()));
    }
    blockCount = static_cast<int>(doc.blocks.size());
    cif::Block* block = FirstBlockWithAtoms(doc);
    if (!block) throw RFormatError("ERROR: " + file + " holds no atom sites (_atom_site_fract_x).");
    TCrystal cryst;
    ReadCell(*block, cryst, file);
    ReadSpaceGroup(*block, cryst);
    ReadOperations(*block, cryst, file);
    ReadAtoms(*block, cryst, file);
    cryst.m_bDeleteBoundary = true;
    return cryst;
}

bool TCIF::ReadCIFNoExpand(const std::string& file, TMainModel& model)
{
    int blocks = 0;
    TCrystal cryst = ReadCrystal(file, blocks);
    TCrystalMaker::Execute(cryst);
    FillModel(cryst, model);
    if (blocks > 1)
        ShowMessage(file + " holds " + std::to_string(blocks) + " data blocks; the first with atoms was read.",
                    EMsgType::Information);
    return true;
}

bool TCIF::ReadCIFWithPymatgen(const std::string& file, const std::string& python, TMainModel& model)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        ShowMessage("Input CIF file for pymatgen was not found.", EMsgType::Error);
        return false;
    }
    const fs::path folder = fs::path(TEnv::GetTmpPath()) / ("expandcif_" + std::to_string(::getpid()));
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path in = folder / "in.cif", out = folder / "out.cif", script = folder / "script.py";
    // pymatgen wants a data_ line; the copy gets one when the file has none.
    std::string text;
    bool hasData = false;
    ForEachLine(file, "", [&](std::string& line) {
        std::string_view code = line;
        code = TrimBlanks(code.substr(0, code.find('#')));
        if (code.substr(0, 5) == "data_") hasData = true;
        text += line + "\n";
        return true;
    });
    if (!hasData) text = "data_Zelvane\n" + text;
    // The paths reach the script as arguments, never as code.
    const std::string code = "import sys\n"
                             "from pymatgen.io.cif import CifWriter, CifParser\n"
                             "CifWriter(CifParser(sys.argv[1]).get_structures(primitive=False)[0]).write_file(sys.argv[2])\n";
    if (!WriteFileAtomically(in.string(), text) || !WriteFileAtomically(script.string(), code)) {
        ShowMessage("ERROR: Cannot write in " + folder.string(), EMsgType::Error);
        return false;
    }
    ShowMessage("Parsing CIF using pymatgen...", EMsgType::Information);
    RProcessOutput output;
    int exitCode = 0;
    RunProcessCapture({python, script.string(), in.string(), out.string()}, 0, output, exitCode);
    WriteFileAtomically((folder / "log").string(), output.out + output.err);
    if (!fs::is_regular_file(out, ec)) {
        ShowMessage("Expanded CIF file by pymatgen was not found.", EMsgType::Error);
        return false;
    }
    return ReadCIFNoExpand(out.string(), model);
}

std::string TCIF::GetCIFString(const TMainModel& model)
{
    const TCell& cell = model.m_Cell;
    double a, b, c, al, be, ga;
    cell.GetLengthAngles(a, b, c, al, be, ga);
    std::string s = Padded("data_zelvane") + "\n\n";
    const std::pair<const char*, double> constants[] = {{"_cell_length_a", a},    {"_cell_length_b", b},
                                                        {"_cell_length_c", c},    {"_cell_angle_alpha", al},
                                                        {"_cell_angle_beta", be}, {"_cell_angle_gamma", ga}};
    for (const auto& [key, value] : constants) s += Padded(key) + FormatDecimals(value, 6) + "\n";
    s += "\n_symmetry_space_group_name_H-M    'P 1'\n_symmetry_Int_Tables_number       1\n\n";
    s += "loop_\n" + Padded("_symmetry_equiv_pos_as_xyz") + "\n   'x, y, z'     \n\n";
    s += "loop_\n   _atom_site_label\n   _atom_site_fract_x\n   _atom_site_fract_y\n   _atom_site_fract_z\n";
    // f = G^-1 (a.d, b.d, c.d): not wrapped, so atoms outside the cell stay where they are.
    const RMatrix33 toFrac = cell.GetMatrixAbsToFrac();
    for (const RAtom& atom : model.m_Atoms) {
        const RVector3 f = toFrac * (atom.GetPosition() - cell.m_origin);
        s += "   " + atom.GetElement() + "  " + FormatDecimals(f.x, 6) + "  " + FormatDecimals(f.y, 6) + "  " +
             FormatDecimals(f.z, 6) + "\n";
    }
    return s + "\n";
}

bool TCIF::SaveCIF(const std::string& file, const TMainModel& model)
{
    if (!model.m_Cell.m_bExist) {
        ShowMessage("The cell does not exist.", EMsgType::Error);
        return false;
    }
    if (WriteFileAtomically(file, GetCIFString(model))) return true;
    ShowMessage("ERROR: Cannot write " + file, EMsgType::Error);
    return false;
}
