#include "solvers/GaussianParam.h"
#include "solvers/WFlowFamily.h"

namespace {

RWFlowFamily MakeFamily()
{
    RWFlowFamily family;
    family.m_solver = ERemoteSolver::SOLVER_G16;
    family.m_name = "Gaussian";
    family.m_key = "g16";
    family.m_extension = "zvpsgau";
    family.m_tasks = {{"Energy", "ENERGY"},         {"Optimize", "OPT"},        {"IR", "IR"},
                      {"IR+Raman", "IRRAMAN"},      {"IR+NMR", "IRNMR"},        {"TDDFT", "TDDFT"},
                      {"NMR", "NMR"},               {"Optimize(TS)", "OPTTS"},  {"Optimize(TDDFT)", "OPTTDDFT"},
                      {"IRC(Forward)", "IRCF"},     {"IRC(Reverse)", "IRCR"},   {"Optimize+IR", "OPT-IR"}};
    family.m_carried = {{"opt-geom", "opt-geom.old", false}};
    family.m_newParam = [](const TMainModel&) -> std::unique_ptr<TParamCommon> {
        return std::make_unique<TGaussianParam>();
    };
    return family;
}

} // namespace

const RWFlowFamily& GaussianWFlowFamily()
{
    static const RWFlowFamily family = MakeFamily();
    return family;
}
