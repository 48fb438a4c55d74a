#include "animation/Traj.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"
#include "model/Message.h"

#include <algorithm>
#include <cmath>

namespace {

void Error(const std::string& text) { ShowMessage(text, EMsgType::Error); }

// To 1e-5 Å, below what single precision resolves beyond 100 Å: 22.9f shows
// as 22.9, not 22.900002. Adding and taking away 1.5 * 2^52 rounds to the
// nearest integer, ties to even, as nearbyint does, without a library call
// per coordinate; larger values, infinities and NaN take nearbyint.
double Rounded(float f)
{
    constexpr double kShifter = 6755399441055744.0; // 1.5 * 2^52
    const double scaled = static_cast<double>(f) * 1e5;
    if (!(std::fabs(scaled) < 0x1p51)) return std::nearbyint(scaled) * 1e-5;
    return std::copysign((scaled + kShifter) - kShifter, scaled) * 1e-5;
}
RVector3 ToDouble(const RVector3f& v) { return {Rounded(v.x), Rounded(v.y), Rounded(v.z)}; }
RVector3f ToFloat(const RVector3& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Atom records fetched ahead of the one being written: enough to cover a
// memory fetch, few enough to stay in the first-level cache.
constexpr size_t kPrefetchAhead = 8;

// Per element table entry, whether its atoms take the frame's positions.
// Dummy atoms the user placed stay; virtual sites ("Lp") are placed by the
// MD program and follow the frames. Entries past the table are no dummies.
std::vector<uint8_t> ElementsFollowingFrames()
{
    const int lonePair = RAtom::Create("Lp").m_iParam;
    std::vector<uint8_t> follows(static_cast<size_t>(TAtomParam::GetCount()));
    for (size_t i = 0; i < follows.size(); ++i) {
        const int param = static_cast<int>(i);
        follows[i] = param == lonePair || !TAtomParam::IsDummyAtom(param);
    }
    return follows;
}

} // namespace

template <class Op>
void TTraj::ForEachPerFrameArray(Op op)
{
    op(trj_xyz);
    op(trj_box);
    op(trj_org);
    op(trj_bc);
    op(trj_bCell);
    op(trj_time);
    op(trj_step);
}

void TTraj::SetArraySize(int nFrame, int nAtom)
{
    const size_t n = static_cast<size_t>(std::max(nFrame, 0));
    ForEachPerFrameArray([](auto& a) { std::decay_t<decltype(a)>().swap(a); });
    trj_xyz.assign(n, std::vector<RVector3f>(static_cast<size_t>(std::max(nAtom, 0))));
    trj_box.assign(n, {RVector3{1, 0, 0}, RVector3{0, 1, 0}, RVector3{0, 0, 1}});
    trj_org.assign(n, RVector3{});
    trj_bc.assign(n, {BOUNDARY_PERIODIC, BOUNDARY_PERIODIC, BOUNDARY_PERIODIC});
    trj_bCell.assign(n, 0);
    trj_time.assign(n, 0.0);
    trj_step.assign(n, 0);
}

int TTraj::GetNatom() const
{
    if (trj_xyz.empty()) {
        Error("ERROR: TTraj not initialized.");
        return 0;
    }
    return AtomCount();
}

void TTraj::AddFrame(std::vector<RVector3f> xyz, const TCell& cell, double timePs, int64_t step)
{
    trj_xyz.push_back(std::move(xyz));
    trj_box.push_back(cell.m_vector);
    trj_org.push_back(cell.m_origin);
    trj_bc.push_back(cell.m_boundary);
    trj_bCell.push_back(cell.m_bExist ? 1 : 0);
    trj_time.push_back(timePs);
    trj_step.push_back(step);
}

TCell TTraj::GetCell(int ifrm) const
{
    TCell cell;
    if (ifrm < 0 || ifrm >= GetNframe()) return cell;
    const size_t i = static_cast<size_t>(ifrm);
    cell.m_bExist = trj_bCell[i] != 0;
    cell.m_vector = trj_box[i];
    cell.m_origin = trj_org[i];
    cell.m_boundary = trj_bc[i];
    return cell;
}

void TTraj::SetCell(int ifrm, const TCell& cell)
{
    if (ifrm < 0 || ifrm >= GetNframe()) return;
    const size_t i = static_cast<size_t>(ifrm);
    trj_bCell[i] = cell.m_bExist ? 1 : 0;
    trj_box[i] = cell.m_vector;
    trj_org[i] = cell.m_origin;
    trj_bc[i] = cell.m_boundary;
}

bool TTraj::LoadTrajectoryXYZ(int ifrm, TMainModel& model) const
{
    if (trj_xyz.empty()) {
        Error("ERROR: No frame was found.");
        return false;
    }
    if (ifrm < 0 || ifrm >= GetNframe()) {
        Error("Internal error: invalid length (LoadTrajectoryXYZ, size=" + std::to_string(GetNframe()) +
              ",frame=" + std::to_string(ifrm) + ")");
        return false;
    }
    const std::vector<RVector3f>& frame = trj_xyz[static_cast<size_t>(ifrm)];
    if (static_cast<int>(frame.size()) != model.GetAtomCount()) {
        Error("Internal error: invalid length (LoadTrajectoryXYZ, AtomCount)");
        return false;
    }
    // Copy positions only: nothing else of the model changes between frames.
    // One pass over the atom records, which are far larger than a position:
    // for a large model each record is a memory fetch, so they are fetched
    // ahead, and whether an element follows the frames is looked up in a
    // table made once rather than in the element table per atom.
    const std::vector<uint8_t> follows = ElementsFollowingFrames();
    RAtom* atoms = model.m_Atoms.Items().data();
    const size_t n = frame.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) {
            // The type and the position may lie on two cache lines.
            const RAtom& ahead = atoms[i + kPrefetchAhead];
            __builtin_prefetch(&ahead.m_iParam, 1);
            __builtin_prefetch(&ahead.GetPosition().z, 1);
        }
        const size_t param = static_cast<size_t>(atoms[i].m_iParam);
        if (param >= follows.size() || follows[param]) atoms[i].SetPosition(ToDouble(frame[i]));
    }
    model.m_Cell = GetCell(ifrm);
    return true;
}

bool TTraj::StoreTrajectoryXYZ(int ifrm, const TMainModel& model)
{
    if (ifrm < 0 || ifrm >= GetNframe()) {
        Error("Internal error: invalid length (StoreTrajectoryXYZ, size=" + std::to_string(GetNframe()) +
              ",frame=" + std::to_string(ifrm) + ")");
        return false;
    }
    std::vector<RVector3f>& frame = trj_xyz[static_cast<size_t>(ifrm)];
    if (static_cast<int>(frame.size()) != model.GetAtomCount()) {
        ShowMessage("Changes will be discarded because number of atoms has been updated.", EMsgType::Warning);
        return false;
    }
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = ToFloat(model.m_Atoms[static_cast<int>(i)].GetPosition());
    SetCell(ifrm, model.m_Cell);
    return true;
}

bool TTraj::Merge(const TTraj& traj)
{
    if (!trj_xyz.empty() && !traj.trj_xyz.empty() && AtomCount() != traj.AtomCount()) {
        Error("Trajectories with different numbers of atoms cannot be concatenated");
        return false;
    }
    auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(trj_xyz, traj.trj_xyz);
    append(trj_box, traj.trj_box);
    append(trj_org, traj.trj_org);
    append(trj_bc, traj.trj_bc);
    append(trj_bCell, traj.trj_bCell);
    append(trj_time, traj.trj_time);
    append(trj_step, traj.trj_step);
    bHasTime = bHasTime && traj.bHasTime;
    dDtPicosec = traj.dDtPicosec;
    nStepEachFrame = traj.nStepEachFrame;
    return true;
}

bool TTraj::SkipFrames(int nSkip)
{
    if (nSkip < 2 || nSkip >= GetNframe()) {
        Error("Invalid value (nSkip)");
        return false;
    }
    ForEachPerFrameArray([nSkip](auto& a) {
        size_t kept = 0;
        for (size_t i = 0; i < a.size(); i += static_cast<size_t>(nSkip), ++kept)
            if (kept != i) a[kept] = std::move(a[i]); // moving onto itself would empty it
        a.resize(kept);
        a.shrink_to_fit();
    });
    dDtPicosec *= nSkip;
    nStepEachFrame *= nSkip;
    return true;
}

void TTraj::Invert()
{
    ForEachPerFrameArray([](auto& a) { std::reverse(a.begin(), a.end()); });
}

void TTraj::TranslateAllAtoms(const RVector3& v)
{
    const RVector3f d = ToFloat(v);
    for (std::vector<RVector3f>& frame : trj_xyz)
        for (RVector3f& p : frame) {
            p.x += d.x;
            p.y += d.y;
            p.z += d.z;
        }
    for (RVector3& o : trj_org) o += v;
}

void TTraj::SetOriginAsEdge()
{
    for (size_t f = 0; f < trj_xyz.size(); ++f) {
        const RVector3f o = ToFloat(trj_org[f]);
        for (RVector3f& p : trj_xyz[f]) {
            p.x -= o.x;
            p.y -= o.y;
            p.z -= o.z;
        }
        trj_org[f] = {};
    }
}

size_t TTraj::PositionBytes() const
{
    size_t bytes = 0;
    for (const auto& frame : trj_xyz) bytes += frame.capacity() * sizeof(RVector3f);
    return bytes;
}
