/*
 * Reads molecular-dynamics trajectories into a TTraj with positions in Å, cells and times in ps,
 * choosing the reader by the file's lowercase extension and falling back to OpenAnimation for
 * other multi-frame structure files. The binary formats (XTC, TRR, DCD) go through ReadFrames,
 * which runs a per-frame reader over a TBinaryInput until the end of the file. An RTruncated or
 * RBadFrame thrown inside a frame becomes a warning that keeps the frames before it, or an error
 * when no frame was read. The readers that build a trajectory fill a local TTraj and move it into
 * the caller's only when the read is Ok, then set bHasTime and the spacing of time and step.
 * CheckAtomCount makes every frame after the first hold the first frame's atom count.
 */
#include "animation/TrajReaders.h"
#include "animation/BinaryInput.h"
#include "animation/LammpsDump.h"
#include "animation/XtcCoords.h"
#include "fileio/FileExtension.h"
#include "fileio/OpenFile.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// XTC, TRR and GRO store nanometres; multiplying by this gives Å.
constexpr float kAngstromPerNm = 10.0f;
constexpr double kAkmaTimePs = 0.04888821; // the CHARMM time unit
// An atom count above this, or at or below zero, is taken as a damaged frame, so a corrupt count
// never sizes a buffer.
constexpr int kMaxAtoms = 100'000'000;

// A damaged frame: what is wrong with it.
class RBadFrame : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TCell CellFromVectors(const std::array<RVector3, 3>& v)
{
    TCell cell;
    cell.m_vector = v;
    cell.m_origin = {};
    cell.m_bExist = true;
    // A flat or empty box (volume at or below 1e-9 Å³, such as all-zero vectors) counts as no
    // cell, and Init resets the cell.
    cell.m_bExist = cell.GetVolume() > 1e-9;
    if (!cell.m_bExist) cell.Init();
    return cell;
}

// Nine numbers taken row by row as three cell vectors, each scaled; b = {3,0,0, 0,3,0, 0,0,3} with
// scale 10 gives a 30 Å cube.
std::array<RVector3, 3> BoxRows(const double* b, double scale)
{
    return {RVector3{b[0], b[1], b[2]} * scale, RVector3{b[3], b[4], b[5]} * scale,
            RVector3{b[6], b[7], b[8]} * scale};
}

// Singular or plural for messages: 1 gives "1 frame", 3 gives "3 frames".
std::string Frames(int n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

// Reads frames with readOne until the end of the file; count tells how many
// were read. A frame that is cut off or damaged ends the reading; the frames
// before it stay. expected, when the header knows it, tells how many frames
// were lost.
template <class ReadOne>
RTrajReadEnd ReadFrames(const std::string& file, const TReadProgress& progress, ReadOne readOne,
                        const std::function<int()>& count, const std::function<int()>& expected = {})
{
    RTrajReadEnd end;
    TBinaryInput in(file);
    if (!in.IsOpen()) {
        end.error = "ERROR: Cannot read " + file;
        return end;
    }
    std::string damage;
    try {
        // readOne consumes exactly one frame per call (for DCD the header as well on the first
        // call), so the loop stops only at a frame boundary or on a throw.
        while (!in.AtEnd()) {
            readOne(in);
            // Progress is reported after each whole frame; a false answer cancels, and since Ok is
            // then false the caller's trajectory stays unchanged.
            if (progress && !progress(in.Pos(), in.Size())) {
                end.bCancelled = true;
                return end;
            }
        }
    } catch (const RTruncated&) {
        // count() is the number of frames already kept, so count() + 1 is the 1-based number of
        // the frame that broke.
        damage = "ends inside frame " + std::to_string(count() + 1);
    } catch (const RBadFrame& e) {
        damage = "has a damaged frame " + std::to_string(count() + 1) + " (" + e.what() + ")";
    }
    const int n = count();
    // No frame at all is an error, whether the file was empty or its first frame was damaged.
    if (n == 0) {
        end.error = "ERROR: " + file + (damage.empty() ? " holds no frame." : " " + damage + ": no frame was read.");
        return end;
    }
    if (!damage.empty()) {
        // With a header count the loss is exact: 100 frames announced and 40 read gives 60
        // dropped; without one only the broken frame is counted.
        const int lost = expected && expected() > n ? expected() - n : 1;
        end.warning = "WARNING: " + file + " " + damage + ". The " + Frames(n) + " before it were kept; " +
                      Frames(lost) + " dropped.";
    }
    return end;
}

// The same, each frame appended to traj, which replaces the caller's only on success.
template <class ReadOne>
RTrajReadEnd ReadFramesInto(const std::string& file, TTraj& traj, const TReadProgress& progress, ReadOne readOne,
                            const std::function<int()>& expected = {})
{
    // Frames go into a local trajectory; traj is replaced only when the read is Ok, which still
    // holds when there is only a warning.
    TTraj read;
    RTrajReadEnd end = ReadFrames(
        file, progress, [&](TBinaryInput& in) { readOne(in, read); }, [&] { return read.GetNframe(); }, expected);
    if (end.Ok()) traj = std::move(read);
    return end;
}

// expected: the atom count of the frames before, 0 for the first.
void CheckAtomCount(long long expected, long long natoms)
{
    // expected 0 means the first frame, so only the range is checked there.
    if (natoms <= 0 || natoms > kMaxAtoms) throw RBadFrame("atom count " + std::to_string(natoms));
    if (expected > 0 && natoms != expected)
        throw RBadFrame("the atom count changes from " + std::to_string(expected) + " to " + std::to_string(natoms));
}

// The frames already read set the expected count.
void CheckAtomCount(const TTraj& traj, long long natoms) { CheckAtomCount(traj.AtomCount(), natoms); }

// Spacing comes from the first two frames: times 0 and 2 ps with steps 0 and 1000 give dt 2 ps and
// 1000 steps per frame; with fewer than two frames both stay as they were.
void SetSpacing(TTraj& traj)
{
    const int n = traj.GetNframe();
    if (n < 2) return;
    traj.SetDeltat(traj.trj_time[1] - traj.trj_time[0]);
    traj.SetNStepEachFrame(static_cast<int>(traj.trj_step[1] - traj.trj_step[0]));
}

// ---- XTC ----

struct RXtcBuffers {
    // Kept across frames so the packed bytes and decoded integers reuse their memory instead of
    // being allocated for each frame.
    std::vector<unsigned char> bytes;
    std::vector<int32_t> ints;
};

// One frame into xyz (resized to its atoms); atomsBefore as for CheckAtomCount.
void ReadXtcFrame(TBinaryInput& in, int atomsBefore, RXtcBuffers& buffers, std::vector<RVector3f>& xyz,
                  RScannedFrame& frame)
{
    // Every XTC frame starts with this number; anything else means the reading is not at a frame
    // start.
    if (const int32_t magic = in.Int(); magic != 1995)
        throw RBadFrame("no XTC frame starts here (magic number " + std::to_string(magic) + ")");
    const int32_t natoms = in.Int();
    CheckAtomCount(atomsBefore, natoms);
    frame.step = in.Int();
    frame.timePs = in.Float();
    // The box arrives as nine floats in nm and is widened to double to share BoxRows with TRR.
    float boxNm[9];
    in.Floats(boxNm, 9);
    double box[9];
    std::copy(boxNm, boxNm + 9, box);
    frame.cell = CellFromVectors(BoxRows(box, kAngstromPerNm));
    // The header holds the atom count twice; differing copies mean damage.
    if (in.Int() != natoms) throw RBadFrame("the two atom counts differ");
    const size_t n = static_cast<size_t>(natoms);
    // Frames of at most nine atoms hold plain floats without packing; they are read as 3n
    // consecutive floats over the RVector3f array and scaled to Å.
    if (natoms <= 9) {
        xyz.resize(n);
        in.Floats(&xyz[0].x, 3 * n);
        for (RVector3f& p : xyz) p = {p.x * kAngstromPerNm, p.y * kAngstromPerNm, p.z * kAngstromPerNm};
        return;
    }
    // Precision is how many integer units make a nanometre; it must be positive and finite because
    // it divides the scale below.
    const float precision = in.Float();
    if (!(precision > 0.f) || !std::isfinite(precision)) throw RBadFrame("invalid precision");
    RXtcBlock block;
    for (int32_t& v : block.minint) v = in.Int();
    for (int32_t& v : block.maxint) v = in.Int();
    block.smallidx = in.Int();
    const int32_t nBytes = in.Int();
    // Packed coordinates never need more than 4 bytes per value plus the run
    // flags, and every atom takes at least one bit.
    if (nBytes < 0 || static_cast<size_t>(nBytes) > 16 * n + 64 || 8 * static_cast<size_t>(nBytes) < n)
        throw RBadFrame("invalid block size");
    // Need is asked for all nBytes before the buffer is sized from that count.
    in.Need(nBytes);
    // XDR pads opaque data to a multiple of 4 bytes, so 13 bytes are read as 16; this consumes the
    // padding and leaves the input at the next frame.
    buffers.bytes.resize((static_cast<size_t>(nBytes) + 3) & ~size_t{3});
    in.Read(buffers.bytes.data(), buffers.bytes.size());
    block.bytes = buffers.bytes.data();
    // The size without the padding, so the bit reader sees only the packed bits.
    block.nBytes = static_cast<size_t>(nBytes);
    buffers.ints.resize(3 * n);
    std::string why;
    if (!DecompressXtcCoords(block, natoms, buffers.ints.data(), why)) throw RBadFrame(why);
    // An integer over precision gives nm, times 10 gives Å: precision 1000 and integer 1234 give
    // 1.234 nm, 12.34 Å.
    const float scale = kAngstromPerNm / precision;
    xyz.resize(n);
    const int32_t* ints = buffers.ints.data();
    for (size_t i = 0; i < n; ++i)
        xyz[i] = {static_cast<float>(ints[3 * i]) * scale, static_cast<float>(ints[3 * i + 1]) * scale,
                  static_cast<float>(ints[3 * i + 2]) * scale};
}

// ---- TRR ----

template <class Real>
void ReadReals(TBinaryInput& in, double* into, size_t n)
{
    for (size_t i = 0; i < n; ++i) into[i] = sizeof(Real) == 4 ? in.Float() : in.Double();
}

// A TRR frame is single precision when its real size is 4 and double otherwise.
double Real(TBinaryInput& in, int precision) { return precision == 4 ? in.Float() : in.Double(); }

void ReadTrrFrame(TBinaryInput& in, TTraj& traj)
{
    if (const int32_t magic = in.Int(); magic != 1993)
        throw RBadFrame("no TRR frame starts here (magic number " + std::to_string(magic) + ")");
    // The value before the version length is read and not used.
    in.Int(); // length of the version text with its terminator
    const int32_t versionLength = in.Int();
    if (versionLength < 0 || versionLength > 1024) throw RBadFrame("invalid version text");
    // The version text is padded to 4 bytes, so a length of 13 skips 16.
    in.Skip((versionLength + 3) & ~3);
    // Thirteen header integers give the sizes of the blocks that follow, then the atom count and
    // the step.
    int32_t h[13];
    for (int32_t& v : h) v = in.Int();
    const int32_t boxSize = h[2], virSize = h[3], presSize = h[4], xSize = h[7], vSize = h[8], fSize = h[9],
                  natoms = h[10], step = h[11];
    CheckAtomCount(traj, natoms);
    const long long vectorBytes = 3LL * natoms;
    // The size of one real is derived from the first block present: a box of 36 bytes gives 4
    // (single), 72 gives 8; with 100 atoms and no box, 2400 position bytes give 2400 / 300 = 8.
    // All blocks empty gives 0 and is refused below.
    const long long data = boxSize ? boxSize / 9 : xSize ? xSize / vectorBytes : vSize ? vSize / vectorBytes
                                                                                        : fSize / vectorBytes;
    const int precision = static_cast<int>(data);
    if (precision != 4 && precision != 8) throw RBadFrame("neither single nor double precision");
    for (const int32_t size : {h[0], h[1], virSize, presSize, h[5], h[6], xSize, vSize, fSize})
        if (size < 0) throw RBadFrame("negative block size");
    in.Skip(h[0] + h[1]); // input record and energies, empty in every file written since long
    const double time = Real(in, precision);
    Real(in, precision); // lambda
    double box[9] = {};
    // Without a box block the nine values stay zero and CellFromVectors turns them into no cell.
    if (boxSize) {
        if (boxSize != 9 * precision) throw RBadFrame("invalid box size");
        for (double& v : box) v = Real(in, precision);
    }
    // Virial, pressure and the two blocks h[5] and h[6] are not needed; the sum is taken in long
    // long so large sizes do not overflow int.
    in.Skip(static_cast<long long>(virSize) + presSize + h[5] + h[6]);
    // The position block must be exactly 3 × atoms × real size.
    if (xSize && xSize != vectorBytes * precision) throw RBadFrame("invalid position block size");
    std::vector<RVector3f> xyz;
    if (xSize) {
        in.Need(xSize);
        xyz.resize(static_cast<size_t>(natoms));
        if (precision == 4) {
            in.Floats(&xyz[0].x, 3 * xyz.size());
            for (RVector3f& p : xyz) p = {p.x * kAngstromPerNm, p.y * kAngstromPerNm, p.z * kAngstromPerNm};
        } else {
            std::vector<double> d(3 * xyz.size());
            in.Doubles(d.data(), d.size());
            for (size_t i = 0; i < xyz.size(); ++i)
                xyz[i] = {static_cast<float>(d[3 * i] * 10.0), static_cast<float>(d[3 * i + 1] * 10.0),
                          static_cast<float>(d[3 * i + 2] * 10.0)};
        }
    }
    // Velocities and forces are skipped to leave the input at the next frame.
    in.Skip(static_cast<long long>(vSize) + fSize);
    // Frames with velocities or forces only have nothing to show.
    if (xSize) traj.AddFrame(std::move(xyz), CellFromVectors(BoxRows(box, kAngstromPerNm)), time, step);
}

// ---- DCD ----

struct RDcdHeader {
    // nset is the frame count the header announces, istart the step of the first frame, nsavc the
    // steps between frames.
    int nset = 0, istart = 0, nsavc = 0;
    double delta = 0.0; // AKMA units
    bool bUnitCell = false, b4D = false, bCharmm = false;
    int natoms = 0;
};

// One Fortran record: length, bytes, the same length again.
std::vector<char> Record(TBinaryInput& in, long long maxBytes)
{
    // A record length outside 0..maxBytes, or a trailing length that differs from the leading one,
    // is reported as damage.
    const int32_t n = in.Int();
    if (n < 0 || n > maxBytes) throw RBadFrame("invalid record length " + std::to_string(n));
    std::vector<char> bytes(static_cast<size_t>(n));
    in.Read(bytes.data(), bytes.size());
    if (in.Int() != n) throw RBadFrame("record lengths differ");
    return bytes;
}

template <class T>
T At(const std::vector<char>& bytes, size_t offset, bool swap)
{
    // Reads a T at offset from a raw record, reversing its bytes when the file's byte order
    // differs from little-endian.
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    if (swap) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        std::reverse(b, b + sizeof(T));
        std::memcpy(&v, b, sizeof v);
    }
    return v;
}

RDcdHeader ReadDcdHeader(TBinaryInput& in)
{
    // The first record is 84 bytes long: its length tells the byte order.
    unsigned char first[4];
    in.Read(first, 4);
    // The length 84 reads as 84 0 0 0 in a little-endian file and 0 0 0 84 in a big-endian one;
    // any other bytes are not DCD.
    const bool little = first[0] == 84 && first[3] == 0;
    if (!little && !(first[3] == 84 && first[0] == 0)) throw RBadFrame("not a DCD file");
    // Integers and reals read through in from now on use the file's byte order; swap serves the At
    // calls on raw records.
    in.SetBigEndian(!little);
    const bool swap = !little;
    std::vector<char> head(84);
    in.Read(head.data(), head.size());
    // The record must close with the same length 84 and its first four bytes must spell CORD.
    if (in.Int() != 84 || std::string_view(head.data(), 4) != "CORD") throw RBadFrame("not a DCD file");
    // icntrl(k) is the k-th 32-bit integer after the four bytes of CORD.
    auto icntrl = [&](size_t k) { return At<int32_t>(head, 4 + 4 * k, swap); };
    RDcdHeader h;
    h.nset = icntrl(0);
    h.istart = icntrl(1);
    h.nsavc = icntrl(2);
    h.bCharmm = icntrl(19) != 0;
    // A CHARMM-style header stores the time step as a float in slot 9; otherwise the 8 bytes from
    // slot 9 are read as a double.
    h.delta = h.bCharmm ? At<float>(head, 4 + 4 * 9, swap) : At<double>(head, 4 + 4 * 9, swap);
    h.bUnitCell = h.bCharmm && icntrl(10) != 0;
    h.b4D = h.bCharmm && icntrl(11) != 0;
    if (icntrl(8) != 0) throw RBadFrame("fixed atoms are not supported");
    // The title record is skipped, up to 1 MiB.
    Record(in, 1 << 20); // titles
    const std::vector<char> atoms = Record(in, 4);
    if (atoms.size() != 4) throw RBadFrame("invalid atom count record");
    h.natoms = At<int32_t>(atoms, 0, swap);
    if (h.natoms <= 0 || h.natoms > kMaxAtoms) throw RBadFrame("invalid atom count");
    return h;
}

double Degrees(double radians) { return radians * 180.0 / M_PI; }

// CHARMM writes a, cos(gamma), b, cos(beta), cos(alpha), c (NAMD the same
// with angles in degrees); newer CHARMM the symmetric box matrix
// h11 h21 h22 h31 h32 h33, told apart by negative values or angles above 180.
TCell DcdCell(const double u[6])
{
    // Reordered to a, b, c, then u[4], u[3], u[1], the slots that hold alpha, beta and gamma in
    // the layout above.
    const double la[6] = {u[0], u[2], u[5], u[4], u[3], u[1]};
    const bool matrix = std::any_of(la, la + 6, [](double d) { return d < 0.0; }) || la[3] > 180.0 ||
                        la[4] > 180.0 || la[5] > 180.0;
    // The six values h11 h21 h22 h31 h32 h33 fill a symmetric matrix whose rows become the cell
    // vectors.
    if (matrix) return CellFromVectors({RVector3{u[0], u[1], u[3]}, RVector3{u[1], u[2], u[4]},
                                        RVector3{u[3], u[4], u[5]}});
    double angles[3] = {la[3], la[4], la[5]};
    // Three values all within ±1 are taken as cosines: 0, 0, 0 become 90°, 90°, 90°; values such
    // as 90 are kept as degrees.
    if (std::all_of(angles, angles + 3, [](double d) { return std::abs(d) <= 1.0; }))
        for (double& a : angles) a = Degrees(std::acos(a));
    TCell cell;
    // Unless all three lengths are positive the cell keeps its default state.
    if (la[0] > 0 && la[1] > 0 && la[2] > 0) cell.SetLengthAngles(la[0], la[1], la[2], angles[0], angles[1], angles[2]);
    return cell;
}

void ReadDcdFrame(TBinaryInput& in, const RDcdHeader& h, TTraj& traj)
{
    const size_t n = static_cast<size_t>(h.natoms);
    // The three coordinate records of 4n bytes each are asked for before anything is allocated.
    in.Need(12LL * h.natoms);
    TCell cell;
    // The unit cell is a 48-byte record of six doubles between its two lengths.
    if (h.bUnitCell) {
        if (in.Int() != 48) throw RBadFrame("invalid unit cell record");
        double u[6];
        in.Doubles(u, 6);
        if (in.Int() != 48) throw RBadFrame("invalid unit cell record");
        cell = DcdCell(u);
    }
    std::vector<float> axis(n);
    std::vector<RVector3f> xyz(n);
    // x, y and z come in three separate records of n floats; each is written into axis k of every
    // position.
    for (int k = 0; k < 3; ++k) {
        if (in.Int() != static_cast<int32_t>(4 * n)) throw RBadFrame("invalid coordinate record");
        in.Floats(axis.data(), n);
        if (in.Int() != static_cast<int32_t>(4 * n)) throw RBadFrame("invalid coordinate record");
        for (size_t i = 0; i < n; ++i) (&xyz[i].x)[k] = axis[i];
    }
    // The fourth-dimension record is read and discarded.
    if (h.b4D) Record(in, 4LL * kMaxAtoms);
    const int i = traj.GetNframe();
    // Time per frame in ps: nsavc 1000 and delta 0.0409 AKMA give about 1000 × 0.0409 × 0.0489 ≈ 2
    // ps; nsavc 0 is taken as 1.
    const double dt = (h.nsavc > 0 ? h.nsavc : 1) * h.delta * kAkmaTimePs;
    // istart / nsavc offsets the times: istart 1000 and nsavc 1000 put frame 0 at 1 × dt and step
    // 1000, frame i at step 1000 + 1000 i.
    const double first = h.nsavc > 0 ? static_cast<double>(h.istart) / h.nsavc : 0.0;
    traj.AddFrame(std::move(xyz), cell, (i + first) * dt, static_cast<int64_t>(h.istart) + int64_t{i} * h.nsavc);
}

// ---- PDB models ----

std::vector<RVector3f> PositionsOf(const TMainModel& model)
{
    // Each atom's position is narrowed to float, in the model's atom order.
    std::vector<RVector3f> xyz;
    xyz.reserve(static_cast<size_t>(model.GetAtomCount()));
    for (const RAtom& a : model.m_Atoms)
        xyz.push_back({static_cast<float>(a.GetPosition().x), static_cast<float>(a.GetPosition().y),
                       static_cast<float>(a.GetPosition().z)});
    return xyz;
}

} // namespace

RTrajReadEnd ReadXtc(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    // One set of buffers serves every frame of the file.
    RXtcBuffers buffers;
    TTraj read;
    RTrajReadEnd end = ReadFramesInto(file, read, progress, [&](TBinaryInput& in, TTraj& t) {
        std::vector<RVector3f> xyz;
        RScannedFrame frame;
        ReadXtcFrame(in, t.AtomCount(), buffers, xyz, frame);
        t.AddFrame(std::move(xyz), frame.cell, frame.timePs, frame.step);
    });
    if (!end.Ok()) return end;
    // XTC frames always carry a time, so spacing is set from the first two frames.
    read.bHasTime = true;
    SetSpacing(read);
    traj = std::move(read);
    return end;
}

RTrajReadEnd ScanXtc(const std::string& file, const std::function<bool(const RScannedFrame&)>& onFrame)
{
    RXtcBuffers buffers;
    // frame and its positions are reused for each frame, which is why RScannedFrame is passed by
    // const reference and must be copied to be kept.
    RScannedFrame frame;
    int count = 0;
    bool stopped = false;
    RTrajReadEnd end = ReadFrames(
        file, {},
        [&](TBinaryInput& in) {
            // Once onFrame has asked to stop, the rest of the file is skipped so the loop ends at
            // AtEnd without a damage message.
            if (stopped) return in.Skip(in.Size() - in.Pos());
            // The positions of the previous frame give the expected atom count after the first
            // frame.
            ReadXtcFrame(in, count > 0 ? static_cast<int>(frame.positions.size()) : 0, buffers, frame.positions,
                         frame);
            ++count;
            stopped = !onFrame(frame);
        },
        [&] { return count; });
    return end;
}

RTrajReadEnd ReadTrr(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    TTraj read;
    RTrajReadEnd end = ReadFramesInto(file, read, progress, ReadTrrFrame);
    if (!end.Ok()) return end;
    read.bHasTime = true;
    SetSpacing(read);
    traj = std::move(read);
    return end;
}

RTrajReadEnd ReadDcd(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    RDcdHeader header;
    bool headerRead = false;
    TTraj read;
    RTrajReadEnd end = ReadFramesInto(
        file, read, progress,
        [&](TBinaryInput& in, TTraj& t) {
            // The header is read inside the first readOne, so a damaged header is reported like a
            // damaged first frame.
            if (!headerRead) {
                header = ReadDcdHeader(in);
                headerRead = true;
                // A header with no frames ends here, and ReadFrames reports a file that holds no
                // frame.
                if (in.AtEnd()) return;
            }
            ReadDcdFrame(in, header, t);
        },
        [&] { return header.nset; });
    if (!end.Ok()) return end;
    read.bHasTime = true;
    // The same spacing each frame's time was built from; nsavc 0 gives 0 steps per frame.
    read.SetDeltat((header.nsavc > 0 ? header.nsavc : 1) * header.delta * kAkmaTimePs);
    read.SetNStepEachFrame(header.nsavc);
    traj = std::move(read);
    return end;
}

RTrajReadEnd ReadGroTrajectory(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    TTraj read;
    bool allTimes = true;
    const RGroReadEnd gro = TGro::ForEachFrame(
        file,
        [&](RGroFrame& frame) {
            // A frame with another atom count gets false from the callback, and it is not added.
            if (read.GetNframe() > 0 && static_cast<int>(frame.positions.size()) != read.AtomCount()) return false;
            allTimes = allTimes && frame.bHasTime;
            read.AddFrame(std::move(frame.positions), frame.cell, frame.timePs, frame.step);
            // The moved-from positions are reset to an empty vector before the frame is reused.
            frame.positions = {};
            return true;
        },
        progress);
    RTrajReadEnd end;
    end.error = gro.error;
    end.bCancelled = gro.bCancelled;
    if (!end.Ok()) return end;
    // Frames the GRO reader could not finish are reported as dropped, as for the binary formats.
    if (gro.nDroppedFrames > 0)
        end.warning = "WARNING: " + file + " ends inside frame " + std::to_string(read.GetNframe() + 1) + ". The " +
                      Frames(read.GetNframe()) + " before it were kept; " + Frames(gro.nDroppedFrames) + " dropped.";
    // Times are trusted only when every frame had one; otherwise dt and the step spacing are left
    // unset.
    read.bHasTime = allTimes;
    if (allTimes) SetSpacing(read);
    traj = std::move(read);
    return end;
}

RTrajReadEnd ReadPdbTrajectory(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    RTrajReadEnd end;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        end.error = "ERROR: Cannot read " + file;
        return end;
    }
    TTraj read;
    std::vector<RVector3f> frame;
    TCell cell;
    long long lineNumber = 0;
    // Ends the current model: an empty one adds nothing, so a MODEL right after ENDMDL makes no
    // empty frame; a model with another atom count returns false.
    auto close = [&] {
        if (frame.empty()) return true;
        if (read.GetNframe() > 0 && static_cast<int>(frame.size()) != read.AtomCount()) return false;
        // Every frame gets the same cell, the one from a CRYST1 line seen before the first model
        // closed.
        read.AddFrame(std::move(frame), cell);
        frame = {};
        return true;
    };
    bool ok = true;
    for (std::string line; ok && std::getline(in, line);) {
        ++lineNumber;
        // Lines ending in CR LF are read with the CR removed so fixed columns still line up.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("ATOM") || line.starts_with("HETATM")) {
            try {
                // x, y and z sit in the fixed columns 31–38, 39–46 and 47–54; an unreadable number
                // stops the read with the line number.
                frame.push_back({static_cast<float>(NumberOf(ColumnField(line, 31, 38), line)),
                                 static_cast<float>(NumberOf(ColumnField(line, 39, 46), line)),
                                 static_cast<float>(NumberOf(ColumnField(line, 47, 54), line))});
            } catch (const RFormatError& e) {
                end.error = "ERROR: " + file + " line " + std::to_string(lineNumber) + ": " + e.what();
                ok = false;
            }
        } else if (line.starts_with("ENDMDL") || line.starts_with("MODEL")) {
            ok = close();
            if (!ok) end.error = "ERROR: " + file + " line " + std::to_string(lineNumber) +
                                 ": the models hold different numbers of atoms.";
        } else if (line.starts_with("CRYST1") && read.GetNframe() == 0) {
            auto field = [&](size_t first, size_t last, double otherwise) {
                return ParseDouble(ColumnField(line, first, last)).value_or(otherwise);
            };
            // Lengths from columns 7–33; an unreadable field counts as 0, and an unreadable angle
            // as 90°.
            const double a = field(7, 15, 0), b = field(16, 24, 0), c = field(25, 33, 0);
            // 1 1 1 is how PDB files say there is no cell.
            if (a > 1.0 || b > 1.0 || c > 1.0)
                cell.SetLengthAngles(a, b, c, field(34, 40, 90), field(41, 47, 90), field(48, 54, 90));
        }
        // Progress is reported every 100000 lines with the stream position and size 0.
        if (progress && lineNumber % 100000 == 0 && !progress(in.tellg(), 0)) {
            end.bCancelled = true;
            return end;
        }
    }
    // The last model is closed here, so a file without MODEL lines becomes one frame.
    if (ok && !close()) end.error = "ERROR: " + file + ": the models hold different numbers of atoms.";
    if (!end.error.empty()) return end;
    if (read.GetNframe() == 0) {
        end.error = "ERROR: " + file + " holds no atoms.";
        return end;
    }
    traj = std::move(read);
    return end;
}

bool TrajFromModels(const TGroup<TMainModel>& models, TTraj& traj)
{
    TTraj read;
    for (const TMainModel& m : models) {
        // A model with another atom count returns false before traj is touched.
        if (read.GetNframe() > 0 && m.GetAtomCount() != read.AtomCount()) return false;
        read.AddFrame(PositionsOf(m), m.m_Cell);
    }
    traj = std::move(read);
    return true;
}

RTrajReadEnd ReadTrajectory(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    // The extension decides the reader; anything unmatched goes to OpenAnimation below.
    const std::string ext = LowerExtension(file);
    if (ext == "xtc") return ReadXtc(file, traj, progress);
    if (ext == "trr") return ReadTrr(file, traj, progress);
    if (ext == "dcd") return ReadDcd(file, traj, progress);
    if (ext == "gro") return ReadGroTrajectory(file, traj, progress);
    if (ext == "pdb" || ext == "ent") return ReadPdbTrajectory(file, traj, progress);
    if (IsLammpsDumpExtension(ext)) return ReadLammpsDump(file, traj, progress);
    RTrajReadEnd end;
    TMainModel first;
    TGroup<TMainModel> frames;
    if (!OpenAnimation(file, first, frames)) {
        end.error = "ERROR: Failed to read the trajectory " + file;
        return end;
    }
    // On a mismatch traj keeps its old content and only the error is set.
    if (!TrajFromModels(frames, traj))
        end.error = "ERROR: The frames of " + file + " hold different numbers of atoms.";
    return end;
}

bool IsLammpsDumpExtension(const std::string& ext) { return ext == "dump" || ext == "lammpstrj"; }

// The sequence kind for a file's extension; every other extension gives "General".
std::string TrajectoryKind(const std::string& file)
{
    const std::string ext = LowerExtension(file);
    if (ext == "xtc" || ext == "trr" || ext == "gro") return "Gromacs";
    if (ext == "dcd") return "NAMD";
    if (IsLammpsDumpExtension(ext)) return "LAMMPS";
    return "General";
}
