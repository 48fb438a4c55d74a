#pragma once
#include "crystal/Cell.h"
#include "model/Vector3.h"
#include "model/Vector3f.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TMainModel;

// A coordinate trajectory: bare positions of the same atoms in every frame
// plus each frame's cell, time and step. One block per frame, so memory is
// frames x atoms x 12 bytes and appending a frame never copies the others.
class TTraj {
public:
    std::vector<std::vector<RVector3f>> trj_xyz;   // per frame, per atom, Å
    std::vector<std::array<RVector3, 3>> trj_box;  // per frame, the cell vectors
    std::vector<RVector3> trj_org;                 // per frame, the cell origin
    std::vector<std::array<uint8_t, 3>> trj_bc;    // per frame, EBoundary per axis
    std::vector<uint8_t> trj_bCell;                // per frame, whether there is a cell
    std::vector<double> trj_time;                  // per frame, ps
    std::vector<int64_t> trj_step;                 // per frame, MD step
    bool bHasTime = false;                         // whether the source gives times
    double dDtPicosec = 0.0;
    int nStepEachFrame = 0;

    // Sizes every per-frame array together, positions zero and no cells.
    void SetArraySize(int nFrame, int nAtom);
    void Clear() { SetArraySize(0, 0); }

    int GetNframe() const { return static_cast<int>(trj_xyz.size()); }
    // Atoms per frame; 0 after "ERROR: TTraj not initialized." when empty.
    int GetNatom() const;
    // Atoms per frame without a message; 0 when empty.
    int AtomCount() const { return trj_xyz.empty() ? 0 : static_cast<int>(trj_xyz.front().size()); }

    // Appends a frame; positions in Å.
    void AddFrame(std::vector<RVector3f> xyz, const TCell& cell, double timePs = 0.0, int64_t step = 0);

    TCell GetCell(int ifrm) const;
    void SetCell(int ifrm, const TCell& cell);

    // The frame's positions into the model (dummy atoms keep theirs) and its
    // cell; false after a message when the frame or the atom count is wrong.
    bool LoadTrajectoryXYZ(int ifrm, TMainModel& model) const;
    // The positions of the model into the frame; a model of another atom
    // count is refused (the edit is dropped) with a message.
    bool StoreTrajectoryXYZ(int ifrm, const TMainModel& model);

    // Appends the frames of traj; refused when the atom counts differ.
    bool Merge(const TTraj& traj);
    void Assign(const TTraj& traj) { *this = traj; }
    // Keeps frames 0, nSkip, 2 nSkip, ...; 2 <= nSkip < frames.
    bool SkipFrames(int nSkip);
    void Invert();
    void SetDeltat(double dt) { dDtPicosec = dt; }
    void SetNStepEachFrame(int n) { nStepEachFrame = n; }
    void TranslateAllAtoms(const RVector3& v);
    // Moves every frame so that its cell starts at the origin.
    void SetOriginAsEdge();

    // Bytes held by positions, for memory reports.
    size_t PositionBytes() const;

private:
    template <class Op>
    void ForEachPerFrameArray(Op op);
};
