#pragma once
#include "jobs/ProgramPath.h"
#include "jobs/RemoteSolver.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A solver whose input the user writes as a keyword text around the
// coordinate placeholder, and what its jobs are made of.
struct RSolverFamilyMember {
    ERemoteSolver m_solver;
    std::string_view m_fileTag;     // extension of its settings files, as "cndset"
    std::string_view m_defaultFile; // keyword text in the user's preference folder
    std::string_view m_presetFile;  // named presets; empty when it has none
    std::string_view m_input;       // the job's input file
    std::string_view m_output;      // where the job's output goes
    EProgram m_program;
    bool m_inputAsArgument; // the program takes its input as an argument, not on stdin
    // For a member with a set-up of its own: the keyword text of its built-in
    // set, used when the user has no default file, and the writer of its set
    // into a job folder ("used." + file tag).
    std::vector<std::string> (*m_builtinKeyword)() = nullptr;
    bool (*m_saveUsedSet)(const std::vector<std::string>& keyword, const std::string& file) = nullptr;
};

std::span<const RSolverFamilyMember> SolverFamily();
// nullptr for a solver outside the family.
const RSolverFamilyMember* SolverFamilyMemberOf(ERemoteSolver solver);
