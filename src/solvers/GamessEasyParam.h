#pragma once
#include "solvers/ParamCommon2.h"

class TGamessParam;

// The easy set-up of GAMESS: kind of calculation, functional, basis set,
// charge, multiplicity and solvent; everything else keeps its value.
class TGamessEasyParam : public TParamCommon2 {
public:
    explicit TGamessEasyParam(const TParamBindings& bindings = {});
    // Sets the keys of a full set that the easy choices decide.
    void ApplyTo(TGamessParam& param) const;
};
