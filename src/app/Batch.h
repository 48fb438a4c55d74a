#pragma once
#include "app/CommandLine.h"

#include <string>
#include <vector>

class TAnimationModel;
class TMainModel;

// What the command-line options do to a structure and its frames; the
// silent front end and the window both run the command line through these.
RCommandLineActions StructureActions(TMainModel& model, TAnimationModel& anim);

// The silent front end: processes the command line on a structure of its
// own, reports on the console and ends. Returns the process exit status:
// non-zero when an error ended the run.
int RunBatch(const std::vector<std::string>& args);
