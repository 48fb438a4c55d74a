#pragma once
#include "jobs/WorkDirNode.h"
#include "solvers/GaussianParam.h"

#include <string>

class TMainModel;

inline constexpr const char* kGaussianJobInput = "gau.gjf";
inline constexpr const char* kGaussianJobOutput = "gau.log";

// The bash script of a local Gaussian job: reads its variables from
// "gau_conf.sh", runs the program on "gau.gjf" into "gau.log", writes
// ".STATUS" (RUN, then END) and fails without "Normal termination". The last
// input-orientation geometry is left in "opt-geom" (atomic number and
// Cartesian coordinates a line) for a step that continues; a job that
// extends another takes the "opt-geom.old" carried into its folder as its
// coordinates, unless its route reads the geometry from a checkpoint.
std::string GaussianJobScript();
// "USE_PROJ=", "EXTENDSIM=" and the program, each value shell-quoted.
std::string GaussianJobConf(const std::string& program, bool inProject, bool extend);

// The keywords a job of the structure runs with: its own when they are
// Gaussian's, else the user's default set.
TGaussianParam GaussianJobParam(const TMainModel& model);

// Fills folder with "input.zvm", "gau.gjf" (from the structure's keyword
// text), the configuration and "run.sh". A remote job runs the program of
// the server's PATH. False after a message.
bool WriteGaussianJobFiles(const std::string& folder, const TMainModel& model, bool inProject, RSaveProjResult& files,
                           bool remote, bool extend);
