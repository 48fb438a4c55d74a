#pragma once
#include "model/MainModel.h"

// Small structures for tests that need any molecule or crystal.

// A water molecule, unbonded.
inline TMainModel WaterModel()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O", {0, 0, 0}));
    model.m_Atoms.Add(RAtom::Create("H", {0.96, 0, 0}));
    model.m_Atoms.Add(RAtom::Create("H", {-0.24, 0.93, 0}));
    return model;
}

// Diamond-structure silicon in its two-atom primitive cell.
inline TMainModel SiliconModel()
{
    TMainModel si;
    si.m_Cell.m_bExist = true;
    si.m_Cell.m_vector = {RVector3{0, 2.715, 2.715}, RVector3{2.715, 0, 2.715}, RVector3{2.715, 2.715, 0}};
    si.m_Atoms.Add(RAtom::Create("Si", 0, 0, 0));
    si.m_Atoms.Add(RAtom::Create("Si", 1.3575, 1.3575, 1.3575));
    return si;
}
