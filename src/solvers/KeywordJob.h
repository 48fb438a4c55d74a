#pragma once
#include "jobs/ProjJob.h"
#include "solvers/SolverFamily.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;

// The bash script of a keyword job: reads the program from "<key>_conf.sh",
// runs it on the member's input into its output, writes ".STATUS" and fails
// when the program fails.
std::string KeywordJobScript(const RSolverFamilyMember& member);
std::string KeywordJobConfName(const RSolverFamilyMember& member);
// "USE_PROJ=", "EXTENDSIM=" and the program, each value shell-quoted.
std::string KeywordJobConf(const RSolverFamilyMember& member, const std::string& program, bool inProject);

// The keyword text of a job: the lines of file, or of the member's default
// file in the user's preference folder when file is empty (its built-in set
// when it has one and that file does not exist). Nullopt after a message when
// it cannot be read or has no coordinate placeholder.
std::optional<std::vector<std::string>> ReadFamilyKeyword(const RSolverFamilyMember& member, const std::string& file);

// Fills folder with "input.zvm", "used." + file tag for a member with a set-up,
// the input (the keyword text with the
// structure's coordinates), the configuration and "run.sh". A remote job runs
// the program of the server's PATH. False after a message.
bool WriteKeywordJobFiles(const std::string& folder, const TMainModel& model, const RSolverFamilyMember& member,
                          const std::vector<std::string>& keyword, bool inProject, RSaveProjResult& files,
                          bool remote = false);

// A new project job of the member for the structure, made from keyword.
std::optional<RProjJob> GenerateKeywordProjJob(TProj& proj, const TMainModel& model, const RSolverFamilyMember& member,
                                               const std::vector<std::string>& keyword,
                                               const RSpotJobSetting& setting);

// The results of a finished job folder: a CNDO/S listing replaces the
// structure with its geometry and excited states; the others keep the
// structure and only need their output to be there. False after a message.
bool ReadKeywordJobResults(const std::string& folder, const RSolverFamilyMember& member, TMainModel& model);
