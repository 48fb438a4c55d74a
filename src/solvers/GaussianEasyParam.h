#pragma once
#include "solvers/GaussianParam.h"

#include <optional>
#include <string>
#include <vector>

// Easy Setup: a calculation type and a property (with method, basis, solvent,
// charge, multiplicity, IRC direction and an optional scan) that fill a full
// Gaussian keyword set.
class TGaussianEasyParam : public TParamCommon {
public:
    // Calculation types and properties with their captions, in dialog order.
    struct RChoice {
        const char* value;
        const char* caption;
    };
    static const std::vector<RChoice>& CalcTypes();
    static const std::vector<RChoice>& Properties();
    static const std::vector<std::string>& ScanTypes(); // "Bond", "Angle", "Dihedral"

    explicit TGaussianEasyParam(int nproc = 1, TGaussianParam::TBindings bindings = {});

    void AssignChild(const TParamCommon& other) override { Assign(other); }
    bool MatchChild(const TParamCommon& other) const override { return Match(other); }
    bool SaveChild(const std::string& fileName) const override { return Save(fileName, &Dict()); }
    bool LoadChild(const std::string& fileName) override { return Load(fileName); }
    void LoadSLChild(const std::vector<std::string>& lines, bool ask) override { LoadSL(lines, ask); }

    // Applies the choices to raw. scanAtoms: the 0-based atoms a scan runs
    // over (2, 3 or 4 of them for a bond, angle or dihedral). False, raw
    // untouched, when the user declines the RESP level question or a scan
    // lacks its atoms (after a message).
    bool UpdateRawParam(TGaussianParam& raw, const std::vector<int>& scanAtoms = {}) const;

private:
    TGaussianParam::TBindings m_bindings;
};

// "B i j S n s", "A i j k S n s" or "D i j k l S n s" from 1-based atoms
// (two, three or four of them); the step size gets a trailing "." when it
// has no point.
std::string GaussianScanLine(const std::vector<int>& atoms, int steps, const std::string& stepSize);
// The scan line of a stored scan definition "f1:f2:kind:steps:size:a1:a2:a3:a4"
// (kind "1" bond, "2" angle, else dihedral; 0-based atoms); none when the
// text is not one.
std::optional<std::string> GaussianScanLineOf(const std::string& definition);
