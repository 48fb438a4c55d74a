#pragma once
#include "crystal/Crystal.h"

// Fills a crystal's symmetric atom lists from its asymmetric unit.
class TCrystalMaker {
public:
    // Squared distance (A^2) below which two copies of the same element are one atom.
    static constexpr double kDuplicateDistance2 = 0.001;

    // MakeCryst, then the cut of m_CutStyle.
    static void Execute(TCrystal& cryst);
    // Every asymmetric atom through every operation (identity copies first),
    // wrapped into the cell, duplicates removed in time linear in the atom
    // count; then repetition, shift, boundary copies and the Cartesian list.
    static void MakeCryst(TCrystal& cryst);
    static void CutByPlane(TCrystal& cryst);
    static void CutCluster(TCrystal& cryst);
    // Into [-1e-10, 1 - 1e-10).
    static double Wrap(double f);
};
