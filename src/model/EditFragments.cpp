// Attaching a fragment in place of a terminal atom.
#include "model/EditCommandPattern.h"
#include "model/EditCommands.h"
#include "model/Message.h"

#include <algorithm>

namespace {

constexpr double kTiny = 1e-10;

bool IsTerminal(const TMainModel& model, int i) { return i >= 0 && i < model.GetAtomCount() && model.GetBondCountOnAtom(i) == 1; }

// The fragment turned and moved so that its first atom sits on the line from
// the host's partner through the host, at their covalent-radius distance.
void Replace(TMainModel& model, int host, const TMainModel& fragment)
{
    const int partner = model.GetBondedIdx(host)[0];
    const RVector3 base = model.m_Atoms[partner].GetPosition();
    RVector3 out = model.m_Atoms[host].GetPosition() - base;
    out = out.Norm() > kTiny ? out.GetNormalized() : RVector3{1, 0, 0};
    const RVector3 anchor = fragment.m_Atoms[0].GetPosition();
    const RVector3 along = anchor.Norm() > kTiny ? anchor.GetNormalized() : RVector3{1, 0, 0};
    const RMatrix33 turn = RMatrix33::GetRotMatV1ToV2(along, out);
    const double length = model.m_Atoms[partner].GetCovalentRadius() + fragment.m_Atoms[0].GetCovalentRadius();
    const RVector3 anchorAt = base + out * length;

    TMainModel placed;
    placed.AssignStruct(fragment, true);
    placed.m_Cell.Init();
    for (RAtom& a : placed.m_Atoms) a.SetPosition(anchorAt + turn * (a.GetPosition() - anchor));
    const int first = model.GetAtomCount();
    model.Merge(placed);
    model.AddBond(partner, first);
    model.DeleteAtom(host);
}

} // namespace

bool TEditMenu::AddPart(bool bApplyToGrpIfAvail, const TMainModel& fragment, TMainModel& model)
{
    if (fragment.GetAtomCount() == 0) return false;
    if (model.GetAtomCount() == 0) {
        model.Merge(fragment);
        return true;
    }
    std::vector<int> hosts;
    if (bApplyToGrpIfAvail && !model.m_iMultiSelect.Empty()) hosts = model.m_iMultiSelect.ToArray();
    else if (model.GetSelectedAtom(0) >= 0) hosts.push_back(model.GetSelectedAtom(0));
    if (hosts.empty() || !std::all_of(hosts.begin(), hosts.end(), [&](int i) { return IsTerminal(model, i); })) {
        ShowMessage("Select a terminal atom to be replaced by the fragment.", EMsgType::Warning);
        return false;
    }
    std::sort(hosts.rbegin(), hosts.rend());
    for (const int host : hosts) Replace(model, host, fragment);
    return true;
}

bool TEditMenu::ReplacePartC(const TMainModel& fragment)
{
    TMainModel& model = EditCommand::Current();
    if (IsOnEdit()) return false;
    // Check on a copy first, so a refused attachment takes no snapshot.
    TMainModel trial = model;
    if (!AddPart(true, fragment, trial)) return false;
    return EditCommand::Apply([&](TMainModel& m) { m = trial; });
}
