#pragma once
#include "animation/Traj.h"
#include "fileio/Gro.h"
#include "model/Group.h"

#include <string>

class TMainModel;

// How a trajectory read ended. Frames read before a damaged or cut-off end
// are kept; warning then says how many frames were dropped.
struct RTrajReadEnd {
    std::string error;   // nothing could be read; the trajectory is unchanged
    std::string warning; // frames were dropped at the end
    bool bCancelled = false;
    bool Ok() const { return error.empty() && !bCancelled; }
};

// A frame passed on by a scan; its buffers are reused for the next frame.
struct RScannedFrame {
    std::vector<RVector3f> positions; // Å
    TCell cell;
    double timePs = 0.0;
    int64_t step = 0;
};

// Readers of MD trajectories: positions in Å, cells, times in ps. Each
// replaces traj only when at least one frame was read and the reading was
// not cancelled.
RTrajReadEnd ReadXtc(const std::string& file, TTraj& traj, const TReadProgress& progress = {});
// Every frame of an XTC file in turn, nothing kept (analysis passes);
// onFrame returns false to stop.
RTrajReadEnd ScanXtc(const std::string& file, const std::function<bool(const RScannedFrame&)>& onFrame);
RTrajReadEnd ReadTrr(const std::string& file, TTraj& traj, const TReadProgress& progress = {});
RTrajReadEnd ReadDcd(const std::string& file, TTraj& traj, const TReadProgress& progress = {});
RTrajReadEnd ReadGroTrajectory(const std::string& file, TTraj& traj, const TReadProgress& progress = {});
// MODEL ... ENDMDL blocks; a file without them is one frame.
RTrajReadEnd ReadPdbTrajectory(const std::string& file, TTraj& traj, const TReadProgress& progress = {});
// By the file's extension: xtc, trr, dcd, gro, pdb/ent, dump/lammpstrj, or any multi-frame
// structure file (XYZ, SDF, MOL2, ".zvm").
RTrajReadEnd ReadTrajectory(const std::string& file, TTraj& traj, const TReadProgress& progress = {});

// The positions and cells of full models as a trajectory; all must have the same atom count.
bool TrajFromModels(const TGroup<TMainModel>& models, TTraj& traj);

// "dump" and "lammpstrj", LAMMPS's usual names.
bool IsLammpsDumpExtension(const std::string& ext);

// The kind a trajectory file gives its sequence ("Gromacs", "NAMD", "LAMMPS", "General").
std::string TrajectoryKind(const std::string& file);
