// Commands that move, mirror or reorder the whole structure.
#include "model/EditCommandPattern.h"
#include "model/EditCommands.h"
#include "model/Message.h"
#include "model/Molecule.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool Warn(const std::string& text)
{
    ShowMessage(text, EMsgType::Warning);
    return false;
}

// Positions, cell vectors and cell origin through one per-vector change.
void ChangeEveryVector(TMainModel& model, const std::function<void(RVector3&)>& change)
{
    for (RAtom& a : model.m_Atoms) change(a.Position());
    for (RVector3& v : model.m_Cell.m_vector) change(v);
    change(model.m_Cell.m_origin);
    model.ResetGeodAll();
}

// Atom order[k] becomes atom k; bonds and every index list follow.
void Reorder(TMainModel& model, const std::vector<int>& order)
{
    const int n = model.GetAtomCount();
    std::vector<int> newIndex(static_cast<size_t>(n));
    TGroup<RAtom> atoms(n);
    for (int k = 0; k < n; ++k) {
        newIndex[static_cast<size_t>(order[static_cast<size_t>(k)])] = k;
        atoms[k] = model.m_Atoms[order[static_cast<size_t>(k)]];
    }
    model.m_Atoms = atoms;
    auto renumber = [&](int& i) {
        if (i >= 0 && i < n) i = newIndex[static_cast<size_t>(i)];
    };
    for (RBond& b : model.m_Bonds) {
        renumber(b.m_iAtom1);
        renumber(b.m_iAtom2);
    }
    for (int32_t& i : model.m_iSelectedAtom) renumber(i);
    for (int& i : model.m_iMultiSelect) renumber(i);
    // Rows refer to earlier atoms only, so a new order needs a new Z-matrix.
    if (model.HasCompleteZMatrix()) model.XYZToZMatrixAll(false);
}

} // namespace

bool TEditMenu::OrientationSetC()
{
    const TMainModel& model = EditCommand::Current();
    const int i0 = model.GetSelectedAtom(0), i1 = model.GetSelectedAtom(1), i2 = model.GetSelectedAtom(2);
    if (i0 < 0 || i1 < 0 || model.GetAtomDistance(i0, i1) <= 0.0) return Warn("Select Two Atoms");
    const RVector3 origin = model.m_Atoms[i0].GetPosition();
    const RVector3 x = (model.m_Atoms[i1].GetPosition() - origin).GetNormalized();
    RVector3 inPlane = i2 >= 0 ? model.m_Atoms[i2].GetPosition() - origin : RVector3{};
    inPlane = inPlane - x * (inPlane * x);
    if (inPlane.Norm() < 1e-6) inPlane = RVector3::OuterProd(x, std::abs(x.z) < 0.9 ? RVector3{0, 0, 1} : RVector3{1, 0, 0});
    const RVector3 y = inPlane.GetNormalized();
    RMatrix33 toAxes = RMatrix33::Create(x, y, RVector3::OuterProd(x, y));
    toAxes.Inverse();
    return EditCommand::Apply([&](TMainModel& m) {
        m.Shift(-origin);
        m.Tranform(toAxes, true);
        m.ResetGeodAll();
    });
}

bool TEditMenu::OrientationSetOriginC()
{
    const TMainModel& model = EditCommand::Current();
    if (model.GetAtomCount() == 0) return false;
    const int i0 = model.GetSelectedAtom(0);
    const RVector3 origin = i0 >= 0 ? model.m_Atoms[i0].GetPosition() : model.GetMassCenter();
    return EditCommand::Apply([&](TMainModel& m) { m.Shift(-origin); });
}

bool TEditMenu::SwapAxesC(int iFlag)
{
    if (iFlag < 0 || iFlag > 2) return false;
    return EditCommand::Apply([=](TMainModel& m) { ChangeEveryVector(m, [=](RVector3& v) { v.SwapAxes(iFlag); }); });
}

bool TEditMenu::InvertAxisC(int iFlag)
{
    if (iFlag < 0 || iFlag > 2) return false;
    return EditCommand::Apply(
        [=](TMainModel& m) { ChangeEveryVector(m, [=](RVector3& v) { v.SetXYZ(iFlag, -v.xyz(iFlag)); }); });
}

bool TEditMenu::EnantiomerC()
{
    if (EditCommand::Current().GetAtomCount() == 0) return false;
    return EditCommand::Apply([](TMainModel& m) {
        const double mirror = m.GetMassCenter().x;
        for (RAtom& a : m.m_Atoms) a.Position().x = 2.0 * mirror - a.GetPosition().x;
        for (RVector3& v : m.m_Cell.m_vector) v.x = -v.x;
        m.m_Cell.m_origin.x = 2.0 * mirror - m.m_Cell.m_origin.x;
        m.ResetGeodAll();
    });
}

bool TEditMenu::RotatePrincipalAxesC()
{
    if (EditCommand::Current().GetAtomCount() < 2) return false;
    return EditCommand::Apply([](TMainModel& m) {
        m.AlignToPrincipalAxes();
        m.ResetGeodAll();
    });
}

bool TEditMenu::SortByMoleculeC()
{
    const TMainModel& model = EditCommand::Current();
    std::vector<int> molecule;
    TMolecule::SplitMolecules(model, molecule);
    std::vector<int> order(molecule.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return molecule[static_cast<size_t>(a)] < molecule[static_cast<size_t>(b)];
    });
    if (std::is_sorted(order.begin(), order.end())) {
        ShowMessage("Atoms are already sorted by molecule.", EMsgType::Information);
        return false;
    }
    return EditCommand::Apply([&](TMainModel& m) { Reorder(m, order); });
}

bool TEditMenu::DeleteCellC()
{
    if (!EditCommand::Current().m_Cell.m_bExist) return Warn("The structure has no cell.");
    return EditCommand::Apply([](TMainModel& m) { m.m_Cell.Init(); });
}

bool TEditMenu::ChangeDensityC()
{
    const TMainModel& model = EditCommand::Current();
    const double current = model.GetDensity();
    if (!model.m_Cell.m_bExist || current <= 0.0) return Warn("WARNING: Create a simulation cell first.");
    const std::optional<double> wanted =
        EditCommand::AskNumber("Change Density", "Enter Density [g/cm3]", current, 4, "Enter vaild value");
    if (!wanted) return false;
    if (*wanted <= 0.0) return Warn("Enter vaild value");
    const double scale = std::cbrt(current / *wanted);
    return EditCommand::Apply([&](TMainModel& m) {
        // Molecules move with the cell but keep their shape.
        std::vector<int> molecule;
        const int nMol = TMolecule::SplitMolecules(m, molecule);
        std::vector<RVector3> sum(static_cast<size_t>(nMol));
        std::vector<int> count(static_cast<size_t>(nMol), 0);
        for (int i = 0; i < m.GetAtomCount(); ++i) {
            sum[static_cast<size_t>(molecule[static_cast<size_t>(i)])] += m.m_Atoms[i].GetPosition();
            ++count[static_cast<size_t>(molecule[static_cast<size_t>(i)])];
        }
        const RVector3 origin = m.m_Cell.m_origin;
        for (int i = 0; i < m.GetAtomCount(); ++i) {
            const size_t k = static_cast<size_t>(molecule[static_cast<size_t>(i)]);
            const RVector3 centre = sum[k] / count[k];
            m.m_Atoms[i].Position() += (origin + (centre - origin) * scale) - centre;
        }
        for (RVector3& v : m.m_Cell.m_vector) v = v * scale;
    });
}
