#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The solvers a parameter set, a job or a server profile belongs to. The
// ordinals are stored in files: never reorder.
enum class ERemoteSolver : uint8_t {
    SOLVER_MOPAC,
    SOLVER_CNDOS,
    SOLVER_G98,
    SOLVER_G03,
    SOLVER_G09,
    SOLVER_G16,
    SOLVER_GAMESS,
    SOLVER_NWCHEM,
    SOLVER_TURBOMOLE,
    SOLVER_DCDFTBMD,
    SOLVER_GROMACS,
    SOLVER_GROMACS_BAR,
    SOLVER_GROMACS_US,
    SOLVER_GROMACS_SEQ,
    SOLVER_ERMOD,
    SOLVER_LAMMPS,
    SOLVER_TOWHEE,
    SOLVER_QE,
    SOLVER_QE_NEB,
    SOLVER_QE_PHONOPY,
    SOLVER_OPENMX,
    SOLVER_FDMNES,
    SOLVER_AKAIKKR,
    SOLVER_OTHER,
};

inline constexpr int kRemoteSolverCount = static_cast<int>(ERemoteSolver::SOLVER_OTHER) + 1;

// Lower-case key used in files and on the command line ("g16", "quantumespresso"); empty for SOLVER_OTHER.
std::string_view SolverKey(ERemoteSolver solver);
// "Gaussian" for every Gaussian version, "Quantum ESPRESSO", ...; empty for SOLVER_OTHER.
std::string_view SolverDisplayName(ERemoteSolver solver);
// Any key not known (also the empty one) reads as SOLVER_OTHER; "gmsrun" is GAMESS's old key.
ERemoteSolver SolverFromKey(std::string_view key);

// The working-folder codes of the solvers with project support ("GAU", "QE", ...).
struct RSolverFolderCode {
    std::string_view m_displayName;
    std::string_view m_code;
    ERemoteSolver m_solver;
};
// Folder code of a solver; empty after "ERROR: unsupported solver (TProj.GetStrWorkDirSolver())"
// for a solver without one.
std::string SolverFolderCode(ERemoteSolver solver);
// The display name of the folder-code table for a code ("Quantum ESPRESSO NEB" for "QENEB"); empty when unknown.
std::string SolverNameOfFolderCode(std::string_view code);
// The rows of the folder-code table, in table order.
std::span<const RSolverFolderCode> SolverFolderCodes();
