// Commands on a group of atoms: the multi-selection, or the atoms a geometry
// edit would move.
#include "model/EditCommandPattern.h"
#include "model/EditCommands.h"
#include "model/Message.h"
#include "model/PhysConst.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace {

// The copied atoms with the bonds among them.
TMainModel& Clipboard()
{
    static TMainModel clipboard;
    return clipboard;
}

bool NeedsSelection(const TMainModel& model)
{
    if (!model.m_iMultiSelect.Empty()) return true;
    ShowMessage("Select atoms.", EMsgType::Warning);
    return false;
}

// Deleting from the highest index keeps the lower ones valid.
void DeleteGroup(TMainModel& model, std::vector<int> atoms)
{
    std::sort(atoms.rbegin(), atoms.rend());
    for (const int i : atoms) model.DeleteAtom(i);
}

void CopySelection(const TMainModel& model)
{
    TMainModel& clip = Clipboard();
    clip.Init();
    const std::vector<int> atoms = model.m_iMultiSelect.ToArray();
    std::vector<int> newIndex(static_cast<size_t>(model.GetAtomCount()), -1);
    for (size_t k = 0; k < atoms.size(); ++k) {
        newIndex[static_cast<size_t>(atoms[k])] = static_cast<int>(k);
        clip.m_Atoms.Add(model.m_Atoms[atoms[k]]);
    }
    for (RBond b : model.m_Bonds) {
        const int a1 = newIndex[static_cast<size_t>(b.m_iAtom1)], a2 = newIndex[static_cast<size_t>(b.m_iAtom2)];
        if (a1 < 0 || a2 < 0) continue;
        b.m_iAtom1 = a1;
        b.m_iAtom2 = a2;
        clip.m_Bonds.Add(b);
    }
}

std::optional<RVector3> AskVector(const std::string& caption, const std::string& prompt)
{
    const std::optional<std::string> answer = TMessage::AskValue(caption, prompt, "0 0 0");
    if (!answer) return std::nullopt;
    std::istringstream in(*answer);
    in.imbue(std::locale::classic());
    RVector3 v;
    if (in >> v.x >> v.y >> v.z) return v;
    ShowMessage("Enter vaild value", EMsgType::Warning);
    return std::nullopt;
}

} // namespace

bool TEditMenu::PartiallyDeleteC(bool bConfirm)
{
    if (IsOnEdit()) return false;
    TMainModel& model = EditCommand::Current();
    model.ActivateAtoms();
    const std::vector<int> atoms = model.m_iActivated.ToArray();
    model.ClearActivated();
    if (atoms.empty()) {
        ShowMessage("Select atoms.", EMsgType::Warning);
        return false;
    }
    if (bConfirm && !EditCommand::Confirm("Are you sure you want to delete " + std::to_string(atoms.size()) +
                                          " selected atoms?"))
        return false;
    return EditCommand::Apply([&](TMainModel& m) { DeleteGroup(m, atoms); });
}

bool TEditMenu::PartiallyMoveC()
{
    if (IsOnEdit() || !NeedsSelection(EditCommand::Current())) return false;
    const std::optional<RVector3> shift = AskVector("Move Selected Atoms", "Enter Displacement [A] (x y z)");
    if (!shift) return false;
    return EditCommand::Apply([&](TMainModel& m) {
        for (const int i : m.m_iMultiSelect) m.m_Atoms[i].SetPosition(m.m_Atoms[i].GetPosition() + *shift);
        m.ResetGeodAll();
    });
}

bool TEditMenu::PartiallyRotateC()
{
    TMainModel& model = EditCommand::Current();
    if (IsOnEdit() || !NeedsSelection(model)) return false;
    const int i0 = model.GetSelectedAtom(0), i1 = model.GetSelectedAtom(1);
    RVector3 point = model.GetGeometricCenter(model.m_iMultiSelect), axis{0, 0, 1};
    if (i0 >= 0 && i1 >= 0 && model.GetAtomDistance(i0, i1) > 0.0) {
        point = model.m_Atoms[i1].GetPosition();
        axis = model.m_Atoms[i0].GetPosition() - point;
    }
    const std::optional<double> angle =
        EditCommand::AskNumber("Rotate Selected Atoms", "Enter Angle [deg]", 0.0, 1, "Enter vaild value");
    if (!angle) return false;
    return EditCommand::Apply([&](TMainModel& m) {
        for (const int i : m.m_iMultiSelect)
            m.m_Atoms[i].Position().Rotate(point, point + axis, *angle / PhysConst::kRadToDeg);
        m.ResetGeodAll();
    });
}

bool TEditMenu::PartiallyCopyC()
{
    const TMainModel& model = EditCommand::Current();
    if (!NeedsSelection(model)) return false;
    CopySelection(model);
    return true;
}

bool TEditMenu::PartiallyCutC()
{
    TMainModel& model = EditCommand::Current();
    if (IsOnEdit() || !NeedsSelection(model)) return false;
    CopySelection(model);
    const std::vector<int> atoms = model.m_iMultiSelect.ToArray();
    return EditCommand::Apply([&](TMainModel& m) { DeleteGroup(m, atoms); });
}

bool TEditMenu::PartiallyPasteC()
{
    if (Clipboard().GetAtomCount() == 0) {
        ShowMessage("Nothing has been copied.", EMsgType::Warning);
        return false;
    }
    return EditCommand::Apply([](TMainModel& m) {
        const int first = m.GetAtomCount();
        m.Merge(Clipboard());
        m.ClearMultiSelect();
        for (int i = first; i < m.GetAtomCount(); ++i) m.SetMultiSelect(i, true);
    });
}
