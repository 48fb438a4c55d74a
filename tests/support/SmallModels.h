#pragma once
#include "model/MainModel.h"

// A water molecule, unbonded, for tests that need any small structure.
inline TMainModel WaterModel()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O", {0, 0, 0}));
    model.m_Atoms.Add(RAtom::Create("H", {0.96, 0, 0}));
    model.m_Atoms.Add(RAtom::Create("H", {-0.24, 0.93, 0}));
    return model;
}
