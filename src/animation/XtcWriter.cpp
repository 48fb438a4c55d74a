/*
 * Writes trajectories as XTC files, with every value as a big-endian 4-byte word. AppendXtcFrame
 * builds one frame in a string: a header, the box and then the coordinates, which go through
 * CompressXtcCoords once a frame has more than 9 atoms. SaveXtc loads the frames one at a time
 * into one reused model and streams each into an atomically written file. AddTrajectoryFormats
 * registers SaveXtc under "xtc".
 */
#include "animation/XtcWriter.h"
#include "animation/XtcCoords.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

constexpr int32_t kXtcMagic = 1995;
// Coordinates are stored as integers of nm times this, so to 0.001 nm; every packed frame carries
// this value so that readers can scale back.
constexpr float kPrecision = 1000.0f;
constexpr double kNmPerAngstrom = 0.1;
// Larger packed values overflow the format's integer arithmetic.
constexpr double kMaxPacked = std::numeric_limits<int32_t>::max() - 2.0;

// Most significant byte first, whatever the host order; the unsigned cast keeps the shifts defined
// for negative values.
void PutInt(std::string& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                           static_cast<char>(u)};
    out.append(bytes, 4);
}

// The float's raw bit pattern goes out as an int, so 1000.0f is written as its IEEE-754 bits, not
// as the integer 1000.
void PutFloat(std::string& out, double v) { PutInt(out, std::bit_cast<int32_t>(static_cast<float>(v))); }

// A vector in Å as three floats in nm.
void PutVectorNm(std::string& out, const RVector3& angstrom)
{
    const RVector3 nm = angstrom * kNmPerAngstrom;
    PutFloat(out, nm.x);
    PutFloat(out, nm.y);
    PutFloat(out, nm.z);
}

void PutBox(std::string& out, const TCell& cell)
{
    // A structure without a cell still gets nine zero floats, so that every frame has the same
    // layout.
    for (int i = 0; i < 3; ++i) PutVectorNm(out, cell.m_bExist ? cell.m_vector[i] : RVector3{});
}

// x = 12.3456 Å becomes 1.23456 nm, then 1234.56, then 1235. Any failure returns before out is
// touched.
bool PutPackedPositions(std::string& out, const TMainModel& frame, std::string& error)
{
    const int n = frame.GetAtomCount();
    std::vector<int32_t> ints(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const RVector3& p = frame.m_Atoms[i].GetPosition();
        const double nm[3] = {p.x * kNmPerAngstrom, p.y * kNmPerAngstrom, p.z * kNmPerAngstrom};
        for (int k = 0; k < 3; ++k) {
            const double packed = std::round(nm[k] * kPrecision);
            // The test is negated so that NaN, which compares false, is rejected along with values
            // at or beyond the limit.
            if (!(std::abs(packed) < kMaxPacked)) {
                error = "ERROR: Atom " + std::to_string(i + 1) + " lies too far from the origin for an XTC file.";
                return false;
            }
            ints[3 * static_cast<size_t>(i) + k] = static_cast<int32_t>(packed);
        }
    }
    RXtcPacked packed;
    std::string why;
    if (!CompressXtcCoords(ints.data(), n, packed, why)) {
        error = "ERROR: The coordinates cannot be written to an XTC file: " + why + ".";
        return false;
    }
    PutFloat(out, kPrecision);
    for (int32_t v : packed.minint) PutInt(out, v);
    for (int32_t v : packed.maxint) PutInt(out, v);
    PutInt(out, packed.smallidx);
    PutInt(out, static_cast<int32_t>(packed.bytes.size()));
    out.append(packed.bytes.begin(), packed.bytes.end());
    // Pads to a 4-byte boundary: 13 bytes get 3 zeros, 12 get none.
    out.append((4 - packed.bytes.size() % 4) % 4, '\0');
    return true;
}

} // namespace

bool AppendXtcFrame(const TMainModel& frame, int64_t step, double timePs, std::string& out, std::string& error)
{
    const int n = frame.GetAtomCount();
    if (n == 0) {
        error = "ERROR: A frame without atoms cannot be written to an XTC file.";
        return false;
    }
    if (step < std::numeric_limits<int32_t>::min() || step > std::numeric_limits<int32_t>::max()) {
        error = "ERROR: Step " + std::to_string(step) + " does not fit an XTC file.";
        return false;
    }
    PutInt(out, kXtcMagic);
    PutInt(out, n);
    PutInt(out, static_cast<int32_t>(step));
    PutFloat(out, timePs);
    PutBox(out, frame.m_Cell);
    PutInt(out, n);
    // Up to 9 atoms are written as plain nm floats; from 10 atoms on, the packed integers are
    // used.
    if (n > 9) return PutPackedPositions(out, frame, error);
    for (int i = 0; i < n; ++i) PutVectorNm(out, frame.m_Atoms[i].GetPosition());
    return true;
}

bool SaveXtc(const std::string& file, const RFrameSequence& frames, std::string& error)
{
    if (frames.nFrame <= 0) {
        error = "ERROR: There are no frames to save.";
        return false;
    }
    // A false return from the lambda, or a failed stream, makes WriteFileAtomically give up on the
    // file.
    const bool written = WriteFileAtomically(file, [&](std::ostream& out) {
        TMainModel frame;
        std::string bytes;
        for (int i = 0; i < frames.nFrame; ++i) {
            if (!frames.frame(i, frame)) {
                error = "ERROR: Frame " + std::to_string(i + 1) + " cannot be loaded; " + file + " was not written.";
                return false;
            }
            bytes.clear();
            // Negative times are written as 0.
            if (!AppendXtcFrame(frame, frames.step(i), std::max(0.0, frames.timePs(i)), bytes, error)) return false;
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        return static_cast<bool>(out);
    });
    // A message set inside the lambda is kept; only a bare stream failure gets this generic one.
    if (!written && error.empty()) error = "ERROR: Failed to write " + file;
    return written;
}

void AddTrajectoryFormats(RFileFormats& formats) { formats.sequenceWriters["xtc"] = SaveXtc; }
