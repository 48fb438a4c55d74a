#include "model/Model.h"
#include "model/AtomIndexSet.h"
#include "model/AtomParam.h"
#include "model/AtomicFile.h"
#include "model/ByteStream.h"
#include "model/Message.h"
#include "model/Molecule.h"
#include "model/PhysConst.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace fs = std::filesystem;

void TModel::Init()
{
    m_Atoms.DeleteAll();
    m_Bonds.DeleteAll();
    m_Cell = TCell();
    m_MDFF.Init();
    m_Symmetry.Init();
    m_iMultiSelect.DeleteAll();
    ClearSelectedAtom();
    m_strFilePath.clear();
    m_bModified = false;
}

void TModel::DeleteAllAtom()
{
    m_Atoms.DeleteAll();
    m_Bonds.DeleteAll();
    m_MDFF.Init();
    m_iMultiSelect.DeleteAll();
}

void TModel::AssignStruct(const TModel& model)
{
    m_Atoms = model.m_Atoms;
    m_Bonds = model.m_Bonds;
    m_Cell = model.m_Cell;
    m_MDFF = model.m_MDFF;
    m_Symmetry = model.m_Symmetry;
}

void TModel::Assign(const TModel& model)
{
    AssignStruct(model);
    m_iSelectedAtom = model.m_iSelectedAtom;
    m_iMultiSelect = model.m_iMultiSelect;
    m_bModified = model.m_bModified;
    m_strFilePath = model.m_strFilePath;
}

void TModel::AssignPos(const TModel& model) { m_Atoms = model.m_Atoms; }

bool TModel::AssignPosCell(const TModel& model)
{
    if (model.GetAtomCount() != GetAtomCount()) {
        ShowMessage("numbers of atoms do not match", EMsgType::Error);
        return false;
    }
    for (int i = 0; i < GetAtomCount(); ++i) m_Atoms[i].SetPosition(model.m_Atoms[i].GetPosition());
    m_Cell = model.m_Cell;
    return true;
}

int TModel::GetVisibleAtomCount() const
{
    return static_cast<int>(std::count_if(m_Atoms.begin(), m_Atoms.end(), [](const RAtom& a) { return a.m_visible; }));
}

// ---- marked atoms ----

void TModel::SetSelectedAtom(int iSel)
{
    if (iSel >= GetAtomCount()) return;
    auto& s = m_iSelectedAtom;
    const auto found = std::find(s.begin(), s.end(), iSel);
    const auto last = found != s.end() ? found : s.end() - 1;
    std::move_backward(s.begin(), last, last + 1);
    s[0] = iSel;
}

int TModel::GetSelectedAtom(int i) const
{
    if (i < 0 || i > 3) return -1;
    const int v = m_iSelectedAtom[static_cast<size_t>(i)];
    return (v >= 0 && v < GetAtomCount()) ? v : -1;
}

void TModel::SetSelectedAtomAll(const std::array<int32_t, 4>& a)
{
    ClearSelectedAtom();
    for (int k = 3; k >= 0; --k) SetSelectedAtom(a[static_cast<size_t>(k)]);
}

bool TModel::HasNoSelectedAtom() const
{
    return std::all_of(m_iSelectedAtom.begin(), m_iSelectedAtom.end(), [](int v) { return v == -1; });
}

void TModel::OrderSelectedAtom()
{
    std::array<int32_t, 4> packed{-1, -1, -1, -1};
    size_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int v = m_iSelectedAtom[k];
        const bool valid = v >= 0 && v < GetAtomCount();
        if (valid && (k == 0 || v != m_iSelectedAtom[k - 1])) packed[n++] = v;
    }
    m_iSelectedAtom = packed;
}

void TModel::RemoveOverlapInSelectedAtom()
{
    const int count = GetAtomCount();
    auto& s = m_iSelectedAtom;
    if (count < 4)
        for (int k = count; k < 4; ++k) s[static_cast<size_t>(k)] = 0;
    for (int k = 1; k <= std::min(3, count - 1); ++k) {
        const auto kk = static_cast<size_t>(k);
        if (std::find(s.begin(), s.begin() + k, s[kk]) == s.begin() + k) continue;
        for (int candidate = 0; candidate < count; ++candidate) {
            bool used = false;
            for (size_t j = 0; j < 4; ++j)
                if (j != kk && s[j] == candidate) used = true;
            if (!used) {
                s[kk] = candidate;
                break;
            }
        }
    }
}

// ---- multi-selection ----

void TModel::ToggleMultiSelect(int i) { ToggleIndex(m_iMultiSelect, i); }

void TModel::SetMultiSelect(int i, bool b) { SetIndex(m_iMultiSelect, i, b); }

// ---- deletion and merge ----

void TModel::DeleteAtom(int i)
{
    if (i < 0 || i >= GetAtomCount()) return;
    m_Atoms.Delete(i);

    // One compaction pass keeps deletion linear in the bond count.
    auto& bonds = m_Bonds.Items();
    std::erase_if(bonds, [i](const RBond& b) { return b.Match(i); });
    for (RBond& b : bonds) {
        if (b.m_iAtom1 > i) --b.m_iAtom1;
        if (b.m_iAtom2 > i) --b.m_iAtom2;
    }

    for (auto& s : m_iSelectedAtom) {
        if (s == i) s = -1;
        else if (s > i) --s;
    }
    OrderSelectedAtom();

    RemoveDeletedAtom(m_iMultiSelect, i);
    SetAsModified(true);
}

void TModel::Merge(const TModel& model)
{
    const int na = GetAtomCount();
    const int offset = (na > 0 && model.GetAtomCount() > 0)
                           ? m_Atoms.Back().m_residueSeq - model.m_Atoms[0].m_residueSeq + 1
                           : 0;
    m_Atoms.Reserve(na + model.GetAtomCount());
    for (RAtom atom : model.m_Atoms) {
        atom.m_residueSeq += offset;
        m_Atoms.Add(atom);
    }
    m_Bonds.Reserve(GetBondCount() + model.GetBondCount());
    for (RBond bond : model.m_Bonds) {
        bond.m_iAtom1 += na;
        bond.m_iAtom2 += na;
        m_Bonds.Add(bond);
    }
    for (const int m : model.m_iMultiSelect) m_iMultiSelect.Add(m + na);
}

// ---- bonds ----

bool TModel::IsBonded(int i, int j) const
{
    return std::any_of(m_Bonds.begin(), m_Bonds.end(), [i, j](const RBond& b) {
        return (b.m_iAtom1 == i && b.m_iAtom2 == j) || (b.m_iAtom1 == j && b.m_iAtom2 == i);
    });
}

TGroup<int> TModel::GetBondedIdx(int i) const
{
    TGroup<int> partners;
    for (const RBond& b : m_Bonds)
        if (b.Match(i)) partners.Add(b.GetAnotherAtom(i));
    return partners;
}

namespace {
int Valence(EBondType t) { return t == BOND_RED ? 0 : (t & 0x7f); }
} // namespace

int TModel::GetBondOrderOnAtom(int i) const
{
    int sum = 0;
    for (const RBond& b : m_Bonds)
        if (b.Match(i)) sum += Valence(b.m_type);
    return sum;
}

TGroup<int> TModel::GetBondOrders() const
{
    TGroup<int> sums(GetAtomCount());
    for (const RBond& b : m_Bonds) {
        sums[b.m_iAtom1] += Valence(b.m_type);
        sums[b.m_iAtom2] += Valence(b.m_type);
    }
    return sums;
}

void TModel::CheckConjugateBond()
{
    // Large models often have none: spare them the per-atom pass.
    const auto isConjugate = [](const RBond& b) { return b.m_type == BOND_CONJUGATE; };
    if (std::none_of(m_Bonds.begin(), m_Bonds.end(), isConjugate)) return;
    const TGroup<int> sums = GetBondOrders();
    for (RBond& b : m_Bonds)
        if (b.m_type == BOND_CONJUGATE && (sums[b.m_iAtom1] == 7 || sums[b.m_iAtom2] == 7)) b.m_type = BOND_SINGLE;
}

std::vector<std::vector<int>> TModel::GetBondsOfAtoms() const
{
    std::vector<std::vector<int>> perAtom(static_cast<size_t>(GetAtomCount()));
    for (int k = 0; k < GetBondCount(); ++k) {
        perAtom[static_cast<size_t>(m_Bonds[k].m_iAtom1)].push_back(k);
        perAtom[static_cast<size_t>(m_Bonds[k].m_iAtom2)].push_back(k);
    }
    return perAtom;
}

// Lower index first in every bond, then bonds ordered by (atom 1, atom 2).
void TModel::SortBonds()
{
    auto& bonds = m_Bonds.Items();
    for (RBond& b : bonds) {
        if (b.m_iAtom1 > b.m_iAtom2) {
            std::swap(b.m_iAtom1, b.m_iAtom2);
            b.m_iPBCX = -b.m_iPBCX;
            b.m_iPBCY = -b.m_iPBCY;
            b.m_iPBCZ = -b.m_iPBCZ;
        }
    }
    std::stable_sort(bonds.begin(), bonds.end(), [](const RBond& a, const RBond& b) {
        return std::pair(a.m_iAtom1, a.m_iAtom2) < std::pair(b.m_iAtom1, b.m_iAtom2);
    });
}

std::string TModel::GetStrBonds() const
{
    std::string s;
    for (const RBond& b : m_Bonds) s += b.GetStr() + "\n";
    return s;
}

// ---- geometry ----

RVector3 TModel::GetCenter() const
{
    if (m_Cell.m_bExist)
        return m_Cell.m_origin + (m_Cell.m_vector[0] + m_Cell.m_vector[1] + m_Cell.m_vector[2]) / 2.0;
    return GetMassCenter();
}

RVector3 TModel::GetMassCenter() const
{
    RVector3 sum;
    double total = 0.0;
    for (const RAtom& a : m_Atoms) {
        const double m = a.GetMass();
        sum += a.GetPosition() * m;
        total += m;
    }
    return total > 0.0 ? sum / total : RVector3{};
}

RVector3 TModel::GetGeometryCenter() const
{
    if (m_Atoms.Empty()) return {};
    RVector3 sum;
    for (const RAtom& a : m_Atoms) sum += a.GetPosition();
    return sum / GetAtomCount();
}

RVector3 TModel::GetGeometricCenter(const TGroup<int>& atoms) const
{
    if (atoms.Empty()) return {};
    RVector3 sum;
    for (const int i : atoms) sum += m_Atoms[i].GetPosition();
    return sum / atoms.GetCount();
}

TGroup<RVector3> TModel::GetCentersOfGeometries() const
{
    std::vector<int> iMol;
    const int nMol = TMolecule::SplitMolecules(*this, iMol);
    TGroup<RVector3> centres(nMol);
    std::vector<int> counts(static_cast<size_t>(nMol), 0);
    for (int i = 0; i < GetAtomCount(); ++i) {
        const int m = iMol[static_cast<size_t>(i)];
        centres[m] += m_Atoms[i].GetPosition();
        ++counts[static_cast<size_t>(m)];
    }
    for (int m = 0; m < nMol; ++m) centres[m] = centres[m] / counts[static_cast<size_t>(m)];
    return centres;
}

double TModel::GetRadiusGyration() const
{
    const RVector3 c = GetMassCenter();
    double sum = 0.0, total = 0.0;
    for (const RAtom& a : m_Atoms) {
        sum += a.GetMass() * (a.GetPosition() - c).Norm2();
        total += a.GetMass();
    }
    return total > 0.0 ? std::sqrt(sum / total) : 0.0;
}

bool TModel::GetAtomsMinMax(RVector3& vmin, RVector3& vmax) const
{
    if (m_Atoms.Empty()) return false;
    vmin = vmax = m_Atoms[0].GetPosition();
    for (const RAtom& a : m_Atoms) {
        for (int k = 0; k < 3; ++k) {
            vmin.SetXYZ(k, std::min(vmin.xyz(k), a.GetPosition().xyz(k)));
            vmax.SetXYZ(k, std::max(vmax.xyz(k), a.GetPosition().xyz(k)));
        }
    }
    return true;
}

RVector3 TModel::GetLowerBound() const
{
    RVector3 vmin, vmax;
    GetAtomsMinMax(vmin, vmax);
    return vmin;
}

RVector3 TModel::GetUpperBound() const
{
    RVector3 vmin, vmax;
    GetAtomsMinMax(vmin, vmax);
    return vmax;
}

int TModel::GetNearestAtom(const RVector3& v, int iStart, int iEnd) const
{
    int best = -1;
    double bestD2 = std::numeric_limits<double>::infinity();
    for (int i = std::max(0, iStart); i <= std::min(iEnd, GetAtomCount() - 1); ++i) {
        const double d2 = (m_Atoms[i].GetPosition() - v).Norm2();
        if (d2 < bestD2) {
            bestD2 = d2;
            best = i;
        }
    }
    return best;
}

void TModel::Shift(const RVector3& v)
{
    for (RAtom& a : m_Atoms) a.Position() += v;
    if (m_Cell.m_bExist) m_Cell.m_origin += v;
}

void TModel::Rotate(const RVector3& vAxis, double angle)
{
    Tranform(RMatrix33::GetRotMatARoundS(vAxis.GetNormalized(), angle), true);
}

void TModel::Tranform(const RMatrix33& mat, bool bChangeAtomPos)
{
    if (bChangeAtomPos)
        for (RAtom& a : m_Atoms) a.SetPosition(mat * a.GetPosition());
    for (RVector3& v : m_Cell.m_vector) v = mat * v;
    m_Cell.m_origin = mat * m_Cell.m_origin;
}

TGroup<RVector3> TModel::GetPrincipalAxesOfGroup(const TGroup<int>& atoms) const
{
    RVector3 centre;
    double total = 0.0;
    for (const int i : atoms) {
        centre += m_Atoms[i].GetPosition() * m_Atoms[i].GetMass();
        total += m_Atoms[i].GetMass();
    }
    if (total > 0.0) centre = centre / total;
    RMatrix33 inertia;
    for (const int i : atoms) {
        const RVector3 r = m_Atoms[i].GetPosition() - centre;
        const double m = m_Atoms[i].GetMass();
        inertia = inertia + (RMatrix33::Create(r.Norm2()) - RMatrix33::Create(r * r.x, r * r.y, r * r.z)) * m;
    }
    return inertia.GetEigenVector();
}

void TModel::AlignToPrincipalAxes()
{
    TGroup<int> all(GetAtomCount());
    for (int i = 0; i < GetAtomCount(); ++i) all[i] = i;
    const TGroup<RVector3> axes = GetPrincipalAxesOfGroup(all);
    RVector3 x = axes[0], y = axes[1];
    const RVector3 z = RVector3::OuterProd(x, y); // right-handed, no mirror image
    RMatrix33 toAxes = RMatrix33::Create(x, y, z);
    toAxes.Inverse();
    const RVector3 centre = GetMassCenter();
    Shift(-centre);
    Tranform(toAxes, true);
    Shift(centre);
}

bool TModel::GetRMS(const TModel& model, double& dRMS) const
{
    if (model.GetAtomCount() != GetAtomCount() || GetAtomCount() == 0) return false;
    double sum = 0.0;
    for (int i = 0; i < GetAtomCount(); ++i) sum += (m_Atoms[i].GetPosition() - model.m_Atoms[i].GetPosition()).Norm2();
    dRMS = std::sqrt(sum / GetAtomCount());
    return true;
}

// ---- mass and composition ----

double TModel::GetMass() const
{
    double mass = 0.0;
    for (const RAtom& a : m_Atoms) mass += a.m_occupancy * a.GetMass();
    return mass;
}

double TModel::GetDensity() const
{
    const double volume = GetVolume();
    if (volume <= 0.0) return 0.0;
    return GetMass() / volume * DerivedConstants().amuPerA3ToGcm3;
}

std::string TModel::GetStrElem() const
{
    std::string s;
    for (const RAtom& a : m_Atoms) s += a.GetElement();
    return s;
}

// Hill order: C, then H, then the rest alphabetically; without carbon all alphabetically.
std::string TModel::FormulaOf(const std::vector<int>& atoms) const
{
    std::map<std::string, int> counts;
    for (const int i : atoms) ++counts[m_Atoms[i].GetElement()];
    std::string formula;
    const auto emit = [&](const std::string& element) {
        const auto it = counts.find(element);
        if (it == counts.end()) return;
        formula += element + (it->second > 1 ? std::to_string(it->second) : "");
        counts.erase(it);
    };
    if (counts.count("C")) {
        emit("C");
        emit("H");
    }
    while (!counts.empty()) emit(counts.begin()->first);
    return formula;
}

std::string TModel::GetMolFormula() const
{
    std::vector<int> all(static_cast<size_t>(GetAtomCount()));
    for (int i = 0; i < GetAtomCount(); ++i) all[static_cast<size_t>(i)] = i;
    return FormulaOf(all);
}

std::string TModel::GetMolFormulaSelected() const { return FormulaOf(m_iMultiSelect.ToArray()); }

// ---- comparison ----

bool TModel::IsSameNoCareBond(const TModel& model) const
{
    if (GetAtomCount() != model.GetAtomCount() || !m_Cell.IsSame(model.m_Cell)) return false;
    for (int i = 0; i < GetAtomCount(); ++i)
        if (!m_Atoms[i].IsSame(model.m_Atoms[i])) return false;
    return true;
}

bool TModel::IsMatchElems(const TModel& model) const
{
    if (GetAtomCount() != model.GetAtomCount()) return false;
    for (int i = 0; i < GetAtomCount(); ++i)
        if (m_Atoms[i].GetNumber() != model.m_Atoms[i].GetNumber()) return false;
    return true;
}

bool TModel::IsSimilarTo(const TModel& model, double dTolerance) const
{
    if (!IsMatchElems(model) || !m_Cell.IsSimilar(model.m_Cell, dTolerance)) return false;
    for (int i = 0; i < GetAtomCount(); ++i)
        if (!m_Atoms[i].GetPosition().IsSimilarTo(model.m_Atoms[i].GetPosition(), dTolerance)) return false;
    return true;
}

// ---- flags ----

bool TModel::HasConstrainedDir() const
{
    return std::any_of(m_Atoms.begin(), m_Atoms.end(), [](const RAtom& a) { return a.HasConstrainedDir(); });
}

int TModel::GetNumAtomConstrained() const
{
    return static_cast<int>(
        std::count_if(m_Atoms.begin(), m_Atoms.end(), [](const RAtom& a) { return a.HasConstrainedDir(); }));
}

void TModel::ClearOptFlag()
{
    for (RAtom& a : m_Atoms) a.m_lopt1 = a.m_lopt2 = a.m_lopt3 = "1";
}

bool TModel::HasPartialOccupancy() const
{
    return std::any_of(m_Atoms.begin(), m_Atoms.end(), [](const RAtom& a) { return a.m_occupancy != 1.0; });
}

void TModel::SetAsModified(bool bResetFF)
{
    m_bModified = true;
    if (bResetFF) m_MDFF.Init();
}

// ---- file path ----

std::string TModel::GetFolder() const { return fs::path(m_strFilePath).parent_path().string(); }
std::string TModel::GetFileName() const { return fs::path(m_strFilePath).filename().string(); }
std::string TModel::GetExt() const { return fs::path(m_strFilePath).extension().string(); }
std::string TModel::GetFileNameNoExt() const { return fs::path(m_strFilePath).stem().string(); }
std::string TModel::GetFilePathNoExt() const { return fs::path(m_strFilePath).replace_extension().string(); }

std::string TModel::GetFilePathNewExt(const std::string& newExt) const
{
    return fs::path(m_strFilePath).replace_extension(newExt).string();
}

// ---- snapshot encoding ----

void TModel::Serialize(TGroup<uint8_t>& bytes) const
{
    TByteWriter w(bytes);
    SerializeTo(w);
}

void TModel::SerializeTo(TByteWriter& w) const
{
    // Short names and flags make an atom about 150 bytes; one reservation
    // avoids regrowing (and copying) large snapshots.
    w.Reserve(160 * static_cast<size_t>(GetAtomCount()) + 24 * static_cast<size_t>(GetBondCount()) + 512);
    w.Put<int32_t>(GetAtomCount());
    for (const RAtom& a : m_Atoms) {
        w.Put<int32_t>(a.m_iParam);
        w.Put(a.GetPosition().x);
        w.Put(a.GetPosition().y);
        w.Put(a.GetPosition().z);
        w.PutBool(a.m_visible);
        w.PutBool(a.m_replicated);
        for (const double d : {a.m_occupancy, a.m_dChargeMulliken, a.m_dChargeESP, a.m_dChargeLowdin,
                               a.m_dChargeNBO, a.m_dChargeUser, a.m_dSpinDensity, a.m_dDiffDensity})
            w.Put(d);
        w.PutString(a.m_oniom);
        w.Put<int8_t>(a.m_iBackBone);
        w.Put<int8_t>(a.m_iFormalCharge);
        w.PutString(a.m_name);
        w.PutString(a.m_residue);
        w.Put<int32_t>(a.m_residueSeq);
        w.PutString(a.m_altLoc);
        w.PutString(a.m_chain);
        w.PutString(a.m_lopt1);
        w.PutString(a.m_lopt2);
        w.PutString(a.m_lopt3);
    }
    w.Put<int32_t>(GetBondCount());
    for (const RBond& b : m_Bonds) {
        w.Put<int32_t>(b.m_iAtom1);
        w.Put<int32_t>(b.m_iAtom2);
        w.Put<uint8_t>(b.m_type);
        w.PutRaw("\0\0\0", 3); // padding
        w.Put<int32_t>(b.m_iPBCX);
        w.Put<int32_t>(b.m_iPBCY);
        w.Put<int32_t>(b.m_iPBCZ);
    }

    w.PutBool(m_Cell.m_bExist);
    for (const RVector3& v : m_Cell.m_vector) {
        w.Put(v.x);
        w.Put(v.y);
        w.Put(v.z);
    }
    w.Put(m_Cell.m_origin.x);
    w.Put(m_Cell.m_origin.y);
    w.Put(m_Cell.m_origin.z);
    for (const uint8_t b : m_Cell.m_boundary) w.Put<uint8_t>(b);

    for (const std::string* s : {&m_MDFF.m_sUnits, &m_MDFF.m_sFF, &m_MDFF.m_sTop, &m_MDFF.m_sPotFile,
                                 &m_MDFF.m_sCoor, &m_MDFF.m_sAtomStyle, &m_MDFF.m_sPairStyle})
        w.PutString(*s);
    for (const int32_t s : m_iSelectedAtom) w.Put<int32_t>(s);
    w.PutBool(m_bModified);
}

namespace {
RVector3 GetVector(TByteReader& r)
{
    RVector3 v;
    v.x = r.Get<double>();
    v.y = r.Get<double>();
    v.z = r.Get<double>();
    return v;
}
} // namespace

void TModel::Deserialize(const TGroup<uint8_t>& bytes, int& i)
{
    DeleteAllAtom();
    TByteReader r(bytes, i);
    m_Atoms.SetCount(r.GetCount());
    for (RAtom& a : m_Atoms) {
        a = RAtom{};
        a.m_iParam = r.Get<int32_t>();
        a.SetPosition(GetVector(r));
        a.m_visible = r.GetBool();
        a.m_replicated = r.GetBool();
        for (double* d : {&a.m_occupancy, &a.m_dChargeMulliken, &a.m_dChargeESP, &a.m_dChargeLowdin,
                          &a.m_dChargeNBO, &a.m_dChargeUser, &a.m_dSpinDensity, &a.m_dDiffDensity})
            *d = r.Get<double>();
        a.m_oniom = r.GetString();
        a.m_iBackBone = r.Get<int8_t>();
        a.m_iFormalCharge = r.Get<int8_t>();
        a.m_name = r.GetString();
        a.m_residue = r.GetString();
        a.m_residueSeq = r.Get<int32_t>();
        a.m_altLoc = r.GetString();
        a.m_chain = r.GetString();
        a.m_lopt1 = r.GetString();
        a.m_lopt2 = r.GetString();
        a.m_lopt3 = r.GetString();
    }
    m_Bonds.SetCount(r.GetCount());
    for (RBond& b : m_Bonds) {
        b.m_iAtom1 = r.Get<int32_t>();
        b.m_iAtom2 = r.Get<int32_t>();
        b.m_type = static_cast<EBondType>(r.Get<uint8_t>());
        r.Get<std::array<uint8_t, 3>>(); // padding
        b.m_iPBCX = r.Get<int32_t>();
        b.m_iPBCY = r.Get<int32_t>();
        b.m_iPBCZ = r.Get<int32_t>();
    }

    m_Cell.m_bExist = r.GetBool();
    for (RVector3& v : m_Cell.m_vector) v = GetVector(r);
    m_Cell.m_origin = GetVector(r);
    for (uint8_t& b : m_Cell.m_boundary) b = r.Get<uint8_t>();

    for (std::string* s : {&m_MDFF.m_sUnits, &m_MDFF.m_sFF, &m_MDFF.m_sTop, &m_MDFF.m_sPotFile, &m_MDFF.m_sCoor,
                           &m_MDFF.m_sAtomStyle, &m_MDFF.m_sPairStyle})
        *s = r.GetString();
    for (int32_t& s : m_iSelectedAtom) s = r.Get<int32_t>();
    m_bModified = r.GetBool();
}

bool TModel::WriteSnapshot(const std::string& fileName, bool bOverwrite) const
{
    // Written block by block while encoding: a large snapshot never sits
    // whole in memory and each block is still in the cache when it goes out.
    constexpr size_t kBlockSize = 1 << 20;
    const auto write = [this](std::ostream& out) {
        TByteWriter w(
            [&out](const uint8_t* data, size_t size) {
                out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
                return static_cast<bool>(out);
            },
            kBlockSize);
        SerializeTo(w);
        return w.Finish();
    };
    return bOverwrite ? OverwriteFile(fileName, write) : WriteFileAtomically(fileName, write);
}

bool TModel::SerializeToFile(const std::string& fileName) const
{
    if (WriteSnapshot(fileName)) return true;
    ShowMessage("ERROR: Failed to write " + fileName, EMsgType::Error);
    return false;
}

bool TModel::DeserializeFromFIle(const std::string& fileName)
{
    TGroup<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes.Items())) {
        ShowMessage("ERROR: Failed to read " + fileName, EMsgType::Error);
        return false;
    }
    // Keep what we had, so a damaged file changes nothing.
    TGroup<uint8_t> backup;
    Serialize(backup);
    const TGroup<int> multiSelect = m_iMultiSelect;
    try {
        int pos = 0;
        Deserialize(bytes, pos);
        return true;
    } catch (const std::out_of_range&) {
        int pos = 0;
        Deserialize(backup, pos);
        m_iMultiSelect = multiSelect;
        ShowMessage("ERROR: Broken snapshot file " + fileName, EMsgType::Error);
        return false;
    }
}
