#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/Language.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

struct TableState {
    TGroup<TAtomParamItem> items;
    int nDummy = 0;      // run-time dummies at the end
    int nBeads = 0;
    int nAfterBeads = 0; // AddDPD entries after the beads
    std::unordered_map<std::string, int> bySymbol; // upper-cased symbol -> first index
    bool indexValid = false;
};

TableState& Table()
{
    static TableState state;
    return state;
}

void Invalidate() { Table().indexValid = false; }

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsFieldSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

// Views into line: the caller keeps the line while it reads the fields.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    fields.reserve(8);
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsFieldSeparator(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsFieldSeparator(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

double FieldDouble(const std::vector<std::string_view>& f, size_t i, double fallback)
{
    if (i >= f.size()) return fallback;
    return ParseDouble(f[i]).value_or(fallback);
}

RRGB FieldColour(const std::vector<std::string_view>& f, size_t i)
{
    if (i >= f.size()) return {};
    const std::string_view s = f[i];
    std::array<uint8_t, 3> channel{};
    for (size_t k = 0; k < 3; ++k) {
        if (s.size() < 3 * k + 3) break;
        const auto v = ParseInt(s.substr(3 * k, 3));
        channel[k] = (v && *v >= 0 && *v <= 255) ? static_cast<uint8_t>(*v) : 0;
    }
    return {channel[0], channel[1], channel[2]};
}

bool FieldBool(const std::vector<std::string_view>& f, size_t i)
{
    if (i >= f.size()) return false;
    const std::string u = Upper(f[i]);
    if (u == "TRUE") return true;
    if (u == "FALSE") return false;
    const auto n = ParseInt(u);
    return n && *n != 0;
}

TAtomParamItem ParseEntry(const std::string& line)
{
    const auto f = SplitFields(line);
    TAtomParamItem item;
    const auto number = f.empty() ? std::nullopt : ParseInt(f[0]);
    item.m_number = number ? static_cast<int32_t>(*number) : -1;
    item.m_element = f.size() > 1 ? std::string(f[1]) : std::string();
    item.m_vdwradius = FieldDouble(f, 2, 1.0);
    item.m_rgb = FieldColour(f, 3);
    item.m_mass = FieldDouble(f, 4, 1.0);
    item.m_covalentRadius = FieldDouble(f, 5, 1.0);
    item.m_bDummy = FieldBool(f, 6);
    item.m_type = f.size() > 7 ? std::string(f[7]) : std::string();
    return item;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::string content;
    std::vector<std::string> lines;
    if (!ReadWholeFile(path, content)) return lines;
    lines.reserve(static_cast<size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        size_t stop = end;
        if (stop > start && content[stop - 1] == '\r') --stop;
        lines.emplace_back(content, start, stop - start);
        start = end + 1;
    }
    return lines;
}

int ParseCount(std::string_view firstField)
{
    const auto n = ParseInt(firstField);
    return n ? static_cast<int>(*n) : 0;
}

std::string FormatEntry(const TAtomParamItem& item)
{
    char number[16];
    std::snprintf(number, sizeof number, "%3d", item.m_number);
    std::string symbol = item.m_element;
    if (symbol.size() < 2) symbol.resize(2, ' ');
    std::string mass = FormatFixed(item.m_mass, 5);
    if (mass.size() < 10) mass.insert(0, 10 - mass.size(), ' ');
    std::string line = std::string(number) + " " + symbol + " " + "  " + FormatFixed(item.m_vdwradius, 3) +
                       "  " + " " + item.m_rgb.GetString() + " " + mass + " " + "  " +
                       FormatFixed(item.m_covalentRadius, 3) + " " + (item.m_bDummy ? "1" : "0") + " " +
                       item.m_type;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Entries read from a parameter file replace the first N entries; whatever
// followed them (beads, extras, dummies) stays behind them.
void ReplaceLeadingEntries(const std::vector<std::string>& lines, int n)
{
    TableState& t = Table();
    TGroup<TAtomParamItem> fresh;
    fresh.Reserve(std::max(n, t.items.GetCount()));
    for (int i = 0; i < n; ++i)
        fresh.Add(ParseEntry(static_cast<size_t>(i + 1) < lines.size() ? lines[static_cast<size_t>(i + 1)] : ""));
    for (int i = n; i < t.items.GetCount(); ++i) fresh.Add(t.items[i]);
    t.items = std::move(fresh);
    Invalidate();
}

void BuildSymbolIndex()
{
    TableState& t = Table();
    if (t.indexValid) return;
    t.bySymbol.clear();
    for (int i = 0; i < t.items.GetCount(); ++i) t.bySymbol.try_emplace(Upper(t.items[i].m_element), i);
    t.indexValid = true;
}

TAtomParamItem MakeExtra(int number, const char* symbol, double vdw, RRGB rgb, double mass, double cov, bool dummy)
{
    TAtomParamItem item = TAtomParamItem::Create(number);
    item.m_element = symbol;
    item.m_vdwradius = vdw;
    item.m_rgb = rgb;
    item.m_mass = mass;
    item.m_covalentRadius = cov;
    item.m_bDummy = dummy;
    return item;
}

} // namespace

void TAtomParam::Initialize(const std::string& paramfile, const std::string& prefFolder,
                            const std::string& zvxFolder)
{
    Clear();
    if (!paramfile.empty()) {
        ReadParam(paramfile);
    } else {
        const fs::path userFile = fs::path(prefFolder) / kUserFileName;
        const fs::path defaultFile = fs::path(zvxFolder) / kDefaultFileName;
        std::error_code ec;
        if (!fs::exists(userFile, ec) && fs::exists(defaultFile, ec))
            fs::copy_file(defaultFile, userFile, ec);
        if (fs::exists(userFile, ec)) ReadParam(userFile.string());
        if (Table().items.Empty()) ReadParam(defaultFile.string());
    }
    AddBeadEntries();
    AddStandardExtras();
    ReportDuplicateSymbol();
}

void TAtomParam::ReadParam(const std::string& fileN)
{
    const auto lines = ReadLines(fileN);
    if (lines.empty()) return;
    const auto first = SplitFields(lines[0]);
    const int n = first.empty() ? 0 : ParseCount(first[0]);
    if (n < 1) return;
    ReplaceLeadingEntries(lines, n);
}

bool TAtomParam::SaveParam(const std::string& fileN)
{
    const int n = GetBasicCount();
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) text += FormatEntry(Table().items[i]) + "\n";
    return WriteFileAtomically(fileN, text);
}

// An index outside the table (a failed look-up stored in an atom) reads as an
// unnamed non-element rather than past the end.
const TAtomParamItem& TAtomParam::GetItem(int i)
{
    static const TAtomParamItem kUnknown = TAtomParamItem::Create(-1);
    const auto& items = Table().items;
    return (i >= 0 && i < items.GetCount()) ? items[i] : kUnknown;
}
int TAtomParam::GetCount() { return Table().items.GetCount(); }

int TAtomParam::GetBasicCount()
{
    const TableState& t = Table();
    return std::max(0, t.items.GetCount() - t.nBeads - t.nAfterBeads - t.nDummy);
}

int TAtomParam::GetIndexFromNumber(int n)
{
    const auto& items = Table().items;
    for (int i = 0; i < items.GetCount(); ++i)
        if (items[i].m_number == n) return i;
    return -1;
}

int TAtomParam::GetIndexFromElement(const std::string& s)
{
    BuildSymbolIndex();
    const auto& index = Table().bySymbol;
    const auto it = index.find(Upper(TrimBlanks(s)));
    return it == index.end() ? -1 : it->second;
}

int TAtomParam::GetIndexFromType(const std::string& s)
{
    const std::string key = Upper(TrimBlanks(s));
    const auto& items = Table().items;
    for (int i = 0; i < items.GetCount(); ++i)
        if (Upper(items[i].m_type) == key) return i;
    return -1;
}

// Beads (mass 0) are skipped: they would match every unknown light site.
int TAtomParam::GetIndexFromMass(double dMass)
{
    const auto& items = Table().items;
    const int beadBegin = GetBasicCount();
    for (int i = 0; i < items.GetCount() - Table().nDummy; ++i) {
        if (i >= beadBegin && i < beadBegin + Table().nBeads) continue;
        if (std::abs(items[i].m_mass - dMass) < 0.01) return i;
    }
    return -1;
}

void TAtomParam::SetRGB(int i, const RRGB& rgb) { Table().items[i].m_rgb = rgb; }
void TAtomParam::SetRadius(int i, double r) { Table().items[i].m_vdwradius = r; }
void TAtomParam::SetCovalentRadius(int i, double r) { Table().items[i].m_covalentRadius = r; }
void TAtomParam::SetType(int i, const std::string& s) { Table().items[i].m_type = s; }

void TAtomParam::Add(const TAtomParamItem& param)
{
    Table().items.Add(param);
    Invalidate();
}

void TAtomParam::AddDPD(const TAtomParamItem& param)
{
    TableState& t = Table();
    t.items.Insert(t.items.GetCount() - t.nDummy, param);
    ++t.nAfterBeads;
    Invalidate();
}

int TAtomParam::AddDummyItem(const std::string& elem)
{
    TableState& t = Table();
    int maxNumber = 0;
    for (const auto& item : t.items) maxNumber = std::max(maxNumber, item.m_number);
    TAtomParamItem item = MakeExtra(maxNumber + 1, "", 1.0, {128, 128, 128}, 0.0, 0.7, true);
    item.m_element = elem;
    t.items.Add(item);
    ++t.nDummy;
    Invalidate();
    return t.items.GetCount() - 1;
}

void TAtomParam::Clear()
{
    TableState& t = Table();
    t.items.DeleteAll();
    t.nDummy = 0;
    t.nBeads = 0;
    t.nAfterBeads = 0;
    Invalidate();
}

std::string TAtomParam::TrimElementofRISMMOL(const std::string& s)
{
    const std::string key = Upper(s);
    std::string found;
    for (const auto& item : Table().items) {
        const std::string sym = Upper(item.m_element);
        if (key.compare(0, sym.size(), sym) == 0) found = item.m_element;
    }
    return found;
}

void TAtomParam::AddBeadEntries()
{
    static constexpr std::array<RRGB, 8> kFirstColours{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255},
                                                        {255, 0, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}}};
    TableState& t = Table();
    const int insertAt = t.items.GetCount() - t.nDummy;
    for (int k = 0; k < kBeadCount; ++k) {
        const std::string symbol = std::string("CG") + static_cast<char>(65 + k);
        RRGB colour = k < 8 ? kFirstColours[static_cast<size_t>(k)]
                            : (k + 1 < insertAt ? t.items[k + 1].m_rgb : RRGB{});
        TAtomParamItem bead = MakeExtra(-1, symbol.c_str(), 1.4, colour, 0.0, 0.0, false);
        t.items.Insert(insertAt + k, bead);
    }
    t.nBeads += kBeadCount;
    Invalidate();
}

// Symbols that structure formats use besides the elements: deuterium, a
// virtual site (lone pair) and a translation vector.
void TAtomParam::AddStandardExtras()
{
    const int h = GetIndexFromNumber(1);
    const RRGB hColour = h >= 0 ? GetItem(h).m_rgb : RRGB{255, 255, 255};
    const double hVdw = h >= 0 ? GetItem(h).m_vdwradius : 1.2;
    const double hCov = h >= 0 ? GetItem(h).m_covalentRadius : 0.31;
    AddDPD(MakeExtra(1, "D", hVdw, hColour, 2.01410, hCov, false));
    AddDPD(MakeExtra(0, "Lp", 0.5, {255, 192, 203}, 0.0, 0.0, true));
    AddDPD(MakeExtra(-1, "Tv", 0.5, {128, 128, 128}, 0.0, 0.0, true));
}

void TAtomParam::ReportDuplicateSymbol()
{
    const auto& items = Table().items;
    std::unordered_map<std::string, int> seen;
    for (int i = 0; i < items.GetCount(); ++i) {
        const std::string key = Upper(items[i].m_element);
        if (seen.try_emplace(key, i).second) continue;
        ShowMessage(key + "\n" + Tr("already defined"), EMsgType::Error);
        return;
    }
}

std::string TAtomParam::ColorSetFileName(int iSet)
{
    static constexpr std::array<const char*, 4> kFiles{"atoms_v11.zvx", "atoms_gview.zvx", "atoms_jmol.zvx",
                                                       "atoms_rasmol.zvx"};
    return (iSet >= 1 && iSet <= 4) ? kFiles[static_cast<size_t>(iSet - 1)] : "";
}

bool TAtomParam::LoadColorSet(int iSet, const std::string& zvxFolder, const std::string& userFile)
{
    const std::string name = ColorSetFileName(iSet);
    if (name.empty()) return false;
    const std::string path = (fs::path(zvxFolder) / name).string();
    if (ReadLines(path).empty()) return false;
    const int n = GetBasicCount();
    std::vector<double> radii;
    for (int i = 0; i < n; ++i) radii.push_back(GetItem(i).m_covalentRadius);
    ReadParam(path);
    const bool saved = SaveParam(userFile);
    for (int i = 0; i < n && i < GetCount(); ++i) SetCovalentRadius(i, radii[static_cast<size_t>(i)]);
    return saved;
}

std::optional<RLegacyViewSettings> TAtomParam::ConvertOlderLayout(const std::string& userFile)
{
    // Every start asks; only the count line tells the layout, so the rest is
    // read only for a file to convert.
    std::ifstream in(userFile, std::ios::binary);
    std::string countLine;
    if (!std::getline(in, countLine)) return std::nullopt;
    const auto first = SplitFields(countLine);
    if (first.size() <= 1) return std::nullopt;
    in.close();
    const auto lines = ReadLines(userFile);

    RLegacyViewSettings settings;
    for (size_t i = 1; i < first.size(); ++i) {
        const auto n = ParseInt(first[i]);
        if (!n) settings.language = first[i];
        else if (i + 1 == first.size() && *n != 0 && *n != 1) settings.number = static_cast<int>(*n);
        else settings.switches.push_back(*n != 0);
    }
    int count = std::max(0, ParseCount(first[0]));
    if (count > 200) count = 101;

    Clear();
    ReplaceLeadingEntries(lines, count);
    for (int i = 105; i < count; ++i) Table().items[i].m_bDummy = true;
    for (size_t i = static_cast<size_t>(count) + 1; i < lines.size(); ++i) {
        const auto f = SplitFields(lines[i]);
        if (f.empty()) continue;
        settings.colours.push_back(f.size() >= 3 ? RRGB::FromString(lines[i]) : FieldColour(f, 0));
    }
    AddBeadEntries();
    AddStandardExtras();
    SaveParam(userFile);
    return settings;
}
