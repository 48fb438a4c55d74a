/*
 * Maps the solver enumeration to its file key and display name through a table indexed by ordinal,
 * and maps solvers with project support to short working-folder codes through a second table that
 * is searched linearly. Out-of-range ordinals fall back to the last, empty row, so a lookup never
 * indexes past the table. Key lookup scans the first table and turns the matching row index back
 * into the solver.
 */
#include "jobs/RemoteSolver.h"

#include "model/Message.h"

#include <array>

namespace {

struct RSolverName {
    std::string_view m_key;
    std::string_view m_displayName;
};

// Row i belongs to the solver with ordinal i, so this order must match ERemoteSolver; the last row
// serves SOLVER_OTHER and any out-of-range value.
constexpr std::array<RSolverName, kRemoteSolverCount> kSolverNames = {{
    {"mopac", "MOPAC"},
    {"cndos", "CNDO/S"},
    {"g98", "Gaussian"},
    {"g03", "Gaussian"},
    {"g09", "Gaussian"},
    {"g16", "Gaussian"},
    {"gamess", "GAMESS"},
    {"nwchem", "NWChem"},
    {"turbomole", "Turbomole"},
    {"dcdftbmd", "DCDFTBMD"},
    {"gromacs", "Gromacs"},
    {"gromacs_bar", "GromacsBAR"},
    {"gromacs_us", "GromacsUS"},
    {"gromacs_seq", "GromacsSEQ"},
    {"ermod", "ERmod"},
    {"lammps", "LAMMPS"},
    {"towhee", "Towhee"},
    {"quantumespresso", "Quantum ESPRESSO"},
    {"qe_neb", "QENEB"},
    {"qe_phonopy", "QEPHONOPY"},
    {"openmx", "OpenMX"},
    {"fdmnes", "FDMNES"},
    {"akaikkr", "AkaiKKR"},
    {"", ""},
}};

// Solvers absent here, among them G98, G03 and G09, get an empty code and an error message from
// SolverFolderCode.
constexpr std::array<RSolverFolderCode, 11> kFolderCodes = {{
    {"MOPAC", "MOP", ERemoteSolver::SOLVER_MOPAC},
    {"CNDO/S", "CND", ERemoteSolver::SOLVER_CNDOS},
    {"GAMESS", "GMS", ERemoteSolver::SOLVER_GAMESS},
    {"Gaussian", "GAU", ERemoteSolver::SOLVER_G16},
    {"Gromacs", "GMX", ERemoteSolver::SOLVER_GROMACS},
    {"LAMMPS", "LMP", ERemoteSolver::SOLVER_LAMMPS},
    {"Towhee", "TWH", ERemoteSolver::SOLVER_TOWHEE},
    {"Quantum ESPRESSO", "QE", ERemoteSolver::SOLVER_QE},
    {"Quantum ESPRESSO NEB", "QENEB", ERemoteSolver::SOLVER_QE_NEB},
    {"OpenMX", "OMX", ERemoteSolver::SOLVER_OPENMX},
    // NWChem jobs run in projects from the command line too.
    {"NWChem", "NW", ERemoteSolver::SOLVER_NWCHEM},
}};

// Clamps to the last index: for example a stored byte of 200 yields index 23, the empty row of
// SOLVER_OTHER.
size_t Ordinal(ERemoteSolver solver)
{
    const auto n = static_cast<size_t>(solver);
    return n < kSolverNames.size() ? n : kSolverNames.size() - 1;
}

} // namespace

std::string_view SolverKey(ERemoteSolver solver) { return kSolverNames[Ordinal(solver)].m_key; }

std::string_view SolverDisplayName(ERemoteSolver solver) { return kSolverNames[Ordinal(solver)].m_displayName; }

ERemoteSolver SolverFromKey(std::string_view key)
{
    if (key.empty()) return ERemoteSolver::SOLVER_OTHER;
    // The old GAMESS key is matched before the table, which only holds "gamess".
    if (key == "gmsrun") return ERemoteSolver::SOLVER_GAMESS;
    // The first row whose key matches gives the result; casting its index back is valid only
    // because the table follows the enum order.
    for (size_t i = 0; i < kSolverNames.size(); ++i)
        if (kSolverNames[i].m_key == key) return static_cast<ERemoteSolver>(i);
    return ERemoteSolver::SOLVER_OTHER;
}

// A solver without a row shows an error message and returns empty, so callers must check for an
// empty code.
std::string SolverFolderCode(ERemoteSolver solver)
{
    for (const RSolverFolderCode& row : kFolderCodes)
        if (row.m_solver == solver) return std::string(row.m_code);
    ShowMessage("ERROR: unsupported solver (TProj.GetStrWorkDirSolver())", EMsgType::Error);
    return {};
}

std::string SolverNameOfFolderCode(std::string_view code)
{
    for (const RSolverFolderCode& row : kFolderCodes)
        if (row.m_code == code) return std::string(row.m_displayName);
    return {};
}

// A view of the static table, valid for the whole run.
std::span<const RSolverFolderCode> SolverFolderCodes() { return kFolderCodes; }
