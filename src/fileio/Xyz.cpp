#include "fileio/Xyz.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/Allocator.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace {

constexpr size_t kLabelLength = 100;

// Thrown inside the readers and caught at the public entry points, which
// report it once.
struct RXyzFault {
    size_t lineIndex; // 0-based; reported 1-based
    std::string what;
};

using TLines = std::vector<std::string>;

enum class EXyzDialect { Empty, Coord, Standard, Legacy };

void Report(const std::string& path, const RXyzFault& fault)
{
    ShowMessage("ERROR: " + path + ":" + std::to_string(fault.lineIndex + 1) + ": " + fault.what, EMsgType::Error);
}

std::optional<TLines> LoadLines(const std::string& path)
{
    std::string content;
    if (!ReadWholeFile(path, content)) {
        ShowMessage("ERROR: Cannot read " + path, EMsgType::Error);
        return std::nullopt;
    }
    TLines lines;
    for (size_t start = 0; start < content.size();) {
        const size_t end = std::min(content.find('\n', start), content.size());
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t\r\n,", pos)) != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(" \t\r\n,", pos), line.size());
        fields.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool IsInteger(std::string_view s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A plain decimal such as "-1.25" (no exponent): tells coordinate columns
// from symbols and from titles that merely start with a number.
bool IsNumber(std::string_view s)
{
    std::string digits(s);
    if (const size_t dot = digits.find('.'); dot != std::string::npos) digits.erase(dot, 1);
    return IsInteger(std::string_view(digits).substr(0, 9));
}

EXyzDialect DetectDialect(const TLines& lines)
{
    if (lines.empty()) return EXyzDialect::Empty;
    const std::vector<std::string> fields = SplitFields(lines[0]);
    const std::string first = fields.empty() ? std::string() : fields[0];
    if (first == "$coord") return EXyzDialect::Coord;
    return IsInteger(first) ? EXyzDialect::Standard : EXyzDialect::Legacy;
}

// Symbols first, then atomic numbers; any other label gets a dummy entry so
// that the atom keeps it.
RAtom MakeAtom(const std::string& label, const RVector3& position)
{
    RAtom atom = RAtom::Create(label, position);
    if (atom.m_iParam >= 0) return atom;
    const std::optional<long long> number = ParseInt(label);
    if (number && *number > 0 && *number < 1000 && atom.SetNumber(static_cast<int>(*number))) return atom;
    atom.SetElement(label, true);
    return atom;
}

RVector3 ParsePosition(const std::vector<std::string>& fields, size_t first, size_t lineIndex)
{
    RVector3 v;
    for (int k = 0; k < 3; ++k) {
        const std::string& text = fields[first + static_cast<size_t>(k)];
        const std::optional<double> d = ParseDouble(text);
        if (!d || !std::isfinite(*d)) throw RXyzFault{lineIndex, QuotedLine(text) + " is not a coordinate"};
        v.SetXYZ(k, *d);
    }
    return v;
}

// Appends atoms; the model is "PDB" when every atom carried a residue number.
class TAtomAppender {
public:
    explicit TAtomAppender(TMainModel& model) : m_model(model) {}

    // A single integer after the coordinates is the residue number.
    void Add(const std::string& label, const RVector3& position, const std::vector<std::string>& fields,
             size_t afterPosition)
    {
        RAtom atom = MakeAtom(label, position);
        const std::optional<long long> seq =
            fields.size() == afterPosition + 1 && IsInteger(fields[afterPosition]) ? ParseInt(fields[afterPosition])
                                                                                   : std::nullopt;
        if (seq && *seq >= INT32_MIN && *seq <= INT32_MAX) atom.m_residueSeq = static_cast<int32_t>(*seq);
        else m_everyAtomNumbered = false;
        m_model.m_Atoms.Add(atom);
        ++m_added;
    }
    int Added() const { return m_added; }
    void Finish() { m_model.m_bPDB = m_added > 0 && m_everyAtomNumbered; }

private:
    TMainModel& m_model;
    int m_added = 0;
    bool m_everyAtomNumbered = true;
};

// "label x y z [residue]", possibly after a serial number. A leading integer
// followed by a number is an atomic number, not a serial.
void ReadLabelFirstAtom(const std::vector<std::string>& fields, size_t lineIndex, TAtomAppender& appender)
{
    const size_t first = fields.size() >= 5 && IsInteger(fields[0]) && !IsNumber(fields[1]) ? 1 : 0;
    if (fields.size() < first + 4) throw RXyzFault{lineIndex, "expected an element and three coordinates"};
    appender.Add(fields[first], ParsePosition(fields, first + 1, lineIndex), fields, first + 4);
}

// A serial, a label and three numbers: a frame without a title line.
bool IsNumberedAtomLine(std::string_view line)
{
    const std::vector<std::string> f = SplitFields(line);
    return f.size() >= 5 && IsNumber(f[0]) && IsNumber(f[2]) && IsNumber(f[3]) && IsNumber(f[4]);
}

bool HasTitleLine(long long atomCount, std::string_view secondLine)
{
    return atomCount == 0 || !IsNumberedAtomLine(secondLine);
}

// The atom count of a count line; -1 when it holds none.
long long AtomCountOf(std::string_view line)
{
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.empty() || !IsInteger(fields[0])) return -1;
    return ParseInt(fields[0]).value_or(-1);
}

void SetCell(TMainModel& model, const std::vector<std::string>& nine)
{
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_origin = {};
    for (size_t k = 0; k < 9; ++k)
        model.m_Cell.m_vector[k / 3].SetXYZ(static_cast<int>(k % 3), ParseDouble(nine[k]).value_or(0.0));
}

// The first `count` fields are made of digits, "-" and "." only, as lattice
// writers put them.
bool AllNumberLike(const std::vector<std::string>& fields, size_t count)
{
    const auto numberLike = [](const std::string& f) {
        return !f.empty() && f.find_first_not_of("-0123456789.") == std::string::npos;
    };
    return fields.size() >= count && std::all_of(fields.begin(), fields.begin() + static_cast<long>(count), numberLike);
}

// The nine cell-vector components of Lattice="..." (exactly nine inside the
// quotes) or of Cell_Vectors= (the first nine after it).
std::optional<std::vector<std::string>> CellFields(const std::string& line)
{
    constexpr std::string_view lattice = "Lattice=\"", cellVectors = "Cell_Vectors=";
    if (const size_t at = line.find(lattice); at != std::string::npos) {
        const size_t begin = at + lattice.size();
        const size_t end = line.find('"', begin);
        if (end != std::string::npos) {
            std::vector<std::string> fields = SplitFields(std::string_view(line).substr(begin, end - begin));
            if (fields.size() == 9 && AllNumberLike(fields, 9)) return fields;
        }
    }
    if (const size_t at = line.find(cellVectors); at != std::string::npos) {
        std::vector<std::string> fields = SplitFields(std::string_view(line).substr(at + cellVectors.size()));
        if (AllNumberLike(fields, 9)) return fields;
    }
    return std::nullopt;
}

// The second line of a frame: a lattice, a title, or already the first atom.
// Returns whether it was the first atom.
bool ReadSecondLine(const std::string& line, long long atomCount, TMainModel& model)
{
    if (const std::optional<std::vector<std::string>> cell = CellFields(line)) {
        SetCell(model, *cell);
        return false;
    }
    if (!HasTitleLine(atomCount, line)) return true;
    model.m_sample = std::string(TrimBlanks(line));
    return false;
}

void ReadStandardFrame(const TLines& lines, size_t countLine, TMainModel& model)
{
    const long long count = AtomCountOf(lines[countLine]);
    if (count < 0) throw RXyzFault{countLine, "the first line must be the number of atoms"};
    if (countLine + 1 >= lines.size()) throw RXyzFault{countLine + 1, "the title line is missing"};
    const size_t firstAtom = ReadSecondLine(lines[countLine + 1], count, model) ? countLine + 1 : countLine + 2;

    // Sized once: growing by doubling would hold the list twice at its peak.
    const auto available = static_cast<long long>(lines.size() - std::min(firstAtom, lines.size()));
    model.m_Atoms.Reserve(model.GetAtomCount() + static_cast<int>(std::min(count, available)));
    TAtomAppender appender(model);
    for (long long k = 0; k < count; ++k) {
        const size_t index = firstAtom + static_cast<size_t>(k);
        const std::string ofCount = " of " + std::to_string(count);
        if (index >= lines.size())
            throw RXyzFault{index, "the file ends after " + std::to_string(k) + ofCount + " atoms"};
        const std::string_view text = TrimBlanks(lines[index]);
        if (text.empty())
            throw RXyzFault{index, "empty line where atom " + std::to_string(k + 1) + ofCount + " was expected"};
        ReadLabelFirstAtom(SplitFields(text), index, appender);
    }
    appender.Finish();
}

// Frames follow each other, blank lines between them allowed; every line of
// the file must belong to one.
std::vector<size_t> SplitStandardFrames(const TLines& lines)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < lines.size();) {
        if (TrimBlanks(lines[i]).empty()) {
            ++i;
            continue;
        }
        const long long count = AtomCountOf(lines[i]);
        if (count < 0) throw RXyzFault{i, "Failed to read num line (" + QuotedLine(TrimBlanks(lines[i])) + ")"};
        const size_t following = lines.size() - i - 1;
        const bool titled = following == 0 || HasTitleLine(count, lines[i + 1]);
        const long long needed = count + (titled ? 1 : 0);
        if (static_cast<long long>(following) < needed)
            throw RXyzFault{i, "Unexpected num line (" + std::to_string(count) + " atoms announced, " +
                                   std::to_string(following) + " lines follow)"};
        starts.push_back(i);
        i += 1 + static_cast<size_t>(needed);
    }
    return starts;
}

// No count line: atom lines up to the first empty line. A first line that
// does not end in three numbers is a heading; "#" lines are comments.
void ReadLegacy(const TLines& lines, TMainModel& model)
{
    TAtomAppender appender(model);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = TrimBlanks(lines[i]);
        if (text.empty()) break;
        const std::vector<std::string> f = SplitFields(text);
        const size_t n = f.size();
        if (i == 0 && !(n >= 4 && IsNumber(f[n - 1]) && IsNumber(f[n - 2]) && IsNumber(f[n - 3]))) continue;
        if (f[0].starts_with('#')) continue;
        ReadLabelFirstAtom(f, i, appender);
    }
    if (appender.Added() == 0) throw RXyzFault{0, "no atom lines found"};
    appender.Finish();
}

// "x y z element" in bohr, up to the next "$" line.
void ReadCoord(const TLines& lines, TMainModel& model)
{
    const double bohr = DerivedConstants().bohrInA;
    TAtomAppender appender(model);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view text = TrimBlanks(lines[i]);
        if (text.empty() || text.front() == '$') break;
        const std::vector<std::string> f = SplitFields(text);
        if (f.size() < 4) throw RXyzFault{i, "expected three coordinates and an element"};
        appender.Add(f[3], ParsePosition(f, 0, i) * bohr, f, 4);
    }
    if (appender.Added() == 0) throw RXyzFault{1, "the $coord block holds no atoms"};
    appender.Finish();
}

// Count-line files may hold several frames; the other layouts hold one.
std::vector<size_t> FrameStarts(const TLines& lines)
{
    switch (DetectDialect(lines)) {
    case EXyzDialect::Empty: throw RXyzFault{0, "the file is empty"};
    case EXyzDialect::Standard: return SplitStandardFrames(lines);
    case EXyzDialect::Coord:
    case EXyzDialect::Legacy: break;
    }
    return {0};
}

void ReadFrame(const TLines& lines, size_t start, TMainModel& model)
{
    switch (DetectDialect(lines)) {
    case EXyzDialect::Empty: throw RXyzFault{0, "the file is empty"};
    case EXyzDialect::Coord: ReadCoord(lines, model); break;
    case EXyzDialect::Legacy: ReadLegacy(lines, model); break;
    case EXyzDialect::Standard: ReadStandardFrame(lines, start, model); break;
    }
}

// ---- writing ----

std::string PadLeft(std::string s, size_t width) { return std::string(width - std::min(width, s.size()), ' ') + s; }

// Two characters, cut or padded.
std::string SymbolColumn(const RAtom& atom)
{
    std::string s(TrimBlanks(atom.GetElement()));
    s.resize(2, ' ');
    return s;
}

// Six decimals in nine characters: padded, or cut to nine while that keeps
// the integer part whole.
std::string CoordinateColumn(double v)
{
    std::string s = FormatFixed(v, 6);
    if (s == "-0.000000") s.erase(0, 1);
    if (s.find('.') < 9) s.resize(9, ' ');
    return s;
}

std::string SingleLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

std::string SecondLine(const TMainModel& model, const RXyzWriteOptions& options)
{
    if (!options.m_bWriteLattice || !model.m_Cell.m_bExist) return SingleLine(model.m_sample);
    std::string s = "Lattice=\"";
    for (size_t k = 0; k < 9; ++k) {
        if (k > 0) s += " ";
        s += PadLeft(FormatFixed(model.m_Cell.m_vector[k / 3].xyz(static_cast<int>(k % 3)), 4), 8);
    }
    return s + "\"";
}

std::string Lowercase(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Hands the text to put in blocks of about a megabyte, so that a large
// model's text never sits whole in memory; false when put fails.
bool PutXyzText(const std::string& fileName, const TMainModel& model, const RXyzWriteOptions& options,
                const std::function<bool(std::string_view)>& put)
{
    constexpr size_t kBlockSize = 1 << 20;
    std::string text;
    const bool txy = Lowercase(std::filesystem::path(fileName).extension().string()) == ".txy";
    if (txy || !options.m_bUseLegacyXyz)
        text += std::to_string(model.GetAtomCount()) + "\n" + SecondLine(model, options) + "\n";
    for (const RAtom& atom : model.m_Atoms) {
        text += SymbolColumn(atom);
        for (int k = 0; k < 3; ++k) text += " " + CoordinateColumn(atom.GetPosition().xyz(k));
        if (options.m_bWriteResSeq) text += " " + std::to_string(atom.m_residueSeq);
        text += "\n";
        if (text.size() >= kBlockSize) {
            if (!put(text)) return false;
            text.clear();
        }
    }
    return put(text);
}

std::string XyzText(const TMainModel& model, const RXyzWriteOptions& options)
{
    std::string text;
    PutXyzText("", model, options, [&text](std::string_view block) {
        text += block;
        return true;
    });
    return text;
}

} // namespace

RXyzWriteOptions RXyzWriteOptions::FromSettings()
{
    const REnvironmentSettings& env = TEnv::Settings().Values().m_environment;
    return {env.m_useLegacyXyz, env.m_writeLatticeXyz, env.m_writeResSeqXyz};
}

bool TXYZ::ReadXYZ(const std::string& fileName, TMainModel& model)
{
    const std::optional<TLines> lines = LoadLines(fileName);
    if (!lines) return false;
    TMainModel read = model;
    try {
        ReadFrame(*lines, 0, read);
    } catch (const RXyzFault& fault) {
        Report(fileName, fault);
        return false;
    }
    model = std::move(read);
    return true;
}

bool TXYZ::SaveXYZ(const std::string& fileName, const TMainModel& model)
{
    return SaveXYZ(fileName, model, RXyzWriteOptions::FromSettings());
}

bool TXYZ::SaveXYZ(const std::string& fileName, const TMainModel& model, const RXyzWriteOptions& options)
{
    const bool written = WriteFileAtomically(fileName, [&](std::ostream& stream) {
        return PutXyzText(fileName, model, options, [&stream](std::string_view block) {
            stream.write(block.data(), static_cast<std::streamsize>(block.size()));
            return static_cast<bool>(stream);
        });
    });
    if (written) return true;
    ShowMessage("ERROR: Failed to write " + fileName, EMsgType::Error);
    return false;
}

std::string TXYZ::FrameText(const TMainModel& model)
{
    RXyzWriteOptions options = RXyzWriteOptions::FromSettings();
    options.m_bUseLegacyXyz = false;
    return XyzText(model, options);
}

int TXYZ::CountXYZModel(const std::string& fileName)
{
    const std::optional<TLines> lines = LoadLines(fileName);
    if (!lines) return 0;
    try {
        return static_cast<int>(FrameStarts(*lines).size());
    } catch (const RXyzFault& fault) {
        Report(fileName, fault);
        return 0;
    }
}

bool TXYZ::ImportOne(const std::string& fileName, TMainModel& model)
{
    TMainModel read = model;
    { // the lines go before bond perception, which needs memory of its own
        const std::optional<TLines> lines = LoadLines(fileName);
        if (!lines) return false;
        try {
            // Reading first reports a broken frame at its own line rather than
            // as a failed split.
            ReadFrame(*lines, 0, read);
            if (const size_t frames = FrameStarts(*lines).size(); frames != 1) {
                ShowMessage("ERROR: xyz file specified must contain only one frame (" + fileName + " holds " +
                                std::to_string(frames) + ")",
                            EMsgType::Error);
                return false;
            }
        } catch (const RXyzFault& fault) {
            Report(fileName, fault);
            return false;
        }
    }
    ReturnFreedMemory(); // the lines, many small pieces no later list can reuse
    read.ConnectBondsAll();
    read.XYZToZMatrixAll(true);
    model = std::move(read);
    return true;
}

bool TXYZ::ImportAnim(const std::string& fileName, TGroup<TMainModel>& models, RXyzAnimation& animation)
{
    const std::optional<TLines> lines = LoadLines(fileName);
    if (!lines) return false;
    TGroup<TMainModel> read;
    try {
        for (const size_t start : FrameStarts(*lines)) {
            TMainModel frame;
            ReadFrame(*lines, start, frame);
            read.Add(frame);
        }
    } catch (const RXyzFault& fault) {
        Report(fileName, fault);
        return false;
    }
    RXyzAnimation result{true, "XYZ", {}, -1};
    for (int k = 0; k < read.GetCount(); ++k) {
        TMainModel& frame = read[k];
        frame.ConnectBondsAll();
        frame.XYZToZMatrixAll(true);
        frame.SetFilePath(fileName);
        result.m_labels.push_back((std::to_string(k + 1) + " " + frame.m_sample).substr(0, kLabelLength));
        models.Add(frame);
    }
    animation = std::move(result);
    return true;
}
