#pragma once
#include "animation/TrajReaders.h"

#include <string>
#include <vector>

struct RLammpsLog;

// A LAMMPS atom-style dump ("dump ID all atom N lmp.dump" or "custom" with id
// type x y z, scaled xs ys zs or unwrapped xu yu zu / xsu ysu zsu): one frame
// per TIMESTEP block, atoms sorted by id, the box (orthogonal or triclinic)
// as each frame's cell and the step as its step. A damaged last frame is
// dropped with a warning.
RTrajReadEnd ReadLammpsDump(const std::string& file, TTraj& traj, const TReadProgress& progress = {});

// A value text per frame from the thermo rows printed at the frames' steps:
// "Step N  Energy= E  Temp= T" (the potential energy, else the total);
// frames whose step has no row get "Step N".
std::vector<std::string> LammpsFrameValues(const TTraj& traj, const RLammpsLog& log);
