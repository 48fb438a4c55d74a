#include "fileio/Gro.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr double kAngstromPerNm = 10.0;

// Lines of a file a block at a time; lines are views into the block.
class TLineSource {
public:
    explicit TLineSource(const std::string& file) : m_file(std::fopen(file.c_str(), "rb"), &std::fclose)
    {
        if (!m_file) return;
        std::fseek(m_file.get(), 0, SEEK_END);
        m_size = std::ftell(m_file.get());
        std::fseek(m_file.get(), 0, SEEK_SET);
    }
    bool IsOpen() const { return m_file != nullptr; }
    long long Size() const { return m_size; }
    long long Done() const { return m_consumed; }
    long long LineNumber() const { return m_line; }

    bool Next(std::string_view& line)
    {
        for (;;) {
            const size_t end = m_buffer.find('\n', m_pos);
            if (end != std::string::npos) {
                line = std::string_view(m_buffer).substr(m_pos, end - m_pos);
                m_consumed += static_cast<long long>(end + 1 - m_pos);
                m_pos = end + 1;
                break;
            }
            if (!Fill()) {
                if (m_pos >= m_buffer.size()) return false;
                line = std::string_view(m_buffer).substr(m_pos);
                m_consumed += static_cast<long long>(m_buffer.size() - m_pos);
                m_pos = m_buffer.size();
                break;
            }
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++m_line;
        return true;
    }

private:
    bool Fill()
    {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        const size_t old = m_buffer.size();
        m_buffer.resize(old + kBlock);
        const size_t got = std::fread(m_buffer.data() + old, 1, kBlock, m_file.get());
        m_buffer.resize(old + got);
        return got > 0;
    }

    static constexpr size_t kBlock = 1 << 22;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::string m_buffer;
    size_t m_pos = 0;
    long long m_size = 0, m_consumed = 0, m_line = 0;
};

struct RGroAtom {
    int residueSeq = 0;
    std::string residue, name;
};

bool ParseFloat(std::string_view field, float& value)
{
    const size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(field.data() + first, field.data() + field.size(), value);
    return ec == std::errc() && std::string_view(end, static_cast<size_t>(field.data() + field.size() - end))
                                        .find_first_not_of(' ') == std::string_view::npos;
}

// Width of the coordinate fields: the distance between the first two decimal points.
size_t FieldWidth(std::string_view line)
{
    const size_t first = line.find('.', 20);
    const size_t second = first == std::string_view::npos ? first : line.find('.', first + 1);
    return second == std::string_view::npos ? 8 : second - first;
}

std::string Number(double value) { return FormatDecimals(value, 5); }

// The box line: v1(x) v2(y) v3(z) [v1(y) v1(z) v2(x) v2(z) v3(x) v3(y)], nm.
bool ParseBox(std::string_view line, TCell& cell)
{
    const std::vector<std::string_view> t = SplitTokens(line);
    if (t.size() != 3 && t.size() != 9) return false;
    double b[9] = {};
    for (size_t k = 0; k < t.size(); ++k) {
        const std::optional<double> d = ParseDouble(t[k]);
        if (!d) return false;
        b[k] = *d * kAngstromPerNm;
    }
    cell.Init();
    cell.m_vector = {RVector3{b[0], b[3], b[4]}, RVector3{b[5], b[1], b[6]}, RVector3{b[7], b[8], b[2]}};
    cell.m_origin = {};
    cell.m_bExist = true;
    cell.m_bExist = cell.GetVolume() > 1e-12;
    if (!cell.m_bExist) cell.Init();
    return true;
}

// The first token after key, if the title has key.
std::optional<std::string_view> AfterKey(std::string_view title, std::string_view key)
{
    const size_t at = title.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> tokens = SplitTokens(title.substr(at + key.size()));
    if (tokens.empty()) return std::nullopt;
    return tokens.front();
}

void ParseTitle(RGroFrame& frame)
{
    const std::optional<std::string_view> time = AfterKey(frame.title, "t=");
    const std::optional<double> t = time ? ParseDouble(*time) : std::nullopt;
    frame.bHasTime = t.has_value();
    frame.timePs = t.value_or(0.0);
    const std::optional<std::string_view> step = AfterKey(frame.title, "step=");
    frame.step = step ? ParseInt(*step).value_or(0) : 0;
}

enum class EFrame { Read, End, Damaged };

// One frame from source; atoms, when given, receives the names of its atoms.
EFrame ReadFrame(TLineSource& source, RGroFrame& frame, std::vector<RGroAtom>* atoms, std::string& why)
{
    std::string_view line;
    do {
        if (!source.Next(line)) return EFrame::End;
    } while (TrimBlanks(line).empty() && source.LineNumber() > 1);
    frame.title = std::string(line);
    ParseTitle(frame);
    if (!source.Next(line)) return why = "the atom count is missing", EFrame::Damaged;
    const std::optional<long long> count = ParseInt(TrimBlanks(line));
    if (!count || *count < 0 || *count > 100'000'000)
        return why = "line " + std::to_string(source.LineNumber()) + " is not an atom count", EFrame::Damaged;
    const size_t n = static_cast<size_t>(*count);
    frame.positions.resize(n);
    if (atoms) atoms->resize(n);
    size_t width = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!source.Next(line)) return why = "it ends inside the atom lines", EFrame::Damaged;
        if (width == 0) width = FieldWidth(line);
        RVector3f& p = frame.positions[i];
        if (line.size() < 20 + 3 * width || !ParseFloat(line.substr(20, width), p.x) ||
            !ParseFloat(line.substr(20 + width, width), p.y) || !ParseFloat(line.substr(20 + 2 * width, width), p.z))
            return why = "line " + std::to_string(source.LineNumber()) + " is not an atom line " + QuotedLine(line),
                   EFrame::Damaged;
        p.x *= static_cast<float>(kAngstromPerNm);
        p.y *= static_cast<float>(kAngstromPerNm);
        p.z *= static_cast<float>(kAngstromPerNm);
        if (atoms) {
            RGroAtom& a = (*atoms)[i];
            a.residueSeq = static_cast<int>(ParseInt(TrimBlanks(line.substr(0, 5))).value_or(1));
            a.residue = std::string(TrimBlanks(line.substr(5, 5)));
            a.name = std::string(TrimBlanks(line.substr(10, 5)));
        }
    }
    if (!source.Next(line) || !ParseBox(line, frame.cell)) return why = "the box line is missing", EFrame::Damaged;
    return EFrame::Read;
}

std::string StripDigitsAndSigns(std::string_view s)
{
    std::string out;
    for (const char c : s)
        if (std::isalpha(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Capitalised(std::string_view s)
{
    std::string out(s);
    for (size_t k = 1; k < out.size(); ++k) out[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[k])));
    return out;
}

} // namespace

std::string TGro::ElementOf(const std::string& atomName, const std::string& residue)
{
    const std::string name = StripDigitsAndSigns(atomName);
    if (name.empty()) return "X";
    // Virtual sites: the program places them, they carry no element.
    if (name == "MW" || name.starts_with("MN") || name.starts_with("MCB") || name.starts_with("LP")) return "Lp";
    // Ions: a one-atom residue named like its atom.
    const std::string res = StripDigitsAndSigns(residue);
    if (name.size() >= 2 && (res == name || res.empty())) {
        const std::string two = Capitalised(name.substr(0, 2));
        if (TAtomParam::IsRealElement(two)) return two;
    }
    if (name == "SOD") return "Na";
    if (name == "CLA") return "Cl";
    if (name == "POT") return "K";
    const std::string one = name.substr(0, 1);
    if (TAtomParam::IsRealElement(one)) return one;
    const std::string two = Capitalised(name.substr(0, 2));
    return TAtomParam::IsRealElement(two) ? two : "X";
}

RGroReadEnd TGro::ForEachFrame(const std::string& file, const std::function<bool(RGroFrame&)>& onFrame,
                                const TReadProgress& progress)
{
    RGroReadEnd end;
    TLineSource source(file);
    if (!source.IsOpen()) {
        end.error = "ERROR: Cannot read " + file;
        return end;
    }
    RGroFrame frame;
    for (int nFrame = 0;; ++nFrame) {
        std::string why;
        const EFrame read = ReadFrame(source, frame, nullptr, why);
        if (read == EFrame::End) {
            if (nFrame == 0) end.error = "ERROR: " + file + " holds no frame.";
            break;
        }
        if (read == EFrame::Damaged) {
            if (nFrame == 0) end.error = "ERROR: " + file + " is not a GRO file: " + why + ".";
            else end.nDroppedFrames = 1;
            break;
        }
        if (!onFrame(frame)) break;
        if (progress && !progress(source.Done(), source.Size())) {
            end.bCancelled = true;
            break;
        }
    }
    return end;
}

bool TGro::ReadGro(const std::string& file, TMainModel& model, std::string& error)
{
    TLineSource source(file);
    if (!source.IsOpen()) {
        error = "ERROR: Cannot read " + file;
        return false;
    }
    RGroFrame frame;
    std::vector<RGroAtom> atoms;
    std::string why;
    if (ReadFrame(source, frame, &atoms, why) != EFrame::Read) {
        error = "ERROR: " + file + " is not a GRO file: " + (why.empty() ? "it is empty" : why) + ".";
        return false;
    }
    TMainModel read;
    read.m_sample = frame.title;
    read.m_Atoms.Reserve(static_cast<int>(atoms.size()));
    for (size_t i = 0; i < atoms.size(); ++i) {
        const RVector3f& p = frame.positions[i];
        RAtom atom = RAtom::Create(ElementOf(atoms[i].name, atoms[i].residue), RVector3{p.x, p.y, p.z});
        if (atom.m_iParam < 0) atom = RAtom::Create("X", RVector3{p.x, p.y, p.z});
        atom.m_name = atoms[i].name;
        atom.m_residue = atoms[i].residue;
        atom.m_residueSeq = atoms[i].residueSeq;
        read.m_Atoms.Add(std::move(atom));
    }
    read.m_bPDB = true;
    read.m_Cell = frame.cell;
    model = std::move(read);
    return true;
}

std::string TGro::FrameText(const TMainModel& model, const std::string& title)
{
    std::string text = OneLine(title) + "\n" + std::to_string(model.GetAtomCount()) + "\n";
    text.reserve(text.size() + static_cast<size_t>(model.GetAtomCount()) * 45);
    char line[96];
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& a = model.m_Atoms[i];
        const std::string residue = a.m_residue.empty() ? "MOL" : a.m_residue.substr(0, 5);
        const std::string name = a.m_name.empty() ? a.GetElement() : a.m_name.substr(0, 5);
        const RVector3 p = a.GetPosition() / kAngstromPerNm;
        std::snprintf(line, sizeof line, "%5d%-5s%5s%5d%8.3f%8.3f%8.3f\n", a.m_residueSeq % 100000, residue.c_str(),
                      name.c_str(), (i + 1) % 100000, p.x, p.y, p.z);
        text += line;
    }
    const TCell& c = model.m_Cell;
    if (!c.m_bExist) return text + "   0.00000   0.00000   0.00000\n";
    const auto& v = c.m_vector;
    const double b[9] = {v[0].x, v[1].y, v[2].z, v[0].y, v[0].z, v[1].x, v[1].z, v[2].x, v[2].y};
    const bool rectangular = b[3] == 0 && b[4] == 0 && b[5] == 0 && b[6] == 0 && b[7] == 0 && b[8] == 0;
    for (int k = 0; k < (rectangular ? 3 : 9); ++k) text += RightJustify(Number(b[k] / kAngstromPerNm), 10);
    return text + "\n";
}

bool TGro::SaveGro(const std::string& file, const TMainModel& model, std::string& error)
{
    if (WriteFileAtomically(file, FrameText(model, model.m_sample))) return true;
    error = "ERROR: Failed to write " + file;
    return false;
}
