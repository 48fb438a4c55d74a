#pragma once
#include "jobs/ProjJob.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;
class TQEParams;

// The bash script of a local pw.x or cp.x job: reads its variables from
// "qe_conf.sh", runs "mpirun -n N" and the program (the program alone for
// one process) on "pw.pwin" into "pw.pwout", writes ".STATUS" (RUN, then
// END) and fails when the program did not end with "JOB DONE.". A job that
// extends another starts from the last atomic positions (and cell card)
// of the "prev.pwout" carried into its folder.
std::string QEJobScript();
// "USE_PROJ=", "EXTENDSIM=", the program and the process count, each value
// shell-quoted.
std::string QEJobConf(const std::string& program, int nProc, bool inProject, bool extend = false);

// The keyword set of a structure's own pw.x text, or the default set.
TQEParams QEKeywordParam(const TMainModel& model);

// The keyword set of a structure: its own text when it is pw.x's, else the
// default set; species without a pseudopotential get the best one found.
// False after a message when an element has none.
bool QEJobParams(const TMainModel& model, TQEParams& param, std::vector<std::string>& keyword);

// Species of the structure without a pseudopotential in param get the best
// one found; keyword (param's own text when empty) is told pw.x's folder of
// them. False after a message when an element has none.
bool CompleteQEJobKeyword(const TMainModel& model, TQEParams& param, std::vector<std::string>& keyword);

// A pw.x input for the structure beside it (the dispatcher's writer): its
// pw.x keywords, or the default set, with pw.x's files in the input's folder.
bool SaveQEInput(const std::string& file, const TMainModel& model, std::string& error);

// Fills folder with "input.zvm", "used.qeset", "pw.pwin", the configuration
// and "run.sh"; the configuration names cp.x for Car-Parrinello runs, beside
// the configured pw.x. False after a message.
bool WriteQEJobFiles(const std::string& folder, const TMainModel& model, const TQEParams& param,
                     const std::vector<std::string>& keyword, int nProc, bool inProject, RSaveProjResult& files,
                     bool extend = false);

// A new project job for the structure, named after its calculation.
std::optional<RProjJob> GenerateQEProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting);

// The results of a finished job folder ("pw.pwout"): its last geometry and
// values into model. False after a message.
bool ReadQEJobResults(const std::string& folder, TMainModel& model);
