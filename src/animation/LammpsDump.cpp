/*
 * Parses a LAMMPS text dump into a TTraj, one TIMESTEP block at a time. TDumpLines supplies the
 * lines and keeps the line number that each RBadDump message cites. ReadFrame reads the step, the
 * atom count, the box through ReadBox and the atom table through ColumnsOf, then returns positions
 * sorted by id. ReadLammpsDump gathers the frames in a local TTraj and moves it into the caller's
 * only when at least one frame was read.
 */
#include "animation/LammpsDump.h"
#include "fileio/TextRecords.h"
#include "model/NumberText.h"
#include "solvers/LammpsLog.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <tuple>

namespace {

// Upper bound on a frame's atom count; a larger count is treated as damage, not as a size to
// allocate for.
constexpr long long kMaxAtoms = 100'000'000;

// Thrown for every format problem here; ReadLammpsDump catches only this type and turns it into an
// error or a warning about the last frame.
class RBadDump : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDumpLines {
public:
    explicit TDumpLines(const std::string& file) : m_in(file, std::ios::binary) {}
    bool IsOpen() const { return static_cast<bool>(m_in); }
    long long LineNumber() const { return m_line; }
    std::streamoff Pos() { return m_in.tellg(); }

    bool Next(std::string& line)
    {
        if (!std::getline(m_in, line)) return false;
        // Lines written with CR LF endings would otherwise carry the CR into the last token of the
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++m_line;
        return true;
    }
    std::string Required(const char* what)
    {
        std::string line;
        if (!Next(line)) throw RBadDump(std::string("the file ends before ") + what);
        return line;
    }

private:
    std::ifstream m_in;
    long long m_line = 0;
};

double Number(std::string_view field, const TDumpLines& in)
{
    const std::optional<double> d = ParseDouble(field);
    if (!d) throw RBadDump("line " + std::to_string(in.LineNumber()) + ": \"" + std::string(field) +
                           "\" is not a number");
    return *d;
}

long long Integer(std::string_view field, const TDumpLines& in)
{
    const std::optional<long long> n = ParseInt(field);
    if (!n) throw RBadDump("line " + std::to_string(in.LineNumber()) + ": \"" + std::string(field) +
                           "\" is not an integer");
    return *n;
}

void Expect(const std::string& line, const std::string& item, const TDumpLines& in)
{
    if (!line.starts_with("ITEM: " + item))
        throw RBadDump("line " + std::to_string(in.LineNumber()) + ": \"ITEM: " + item + "\" expected");
}

// The cell from the BOX BOUNDS lines; a triclinic box's bounds include its tilt.
TCell ReadBox(const std::string& head, TDumpLines& in)
{
    const bool triclinic = head.find("xy xz yz") != std::string::npos;
    double lo[3], hi[3], tilt[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const std::string line = in.Required("the box");
        const std::vector<std::string_view> t = SplitTokens(line);
        if (t.size() < (triclinic ? 3u : 2u))
            throw RBadDump("line " + std::to_string(in.LineNumber()) + ": a box line needs " +
                           (triclinic ? "three" : "two") + " numbers");
        lo[k] = Number(t[0], in);
        hi[k] = Number(t[1], in);
        if (triclinic) tilt[k] = Number(t[2], in);
    }
    const double xy = tilt[0], xz = tilt[1], yz = tilt[2];
    // The x and y lines give the bounds of the tilted box's bounding box, so the extreme tilt
    // offsets are removed to recover the edges. With xy = 2, xz = -1 and x bounds -1 and 12,
    // min{0, 2, -1, 1} = -1 and max = 2, so lo = 0, hi = 10 and the first edge is 10 long.
    lo[0] -= std::min({0.0, xy, xz, xy + xz});
    hi[0] -= std::max({0.0, xy, xz, xy + xz});
    lo[1] -= std::min(0.0, yz);
    hi[1] -= std::max(0.0, yz);
    TCell cell;
    cell.m_vector = {RVector3{hi[0] - lo[0], 0, 0}, RVector3{xy, hi[1] - lo[1], 0}, RVector3{xz, yz, hi[2] - lo[2]}};
    cell.m_origin = {lo[0], lo[1], lo[2]};
    cell.m_bExist = true;
    if (cell.GetVolume() <= 1e-9) throw RBadDump("line " + std::to_string(in.LineNumber()) + ": the box has no volume");
    return cell;
}

// Column indexes within an atom line, -1 when absent; count is the number of tokens every atom
// line must have.
struct RAtomColumns {
    int id = -1;
    int x = -1;
    bool scaled = false;
    size_t count = 0;
};

RAtomColumns ColumnsOf(const std::string& head, const TDumpLines& in)
{
    std::vector<std::string_view> names = SplitTokens(head);
    names.erase(names.begin(), names.begin() + 2); // "ITEM:" "ATOMS"
    RAtomColumns columns;
    columns.count = names.size();
    const auto at = [&](std::string_view name) {
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    };
    columns.id = at("id");
    // The sets are tried in this order and must sit in three adjacent columns. For "id type xs ys
    // zs", x is absent and xs is at 2 with ys at 3 and zs at 4, so x = 2 and scaled is set.
    for (const auto& [x, y, z, scaled] : {std::tuple{"x", "y", "z", false}, std::tuple{"xu", "yu", "zu", false},
                                          std::tuple{"xs", "ys", "zs", true}, std::tuple{"xsu", "ysu", "zsu", true}}) {
        const int ix = at(x);
        if (ix >= 0 && at(y) == ix + 1 && at(z) == ix + 2) {
            columns.x = ix;
            columns.scaled = scaled;
            break;
        }
    }
    if (columns.x < 0)
        throw RBadDump("line " + std::to_string(in.LineNumber()) + ": the atoms have no x y z columns");
    return columns;
}

// One TIMESTEP block after its "ITEM: TIMESTEP" line.
void ReadFrame(TDumpLines& in, int expectedAtoms, std::vector<RVector3f>& positions, TCell& cell, int64_t& step)
{
    step = Integer(TrimBlanks(in.Required("the step")), in);
    Expect(in.Required("the atom count"), "NUMBER OF ATOMS", in);
    const long long n = Integer(TrimBlanks(in.Required("the atom count")), in);
    if (n < 1 || n > kMaxAtoms) throw RBadDump("line " + std::to_string(in.LineNumber()) + ": bad atom count");
    // A zero or negative expectedAtoms enforces nothing; otherwise the frame must hold exactly
    // that many atoms.
    if (expectedAtoms > 0 && n != expectedAtoms)
        throw RBadDump("the frame holds " + std::to_string(n) + " atoms, the first " + std::to_string(expectedAtoms));
    const std::string boxHead = in.Required("the box");
    Expect(boxHead, "BOX BOUNDS", in);
    cell = ReadBox(boxHead, in);
    const std::string atomsHead = in.Required("the atoms");
    Expect(atomsHead, "ATOMS", in);
    const RAtomColumns columns = ColumnsOf(atomsHead, in);
    std::vector<std::pair<long long, RVector3>> atoms;
    // A count in a damaged file may promise far more lines than follow.
    atoms.reserve(static_cast<size_t>(std::min<long long>(n, 1 << 20)));
    for (long long i = 0; i < n; ++i) {
        const std::string line = in.Required("the last atom");
        const std::vector<std::string_view> t = SplitTokens(line);
        // Each atom line must have exactly the header's column count, so a line cut short in a
        // truncated file is caught here instead of being read as a short row.
        if (t.size() != columns.count)
            throw RBadDump("line " + std::to_string(in.LineNumber()) + ": " + std::to_string(columns.count) +
                           " columns expected");
        RVector3 p{Number(t[static_cast<size_t>(columns.x)], in), Number(t[static_cast<size_t>(columns.x) + 1], in),
                   Number(t[static_cast<size_t>(columns.x) + 2], in)};
        if (columns.scaled) p = cell.GetPositionFromFractionalCoordinate(p);
        atoms.emplace_back(columns.id >= 0 ? Integer(t[static_cast<size_t>(columns.id)], in) : i, p);
    }
    // Sorting by id gives every frame the same atom order even when the file lists atoms in a
    // different order at each step; stable_sort keeps file order among equal ids.
    std::stable_sort(atoms.begin(), atoms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    positions.clear();
    for (const auto& [id, p] : atoms)
        positions.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
}

std::string Frames(int n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

} // namespace

RTrajReadEnd ReadLammpsDump(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    RTrajReadEnd end;
    TDumpLines in(file);
    if (!in.IsOpen()) {
        end.error = "ERROR: Cannot read " + file;
        return end;
    }
    TTraj read;
    std::string damage;
    try {
        std::string line;
        while (in.Next(line)) {
            // Blank lines between blocks are skipped; any other line must open a TIMESTEP block.
            if (TrimBlanks(line).empty()) continue;
            Expect(line, "TIMESTEP", in);
            std::vector<RVector3f> positions;
            TCell cell;
            int64_t step = 0;
            ReadFrame(in, read.AtomCount(), positions, cell, step);
            read.AddFrame(std::move(positions), cell, 0.0, step);
            // Progress gets the stream position after each frame; a false return cancels and
            // leaves traj untouched.
            if (progress && !progress(in.Pos(), 0)) {
                end.bCancelled = true;
                return end;
            }
        }
    } catch (const RBadDump& e) {
        damage = e.what();
    }
    // A damaged first frame leaves no frames, so the damage becomes the error; with no damage, the
    // file held only blank lines.
    if (read.GetNframe() == 0) {
        end.error = "ERROR: " + file + (damage.empty() ? " holds no frame." : ": " + damage + ".");
        return end;
    }
    // Frames before the damage are kept: with 5 frames read and the sixth damaged, the warning
    // names frame 6 and reports 5 frames read.
    if (!damage.empty())
        end.warning = "WARNING: " + file + ": frame " + std::to_string(read.GetNframe() + 1) + " is damaged (" +
                      damage + "); " + Frames(read.GetNframe()) + " read, 1 frame dropped.";
    // Steps per frame comes from the first two frames' steps, e.g. 0 and 100 give 100.
    if (read.GetNframe() > 1) read.SetNStepEachFrame(static_cast<int>(read.trj_step[1] - read.trj_step[0]));
    traj = std::move(read);
    return end;
}

std::vector<std::string> LammpsFrameValues(const TTraj& traj, const RLammpsLog& log)
{
    std::vector<std::string> values;
    for (const int64_t step : traj.trj_step) {
        std::string text = "Step " + std::to_string(step);
        if (const auto row = log.ValuesAtStep(step)) {
            const auto value = [&](const char* name) -> std::optional<double> {
                for (const auto& [column, v] : *row)
                    if (column == name) return v;
                return std::nullopt;
            };
            // PotEng is preferred and TotEng used only when the row lacks it; a row with neither
            // adds no energy text.
            const std::optional<double> energy = value("PotEng") ? value("PotEng") : value("TotEng");
            if (energy) text += "  Energy= " + FormatDecimals(*energy, 6);
            if (const auto temp = value("Temp")) text += "  Temp= " + FormatDecimals(*temp, 3);
        }
        values.push_back(text);
    }
    return values;
}
