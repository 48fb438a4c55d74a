#include "WaterBox.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {
constexpr double kWatersPerA3 = 0.0334; // liquid water
constexpr double kOH = 0.9572, kHOH = 104.52;
} // namespace

TMainModel WaterBox(int atoms, bool periodic)
{
    const int waters = atoms / 3;
    const int perSide = static_cast<int>(std::ceil(std::cbrt(waters)));
    const double edge = std::cbrt(waters / kWatersPerA3);
    const double spacing = edge / perSide;
    const double half = kHOH / 2.0 * std::numbers::pi / 180.0;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::normal_distribution<double> gauss;

    TMainModel model;
    model.m_Atoms.Reserve(3 * waters);
    for (int w = 0; w < waters; ++w) {
        const RVector3 o =
            RVector3{w % perSide + 0.5, w / perSide % perSide + 0.5, w / perSide / perSide + 0.5} * spacing +
            RVector3{jitter(rng), jitter(rng), jitter(rng)};
        const RVector3 u = RVector3{gauss(rng), gauss(rng), gauss(rng)}.GetNormalized();
        RVector3 v = RVector3{gauss(rng), gauss(rng), gauss(rng)};
        v = (v - u * (v * u)).GetNormalized();
        model.m_Atoms.Add(RAtom::Create(8, o));
        model.m_Atoms.Add(RAtom::Create(1, o + kOH * (std::cos(half) * u + std::sin(half) * v)));
        model.m_Atoms.Add(RAtom::Create(1, o + kOH * (std::cos(half) * u - std::sin(half) * v)));
    }
    if (periodic) model.m_Cell.SetLengthAngles(edge, edge, edge, 90, 90, 90);
    return model;
}

TMainModel ScatteredWaters(int n)
{
    TMainModel model;
    model.m_Atoms.Reserve(n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(0.0, 100.0);
    for (int i = 0; i < n; ++i) {
        RAtom atom = RAtom::Create(i % 3 == 0 ? 8 : 1, coord(rng), coord(rng), coord(rng));
        atom.m_name = i % 3 == 0 ? "OW" : "HW";
        atom.m_residue = "SOL";
        atom.m_residueSeq = i / 3 + 1;
        model.m_Atoms.Add(atom);
        if (i % 3 != 0) model.m_Bonds.Add(RBond::Create(i - i % 3, i, BOND_SINGLE));
    }
    return model;
}
