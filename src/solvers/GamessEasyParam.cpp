#include "solvers/GamessEasyParam.h"
#include "solvers/GamessParam.h"

#include <array>
#include <string_view>

namespace {

// The $CONTRL/$STATPT/$IRC/$TDDFT keys each kind of calculation sets.
struct RCalcKind {
    const char* name;
    const char* runtyp;
    const char* hess;   // $STATPT HESS
    const char* forwrd; // $IRC direction
    bool tddft;
};
constexpr std::array kCalcKinds{
    RCalcKind{"ENERGY", "ENERGY", "", "", false},  RCalcKind{"OPT", "OPTIMIZE", "", "", false},
    RCalcKind{"IR", "HESSIAN", "", "", false},     RCalcKind{"RAMAN", "RAMAN", "", "", false},
    RCalcKind{"TDDFT", "ENERGY", "", "", true},    RCalcKind{"OPTTS", "SADPOINT", "CALC", "", false},
    RCalcKind{"OPTTDDFT", "OPTIMIZE", "", "", true}, RCalcKind{"IRCF", "IRC", "", ".T.", false},
    RCalcKind{"IRCR", "IRC", "", ".F.", false},
};

// $BASIS of each named basis set.
struct RBasis {
    const char* name;
    const char* gbasis;
    const char* ngauss;
    const char* ndfunc;
    const char* npfunc;
    bool diffsp;
};
constexpr std::array kBases{
    RBasis{"STO-3G", "STO", "3", "", "", false},         RBasis{"3-21G", "N21", "3", "", "", false},
    RBasis{"6-31G", "N31", "6", "", "", false},          RBasis{"6-31G(d)", "N31", "6", "1", "", false},
    RBasis{"6-31G(d,p)", "N31", "6", "1", "1", false},   RBasis{"6-31+G(d)", "N31", "6", "1", "", true},
    RBasis{"6-311G(d,p)", "N311", "6", "1", "1", false},
};

template <typename Table> std::vector<std::string> Names(const Table& table)
{
    std::vector<std::string> names;
    for (const auto& row : table) names.emplace_back(row.name);
    return names;
}

template <typename Table> const auto& Row(const Table& table, const std::string& name)
{
    for (const auto& row : table)
        if (name == row.name) return row;
    return table.front();
}

} // namespace

TGamessEasyParam::TGamessEasyParam(const TParamBindings& bindings)
{
    SetSolver(ERemoteSolver::SOLVER_GAMESS);
    SetFileTag("gmsset");
    const TGamessParam full;
    const auto add = [&](const std::string& key, const std::string& value, const std::vector<std::string>& choices,
                         const std::string& hint) {
        const auto bound = bindings.find(key);
        const RParamBinding binding = bound == bindings.end() ? RParamBinding{} : bound->second;
        Add(key, value, choices, hint, kParamPortable, binding.label, binding.control);
    };
    add("CALC", "OPT", Names(kCalcKinds), "Kind of calculation");
    add("DFTTYP", "B3LYPV1R", full.GetItem(full.KeyToIdx("DFTTYP"))->m_Choices, "DFT functional (NONE: Hartree-Fock)");
    add("BASIS", "6-31G(d)", Names(kBases), "Basis set");
    add("ICHARG", "0", {"-2", "-1", "0", "1", "2"}, "Charge");
    add("MULT", "1", {"1", "2", "3", "4", "5"}, "Spin multiplicity");
    add("SOLVNT", full.GetValStr("SOLVNT"), full.GetItem(full.KeyToIdx("SOLVNT"))->m_Choices, "Solvent");
}

void TGamessEasyParam::ApplyTo(TGamessParam& param) const
{
    const RCalcKind& calc = Row(kCalcKinds, GetValStr("CALC"));
    param.SetVal("RUNTYP", std::string(calc.runtyp));
    param.SetVal("HESS", std::string(calc.hess));
    param.SetVal("FORWRD", std::string(calc.forwrd));
    param.SetVal("SADDLE", std::string(*calc.forwrd ? ".T." : ""));
    param.SetVal("TDDFT", std::string(calc.tddft ? "EXCITE" : ""));
    if (!calc.tddft) param.SetVal("NSTATE", std::string());
    else if (param.GetValStr("NSTATE").empty()) param.SetVal("NSTATE", std::string("10"));

    const RBasis& basis = Row(kBases, GetValStr("BASIS"));
    param.SetVal("GBASIS", std::string(basis.gbasis));
    param.SetVal("NGAUSS", std::string(basis.ngauss));
    param.SetVal("NDFUNC", std::string(basis.ndfunc));
    param.SetVal("NPFUNC", std::string(basis.npfunc));
    param.SetVal("DIFFSP", basis.diffsp);

    param.SetVal("DFTTYP", GetValStr("DFTTYP"));
    param.SetVal("ICHARG", GetValStr("ICHARG"));
    param.SetVal("MULT", GetValStr("MULT"));
    param.SetVal("SCFTYP", std::string(GetValInt("MULT", 1) > 1 ? "UHF" : "RHF"));
    param.SetVal("SOLVNT", GetValStr("SOLVNT"));
}
