/*
 * A fixed table of the solvers whose jobs are built from a keyword text, with a lookup by solver.
 */
#include "solvers/SolverFamily.h"
#include "solvers/CndosParam.h"

#include <array>

namespace {

using S = ERemoteSolver;

// The input and output names carry the extensions the file dispatcher knows
// the member's files by, so that a job's files open as what they are.
constexpr std::array kFamily = std::to_array<RSolverFamilyMember>({
    {S::SOLVER_CNDOS, "cndset", "cndos_default.zvx", "cndos_preset.txt", "cnd.cnd", "cnd.lst", EProgram::CNDOS, false,
     GetCndosKeywordDefault, SaveCndosUsedSet},
    {S::SOLVER_TURBOMOLE, "tmset", "turbomole_default.zvx", "", "coord", "tm.log", EProgram::Turbomole, false},
    {S::SOLVER_DCDFTBMD, "dcset", "dcdftbmd_default.zvx", "", "dftb.inp", "dftb.out", EProgram::DCDFTBMD, true},
    {S::SOLVER_TOWHEE, "twhset", "towhee_default.zvx", "towhee_preset.txt", "towhee_input", "towhee.log",
     EProgram::Towhee, false},
    {S::SOLVER_OPENMX, "omxset", "omxprm.txt", "omxprm1.txt", "omx.mxin", "omx.mxout", EProgram::OpenMX, true},
    {S::SOLVER_FDMNES, "fdmset", "fdmnes_default.zvx", "", "fdm.fdmnes", "fdm.log", EProgram::FDMNES, true},
    {S::SOLVER_AKAIKKR, "akset", "akaikkr_default.zvx", "", "kkr.aki", "kkr.out", EProgram::AkaiKKR, false},
    {S::SOLVER_QE_PHONOPY, "phnset", "phonopy_default.zvx", "", "phonopy_disp.yaml", "phonopy.out",
     EProgram::Phonopy, true},
    {S::SOLVER_QE_NEB, "qenebset", "qeneb_default.zvx", "", "neb.in", "neb.out", EProgram::QENEB, false},
});

} // namespace

// The span views a static array and stays valid for the whole run.
std::span<const RSolverFamilyMember> SolverFamily() { return kFamily; }

const RSolverFamilyMember* SolverFamilyMemberOf(ERemoteSolver solver)
{
    // Linear search over the table; the first entry with the solver is returned, as a pointer into
    // the static table.
    for (const RSolverFamilyMember& member : kFamily)
        if (member.m_solver == solver) return &member;
    return nullptr;
}
