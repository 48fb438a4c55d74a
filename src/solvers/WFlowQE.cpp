#include "solvers/QEParams.h"
#include "solvers/WFlowFamily.h"

namespace {

RWFlowFamily MakeFamily()
{
    RWFlowFamily family;
    family.m_solver = ERemoteSolver::SOLVER_QE;
    family.m_name = "Quantum ESPRESSO";
    family.m_key = "quantumespresso";
    family.m_extension = "zvpsqe";
    family.m_tasks = {{"Energy", "ENERGY"},          {"Optimize(Atom)", "OPT"},     {"Optimize(Atom&Cell)", "OPT"},
                      {"Damp(Atom)", "OPT"},         {"Damp(Atom&Cell)", "OPT"},    {"BOMD", "BOMD"},
                      {"CPMD", "CPMD"},              {"DFPT(Gamma)", "DFPTGAM"},    {"DFPT(Dispersion)", "DFPTDISP"}};
    // Nothing is carried yet: each step's set-up writes a complete input
    // from the structure.
    family.m_newParam = [](const TMainModel&) -> std::unique_ptr<TParamCommon> {
        return std::make_unique<TQEParams>();
    };
    return family;
}

} // namespace

const RWFlowFamily& QEWFlowFamily()
{
    static const RWFlowFamily family = MakeFamily();
    return family;
}
