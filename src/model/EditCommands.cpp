#include "model/EditCommands.h"
#include "model/EditCommandPattern.h"
#include "model/EditHistory.h"
#include "model/EditHydrogen.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <stdexcept>

namespace {

struct REditState {
    TMainModel* model = nullptr;
    REditHooks hooks;
    REditOptions options;
    bool onEdit = false;
};

REditState& State()
{
    static REditState state;
    return state;
}

// "####0.####": up to `decimals` digits, trailing zeros dropped.
std::string FormatValue(double value, int decimals)
{
    std::string text = FormatFixed(value, decimals);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

bool Warn(const std::string& text)
{
    ShowMessage(text, EMsgType::Warning);
    return false;
}

bool HasMarkedAtoms(const TMainModel& model, int n)
{
    for (int k = 0; k < n; ++k)
        if (model.GetSelectedAtom(k) < 0) return false;
    return true;
}

// What a geometry command checks and asks.
struct RGeometryCommand {
    int nAtoms;
    const char* tooFewAtoms;
    const char* selectAtoms;
    const char* caption;
    const char* prompt;
    int decimals;
    const char* invalid;
    bool positive; // a distance: zero or less would put atoms on or through each other
};

// Preconditions, the moving atoms highlighted while the value is asked, then the change.
bool GeometryCommand(const RGeometryCommand& c, double current, const std::function<void(TMainModel&, double)>& change)
{
    TMainModel& model = EditCommand::Current();
    if (TEditMenu::IsOnEdit()) return false;
    if (model.GetAtomCount() < c.nAtoms) return Warn(c.tooFewAtoms);
    if (!HasMarkedAtoms(model, c.nAtoms)) return Warn(c.selectAtoms);
    model.ActivateAtoms();
    EditCommand::MarksChanged();
    std::optional<double> value = EditCommand::AskNumber(c.caption, c.prompt, current, c.decimals, c.invalid);
    if (value && c.positive && *value <= 0.0) {
        ShowMessage(c.invalid, EMsgType::Warning);
        value.reset();
    }
    if (!value) {
        model.ClearActivated();
        EditCommand::MarksChanged();
        return false;
    }
    return EditCommand::Apply([&](TMainModel& m) { change(m, *value); });
}

int CountHeavy(const TMainModel& model, const TGroup<int>& atoms)
{
    int n = 0;
    for (const int j : atoms) n += model.m_Atoms[j].IsHydrogen() ? 0 : 1;
    return n;
}

// Removing atom i would leave another Z-matrix row without its reference.
bool BreaksZMatrix(const TMainModel& model, int i)
{
    if (!model.HasCompleteZMatrix()) return false;
    for (int k = 0; k < model.m_ZMatrix.GetCount(); ++k) {
        const RZMatrixItem& item = model.m_ZMatrix[k];
        if (k != i && (item.m_na == i || item.m_nb == i || item.m_nc == i)) return true;
    }
    return false;
}

} // namespace

// ---- the shared steps ----

TMainModel& EditCommand::Current()
{
    if (!State().model) throw std::logic_error("TEditMenu used before Attach");
    return *State().model;
}

void EditCommand::StructureChanged()
{
    if (State().hooks.structureChanged) State().hooks.structureChanged();
}

void EditCommand::MarksChanged()
{
    if (State().hooks.marksChanged) State().hooks.marksChanged();
}

bool EditCommand::Apply(const std::function<void(TMainModel&)>& change)
{
    TMainModel& model = Current();
    if (TEditMenu::IsOnEdit()) return false;
    model.ClearActivated();
    if (!TEditHistory::SaveUndoStackAndClearRedo(model)) {
        MarksChanged();
        return false;
    }
    change(model);
    model.ClearActivated();
    model.SetAsModified(true);
    StructureChanged();
    return true;
}

std::optional<double> EditCommand::AskNumber(const std::string& caption, const std::string& prompt, double current,
                                             int decimals, const std::string& invalidMessage)
{
    if (TEditMenu::IsOnEdit()) return std::nullopt;
    State().onEdit = true;
    const std::optional<std::string> answer = TMessage::AskValue(caption, prompt, FormatValue(current, decimals));
    State().onEdit = false;
    if (!answer) return std::nullopt;
    const std::optional<double> value = ParseDouble(*answer);
    if (!value) ShowMessage(invalidMessage, EMsgType::Warning);
    return value;
}

bool EditCommand::Confirm(const std::string& text)
{
    return TMessage::Show(text, EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::Yes) == EMsgResult::Yes;
}

// ---- TEditMenu ----

void TEditMenu::Attach(TMainModel* model, REditHooks hooks)
{
    State().model = model;
    State().hooks = std::move(hooks);
}

REditOptions& TEditMenu::Options() { return State().options; }

bool TEditMenu::IsOnEdit() { return State().onEdit; }

void TEditMenu::AbortEditing()
{
    State().onEdit = false;
    if (!State().model) return;
    State().model->ClearActivated();
    EditCommand::MarksChanged();
}

bool TEditMenu::UndoC()
{
    if (IsOnEdit() || !TEditHistory::UndoC(EditCommand::Current())) return false;
    EditCommand::StructureChanged();
    return true;
}

bool TEditMenu::RedoC()
{
    if (IsOnEdit() || !TEditHistory::RedoC(EditCommand::Current())) return false;
    EditCommand::StructureChanged();
    return true;
}

bool TEditMenu::SetLengthC()
{
    static const RGeometryCommand command{2, "The number of atoms must be larger than one for this function.",
                                          "Select Two Atoms", "Change Distance", "Enter Distance [A]", 4,
                                          "Enter vaild value", true};
    const TMainModel& m = EditCommand::Current();
    const int i0 = m.GetSelectedAtom(0), i1 = m.GetSelectedAtom(1);
    return GeometryCommand(command, i1 >= 0 ? m.GetAtomDistance(i0, i1) : 0.0,
                           [&](TMainModel& model, double d) { model.SetIntraLength(i0, i1, d); });
}

bool TEditMenu::SetAngleC()
{
    static const RGeometryCommand command{3, "The number of atoms must be larger than two for this function.",
                                          "Select Three Atoms", "Change Angle", "Enter Angle [deg]", 1,
                                          "Enter vaild value", false};
    const TMainModel& m = EditCommand::Current();
    const int i0 = m.GetSelectedAtom(0), i1 = m.GetSelectedAtom(1), i2 = m.GetSelectedAtom(2);
    return GeometryCommand(command, i2 >= 0 ? m.GetAtomAngle(i0, i1, i2) : 0.0,
                           [&](TMainModel& model, double a) { model.SetIntraAngle(i0, i1, i2, a); });
}

bool TEditMenu::SetDihedralC()
{
    static const RGeometryCommand command{
        4, "The total number of atoms must be larger than three for this function.", "Select Four Atoms",
        "Change Dihedral Angle", "Enter Dihedral Angle [deg]", 1, "Enter valid value", false};
    const TMainModel& m = EditCommand::Current();
    const int i0 = m.GetSelectedAtom(0), i1 = m.GetSelectedAtom(1), i2 = m.GetSelectedAtom(2),
              i3 = m.GetSelectedAtom(3);
    return GeometryCommand(command, i3 >= 0 ? m.GetAtomDihedral(i0, i1, i2, i3) : 0.0,
                           [&](TMainModel& model, double t) { model.SetIntraDihedral(i0, i1, i2, i3, t); });
}

bool TEditMenu::DeleteAtomC()
{
    if (IsOnEdit()) return false;
    TMainModel& model = EditCommand::Current();
    const int atom = model.GetSelectedAtom(0);
    if (atom < 0) return Warn("Select atoms to be removed.");
    if (model.GetAtomCount() == 1) {
        if (!EditCommand::Confirm("Are you sure you want to delete?")) return false;
        return EditCommand::Apply([](TMainModel& m) { m.DeleteAllAtom(); });
    }
    const TGroup<int> partners = model.GetBondedIdx(atom);
    const int nHeavy = CountHeavy(model, partners);
    const int nHydrogen = partners.GetCount() - nHeavy;
    if (nHeavy == 1 && nHydrogen >= 1) {
        // A terminal group (methyl, hydroxy...) goes as a whole.
        int heavy = -1;
        for (const int j : partners)
            if (!model.m_Atoms[j].IsHydrogen()) heavy = j;
        model.ClearSelectedAtom();
        model.SetSelectedAtom(heavy);
        model.SetSelectedAtom(atom);
        TGroup<int> group;
        model.SplitAtoms(atom, heavy, group);
        return EditCommand::Apply([&](TMainModel& m) {
            std::vector<int> doomed = group.ToArray();
            std::sort(doomed.rbegin(), doomed.rend());
            for (const int i : doomed) m.DeleteAtom(i);
        });
    }
    if (!model.m_Atoms[atom].IsHydrogen() && nHeavy != 1 && model.GetAtomCount() > 2 && !partners.Empty() &&
        !EditCommand::Confirm("Are you sure you want to delete " + std::to_string(atom + 1) +
                              model.m_Atoms[atom].GetElement() + "?"))
        return false;
    if (Options().bKeepZMatrix && BreaksZMatrix(model, atom))
        return Warn("WARNING: Unable to delete atoms keeping Z-Matrix.");
    return EditCommand::Apply([atom](TMainModel& m) { m.DeleteAtom(atom); });
}

bool TEditMenu::ChangeElementC(const std::string& selectorText)
{
    if (IsOnEdit()) return false;
    TMainModel& model = EditCommand::Current();
    const std::string symbol = selectorText.substr(0, selectorText.find(' '));
    std::vector<int> targets = model.m_iMultiSelect.ToArray();
    if (targets.empty() && model.GetSelectedAtom(0) >= 0) targets.push_back(model.GetSelectedAtom(0));
    if (targets.empty() || symbol.empty()) return Warn("Select atoms to be changed.");
    return EditCommand::Apply([&](TMainModel& m) {
        for (const int i : targets) m.ChangeAtomElement(i, symbol);
        // The next pick continues from the previous atom.
        if (m.GetSelectedAtom(1) >= 0) {
            m.m_iSelectedAtom[0] = -1;
            m.OrderSelectedAtom();
        }
    });
}

bool TEditMenu::AddBondC()
{
    if (IsOnEdit()) return false;
    const TMainModel& model = EditCommand::Current();
    if (!HasMarkedAtoms(model, 2)) return Warn("Select Two Atoms");
    const int i0 = model.GetSelectedAtom(0), i1 = model.GetSelectedAtom(1);
    return EditCommand::Apply([=](TMainModel& m) { m.AddBond(i0, i1); });
}

bool TEditMenu::DeleteBondC()
{
    if (IsOnEdit()) return false;
    const TMainModel& model = EditCommand::Current();
    const int bond = model.GetBondIndex(model.GetSelectedAtom(0), model.GetSelectedAtom(1));
    if (bond < 0) return false;
    const bool bForce = !Options().bLowerBondOrder;
    return EditCommand::Apply([=](TMainModel& m) { m.DeleteBond(bond, bForce); });
}

bool TEditMenu::RegenerateConnectC()
{
    return EditCommand::Apply([](TMainModel& m) { m.ConnectBondsAll(); });
}

// ---- hydrogens: the completion's inner steps take no snapshots of their own ----

namespace {

bool HydrogenCommand(const std::function<void(TMainModel&)>& change)
{
    return EditCommand::Apply([&](TMainModel& m) {
        TEditHistory::StackOff();
        change(m);
        TEditHistory::StackOn();
    });
}

} // namespace

bool TEditMenu::AddHAllC()
{
    return HydrogenCommand([](TMainModel& m) { TEditHydrogen::AddHAllC(m); });
}

bool TEditMenu::AddHOnSelectedAtomC()
{
    const TMainModel& model = EditCommand::Current();
    if (model.m_iMultiSelect.Empty() && model.GetSelectedAtom(0) < 0) return Warn("Select atoms.");
    return HydrogenCommand([](TMainModel& m) {
        bool bUpdatedZmat = false;
        TEditHydrogen::AddHOnSelectedAtomC(m, bUpdatedZmat);
    });
}

bool TEditMenu::AdjustHC()
{
    std::vector<std::string> report;
    const bool done = HydrogenCommand([&](TMainModel& m) { TEditHydrogen::AdjustCoord(m, report); });
    for (const std::string& line : report) ShowMessage(line, EMsgType::Information);
    return done;
}

bool TEditMenu::DeleteHydrogenC()
{
    if (EditCommand::Current().GetHydrogenAtomCount() == 0) return false;
    return EditCommand::Apply([](TMainModel& m) { TEditHydrogen::DeleteHydrogenAll(m); });
}
