#include "crystal/MinimumImage.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/Molecule.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

using TBondKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;

TBondKey KeyOf(const RBond& bond)
{
    const RBond b = CanonicalBond(bond);
    return {b.m_iAtom1, b.m_iAtom2, b.m_iPBCX, b.m_iPBCY, b.m_iPBCZ};
}

TBondKey KeyOf(const RContact& c)
{
    return KeyOf(RBond::Create(c.m_iAtom1, c.m_iAtom2, BOND_SINGLE, c.m_iPBC[0], c.m_iPBC[1], c.m_iPBC[2]));
}

// Removes the bonds from index `first` on that repeat a bond before them or
// an earlier new one: perception appends, and the atoms may be bonded already.
void DropRepeatedBonds(TGroup<RBond>& bonds, int first)
{
    auto& all = bonds.Items();
    std::set<TBondKey> fresh;
    for (auto it = all.begin() + first; it != all.end(); ++it) fresh.insert(KeyOf(*it));
    if (fresh.empty()) return;
    std::set<TBondKey> present;
    for (auto it = all.begin(); it != all.begin() + first; ++it)
        if (const TBondKey key = KeyOf(*it); fresh.count(key)) present.insert(key);
    std::set<TBondKey> kept;
    all.erase(std::remove_if(all.begin() + first, all.end(),
                             [&](const RBond& b) {
                                 const TBondKey key = KeyOf(b);
                                 return present.count(key) || !kept.insert(key).second;
                             }),
              all.end());
}

bool HasPeriodicAxis(const TCell& cell)
{
    return cell.m_bExist && std::any_of(cell.m_boundary.begin(), cell.m_boundary.end(),
                                        [](uint8_t b) { return b == BOUNDARY_PERIODIC; });
}

void AssignMinimumImageOffsets(TModel& model)
{
    const TMinimumImage search(model.m_Cell.m_vector, model.m_Cell.m_boundary);
    for (RBond& b : model.m_Bonds)
        search.GetVecDiff(model.m_Atoms[b.m_iAtom1].GetPosition(), model.m_Atoms[b.m_iAtom2].GetPosition(), b.m_iPBCX,
                          b.m_iPBCY, b.m_iPBCZ);
}

// How far apart two atoms can be, periodic images included.
double Span(const TModel& model)
{
    RVector3 lo, hi;
    double span = model.GetAtomsMinMax(lo, hi) ? (hi - lo).Norm() : 0.0;
    if (model.m_Cell.m_bExist)
        for (const RVector3& v : model.m_Cell.m_vector) span += v.Norm();
    return span;
}

RContact Reversed(const RContact& c)
{
    return {c.m_iAtom2, c.m_iAtom1, c.m_dDistance, {-c.m_iPBC[0], -c.m_iPBC[1], -c.m_iPBC[2]}};
}

} // namespace

void TMainModel::ConnectBondsAll(const RConnectOptions& options)
{
    TConnect::ConnectAll(m_Atoms, m_Bonds, m_Cell, options);
    CheckConjugateBond();
}

void TMainModel::ConnectBondsPart(int iFrom, int iTo, const RConnectOptions& options)
{
    const int first = GetBondCount();
    for (int i = iFrom; i <= iTo; ++i) TConnect::ConnectOneAtom(m_Atoms, m_Bonds, i, i + 1, iTo, options);
    DropRepeatedBonds(m_Bonds, first);
}

void TMainModel::ConnectBondsOneAtom(int i, const RConnectOptions& options)
{
    if (i < 0 || i >= GetAtomCount()) return;
    std::erase_if(m_Bonds.Items(), [i](const RBond& b) { return b.Match(i); });
    TConnect::ConnectOneAtom(m_Atoms, m_Bonds, i, 0, GetAtomCount() - 1, options);
}

void TMainModel::ConnectBondsOneAtom(int i, int iFrom, int iTo, const RConnectOptions& options)
{
    const int first = GetBondCount();
    TConnect::ConnectOneAtom(m_Atoms, m_Bonds, i, iFrom, iTo, options);
    DropRepeatedBonds(m_Bonds, first);
}

void TMainModel::ConnectBondsForAdditionalAtoms(int iFirst, const RConnectOptions& options)
{
    const int first = GetBondCount();
    for (int i = std::max(iFirst, 0); i < GetAtomCount(); ++i)
        TConnect::ConnectOneAtom(m_Atoms, m_Bonds, i, 0, i - 1, options);
    DropRepeatedBonds(m_Bonds, first);
    CheckConjugateBond();
}

void TMainModel::DeleteUnnecessaryHHBondAll() { TConnect::DeleteUnnecessaryHHBond(m_Atoms, m_Bonds); }

void TMainModel::SetPBCIndexOfBonds()
{
    if (HasPeriodicAxis(m_Cell)) AssignMinimumImageOffsets(*this);
}

void TMainModel::ConnectBondsPDB(const RConnectOptions& options)
{
    m_Bonds.DeleteAll();
    TConnect::ConnectResidues(m_Atoms, m_Bonds, options);
    DeleteUnnecessaryHHBondAll();
    const int first = GetBondCount();
    TConnect::ConnectAllSS(m_Atoms, m_Bonds, TCell{}, options);
    DropRepeatedBonds(m_Bonds, first);
}

void TMainModel::UpdateBondPBCFlag()
{
    if (!m_Cell.m_bExist) {
        ShowMessage("WARNING: Create a simulation cell first before updating bond pbc flag.", EMsgType::Warning);
        return;
    }
    AssignMinimumImageOffsets(*this);
    SetAsModified(false);
}

int TMainModel::ConnectBondsAdjacentSelected(double dCutoff)
{
    std::vector<int> selected = m_iMultiSelect.ToArray();
    std::sort(selected.begin(), selected.end());
    std::set<TBondKey> present;
    for (const RBond& b : m_Bonds)
        if (IsMultiSelect(b.m_iAtom1) && IsMultiSelect(b.m_iAtom2)) present.insert(KeyOf(b));
    const std::vector<RContact> contacts = TConnect::FindContacts(
        m_Atoms, m_Cell, selected, dCutoff, [&present](const RContact& c) { return !present.count(KeyOf(c)); });
    for (const RContact& c : contacts)
        m_Bonds.Add(RBond::Create(c.m_iAtom1, c.m_iAtom2, BOND_SINGLE, c.m_iPBC[0], c.m_iPBC[1], c.m_iPBC[2]));
    if (!contacts.empty()) SetAsModified(false);
    return static_cast<int>(contacts.size());
}

std::vector<RContact> TMainModel::GetContactList(bool bAllowReversed, double dCutoffGuess) const
{
    std::vector<int> iMol;
    TMolecule::SplitMolecules(*this, iMol);
    std::set<int> chosen;
    for (const int i : m_iMultiSelect) chosen.insert(iMol[static_cast<size_t>(i)]);
    std::vector<int> members;
    for (int i = 0; i < GetAtomCount(); ++i)
        if (m_Atoms[i].m_visible && (chosen.empty() || chosen.count(iMol[static_cast<size_t>(i)])))
            members.push_back(i);

    // The closest contact of every two molecules.
    std::map<std::pair<int, int>, RContact> closest;
    const auto keepClosest = [&](const RContact& c) {
        const int m1 = iMol[static_cast<size_t>(c.m_iAtom1)], m2 = iMol[static_cast<size_t>(c.m_iAtom2)];
        if (m1 == m2) return false;
        const auto [it, added] = closest.emplace(std::minmax(m1, m2), c);
        if (!added && c.m_dDistance < it->second.m_dDistance) it->second = c;
        return false;
    };
    const double span = Span(*this);
    for (double cutoff = dCutoffGuess; cutoff > 0.0 && closest.empty(); cutoff *= 2.0) {
        TConnect::FindContacts(m_Atoms, m_Cell, members, cutoff, keepClosest);
        if (cutoff > span) break;
    }

    std::vector<RContact> contacts;
    for (const auto& [mols, c] : closest) contacts.push_back(c);
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const RContact& a, const RContact& b) { return a.m_dDistance < b.m_dDistance; });
    if (!bAllowReversed) return contacts;
    std::vector<RContact> both;
    for (const RContact& c : contacts) {
        both.push_back(c);
        both.push_back(Reversed(c));
    }
    return both;
}
