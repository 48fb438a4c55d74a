/*
 * Checks that TGamessEasyParam::ApplyTo turns a calculation type, basis set and multiplicity into
 * the matching GAMESS keys on one TGamessParam reused across every case. The target starts with
 * TDDFT and NSTATE already set, so the first case proves that keys a choice does not use are
 * cleared rather than left over. Each case also checks that the solvent passes through unchanged
 * and that DFTTYP is set to the same value every time.
 */
#include "solvers/GamessEasyParam.h"
#include "solvers/GamessParam.h"

#include <gtest/gtest.h>

// Each easy choice sets the keys it decides and clears those a previous
// choice left behind.
TEST(GamessEasyParam, ChoicesSetTheKeysTheyDecide)
{
    struct Case {
        const char* calc;
        const char* basis;
        const char* mult;
        std::vector<std::pair<const char*, const char*>> expected;
    };
    // For example "6-311G(d,p)" splits into GBASIS N311 plus NPFUNC 1, and multiplicity 2 selects
    // UHF instead of RHF.
    const Case cases[] = {
        {"ENERGY", "STO-3G", "1",
         {{"RUNTYP", "ENERGY"}, {"GBASIS", "STO"}, {"NGAUSS", "3"}, {"NDFUNC", ""}, {"SCFTYP", "RHF"}, {"TDDFT", ""}}},
        {"IR", "6-311G(d,p)", "2", {{"RUNTYP", "HESSIAN"}, {"GBASIS", "N311"}, {"NPFUNC", "1"}, {"SCFTYP", "UHF"}}},
        {"TDDFT", "6-31+G(d)", "1", {{"RUNTYP", "ENERGY"}, {"TDDFT", "EXCITE"}, {"NSTATE", "10"}, {"DIFFSP", "TRUE"}}},
        {"OPTTS", "6-31G(d)", "1", {{"RUNTYP", "SADPOINT"}, {"HESS", "CALC"}, {"FORWRD", ""}, {"DIFFSP", "FALSE"}}},
        {"IRCF", "3-21G", "1", {{"RUNTYP", "IRC"}, {"FORWRD", ".T."}, {"SADDLE", ".T."}, {"HESS", ""}}},
    };
    TGamessParam param; // one set through all cases: leftovers must not survive
    param.SetVal("TDDFT", std::string("EXCITE"));
    param.SetVal("NSTATE", std::string("4"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calc);
        TGamessEasyParam easy;
        easy.SetVal("CALC", std::string(c.calc));
        easy.SetVal("BASIS", std::string(c.basis));
        easy.SetVal("MULT", std::string(c.mult));
        easy.SetVal("SOLVNT", std::string("WATER"));
        easy.ApplyTo(param);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(param.GetValStr(key), value) << key;
        EXPECT_EQ(param.GetValStr("SOLVNT"), "WATER");
        EXPECT_EQ(param.GetValStr("DFTTYP"), "B3LYPV1R");
    }
}
