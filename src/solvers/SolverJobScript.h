#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TMainModel;
struct RSaveProjResult;

inline constexpr const char* kJobScriptName = "run.sh";
inline constexpr const char* kJobInputStructure = "input.zvm";

// What differs between the job scripts of the solvers run on a structure in
// a job folder; the skeleton around it is the same for all.
struct RSolverJobScript {
    std::string title;   // as "MOPAC", in the progress lines
    std::string conf;    // the configuration file the script sources
    std::string binary;  // the variable naming the program, as "MOPAC_BIN"
    std::vector<std::string> prepare; // lines before the run
    std::vector<std::string> run;     // the run, ending in the check that it ended normally
};

// The body's first lines: into the job folder, where conf lies beside the
// script. A batch queue runs a copy of the script from its own spool; the
// folder is then the one the job was submitted from.
std::vector<std::string> JobFolderLines(const std::string& conf);

// The configuration a job script sources: "USE_PROJ=", "EXTENDSIM=", the
// program under its variable, and "NUM_PROC=" (at least 1) when a process
// count is given; each value shell-quoted.
std::string SolverJobConf(const std::string& binary, const std::string& program, bool inProject, bool extend,
                          std::optional<int> nProc = std::nullopt);

// The bash script: header, then the body that reads its variables from the
// configuration, checks the program, writes ".STATUS" (RUN, then END) around
// the run and fails when a line of the run fails.
std::string SolverJobScript(const RSolverJobScript& script);

// What a job folder holds besides the input structure: each file's name and
// text. The script among them is "run.sh".
using TJobFileTexts = std::vector<std::pair<std::string, std::string>>;

// Writes the files into folder and names the job's files in files: the script,
// the input structure, the output and the output structure. False after a
// message.
bool WriteSolverJobFiles(const std::string& folder, const TJobFileTexts& texts, const std::string& inCoord,
                         const std::string& output, const std::string& outCoord, RSaveProjResult& files);

// Writes the structure the job starts from ("input.zvm") into folder. False
// after a message.
bool SaveJobInputStructure(const std::string& folder, const TMainModel& model);

// A reader of a solver's output: its final structure and results into model.
using TJobOutputReader = bool (*)(const std::string& file, TMainModel& model, std::string& error);

// Reads the job's output file output of folder into model, which keeps the
// file's path; the model stays as it was when the read fails (after a message).
bool ReadJobOutput(const std::string& folder, const std::string& output, TJobOutputReader read, TMainModel& model);
