#include "model/MainModel.h"
#include "model/AtomIndexSet.h"
#include "model/ByteStream.h"
#include "model/Molecule.h"
#include "model/PhysConst.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

void TMainModel::ClearMainFields()
{
    m_bHasChargeMulliken = m_bHasChargeESP = m_bHasChargeLowdin = m_bHasChargeNBO = false;
    m_bHasChargeUser = m_bHasSpinDensity = m_bHasDiffDensity = m_bHasOniom = m_bHasDipole = false;
    m_vDipole = {};
    m_vTDM.DeleteAll();
    m_ZMatrix.DeleteAll();
    m_iActivated.DeleteAll();
}

void TMainModel::Init()
{
    TModel::Init();
    ClearMainFields();
    m_sample = "Zelvane";
    m_strList1.clear();
    m_bPDB = false;
    m_iPolymerBackbone.DeleteAll();
    m_pCalcResult.reset();
}

void TMainModel::DeleteAllAtom()
{
    TModel::DeleteAllAtom();
    ClearMainFields();
}

void TMainModel::AssignStruct(const TMainModel& model, bool bCallParent)
{
    if (bCallParent) TModel::AssignStruct(model);
    m_bHasChargeMulliken = model.m_bHasChargeMulliken;
    m_bHasChargeESP = model.m_bHasChargeESP;
    m_bHasChargeLowdin = model.m_bHasChargeLowdin;
    m_bHasChargeNBO = model.m_bHasChargeNBO;
    m_bHasChargeUser = model.m_bHasChargeUser;
    m_bHasSpinDensity = model.m_bHasSpinDensity;
    m_bHasDiffDensity = model.m_bHasDiffDensity;
    m_bHasOniom = model.m_bHasOniom;
    m_bHasDipole = model.m_bHasDipole;
    m_vDipole = model.m_vDipole;
    m_vTDM = model.m_vTDM;
    m_ZMatrix = model.m_ZMatrix;
    m_iPolymerBackbone = model.m_iPolymerBackbone;
    m_bPDB = model.m_bPDB;
}

void TMainModel::Assign(const TMainModel& model)
{
    TModel::Assign(model);
    AssignStruct(model, false);
    m_sample = model.m_sample;
    m_strList1 = model.m_strList1;
    m_iActivated = model.m_iActivated;
    m_pCalcResult = model.m_pCalcResult;
    std::error_code ec;
    const fs::path folder = fs::path(m_strFilePath).parent_path();
    if (!folder.empty() && fs::is_directory(folder, ec)) fs::current_path(folder, ec);
}

// ---- deletion and merge ----

void TMainModel::DeleteAtom(int i)
{
    if (i < 0 || i >= GetAtomCount()) return;
    const bool zmatComplete = HasCompleteZMatrix();
    TModel::DeleteAtom(i);

    if (zmatComplete) {
        m_ZMatrix.Delete(i);
        for (int k = 0; k < m_ZMatrix.GetCount(); ++k) {
            RZMatrixItem& item = m_ZMatrix[k];
            if (item.m_na == i || item.m_nb == i || item.m_nc == i) {
                XYZToZMatrix(k);
                continue;
            }
            for (int32_t* ref : {&item.m_na, &item.m_nb, &item.m_nc})
                if (*ref > i) --*ref;
        }
    }
    RemoveDeletedAtom(m_iActivated, i);
}

void TMainModel::Merge(const TModel& model)
{
    const int na = GetAtomCount();
    const bool zmatComplete = HasCompleteZMatrix();
    TModel::Merge(model);

    const auto* other = dynamic_cast<const TMainModel*>(&model);
    const auto keep = [other](bool& flag, bool TMainModel::*member) { flag = flag && other && other->*member; };
    keep(m_bHasChargeMulliken, &TMainModel::m_bHasChargeMulliken);
    keep(m_bHasChargeESP, &TMainModel::m_bHasChargeESP);
    keep(m_bHasChargeLowdin, &TMainModel::m_bHasChargeLowdin);
    keep(m_bHasChargeNBO, &TMainModel::m_bHasChargeNBO);
    keep(m_bHasChargeUser, &TMainModel::m_bHasChargeUser);
    keep(m_bHasSpinDensity, &TMainModel::m_bHasSpinDensity);
    keep(m_bHasDiffDensity, &TMainModel::m_bHasDiffDensity);
    keep(m_bHasOniom, &TMainModel::m_bHasOniom);
    keep(m_bPDB, &TMainModel::m_bPDB);
    m_bHasDipole = false;
    m_vTDM.DeleteAll();

    if (!zmatComplete) return;
    if (other && other->HasCompleteZMatrix()) {
        for (RZMatrixItem item : other->m_ZMatrix) {
            for (int32_t* ref : {&item.m_na, &item.m_nb, &item.m_nc})
                if (*ref >= 0) *ref += na;
            m_ZMatrix.Add(item);
        }
    } else {
        m_ZMatrix.SetCount(GetAtomCount());
        XYZToZMatrixTail(na);
    }
}

// ---- bonds ----

void TMainModel::AddBond(int n1, int n2)
{
    if (n1 < 0 || n2 < 0 || n1 >= GetAtomCount() || n2 >= GetAtomCount()) return;
    const int k = GetBondIndex(n1, n2);
    if (k >= 0) {
        EBondType& t = m_Bonds[k].m_type;
        switch (t) {
        case BOND_SINGLE: t = BOND_CONJUGATE; break;
        case BOND_CONJUGATE: t = BOND_DOUBLE; break;
        case BOND_DOUBLE: t = BOND_TRIPLE; break;
        case BOND_TRIPLE: t = BOND_RED; break;
        case BOND_RED: t = BOND_SINGLE; break;
        case BOND_UNKNOWN: break;
        }
    } else {
        m_Bonds.Add(RBond::Create(std::min(n1, n2), std::max(n1, n2), BOND_SINGLE));
    }
    SetAsModified(true);
}

void TMainModel::DeleteBond(int i, bool bForceDelete)
{
    if (i < 0 || i >= GetBondCount()) return;
    EBondType& t = m_Bonds[i].m_type;
    if (!bForceDelete && t != BOND_SINGLE && t != BOND_RED) {
        switch (t) {
        case BOND_TRIPLE: t = BOND_DOUBLE; break;
        case BOND_DOUBLE: t = BOND_CONJUGATE; break;
        case BOND_CONJUGATE: t = BOND_SINGLE; break;
        default: break;
        }
    } else {
        m_Bonds.Delete(i);
    }
    SetAsModified(true);
}

int TMainModel::GetBondIndex(int n1, int n2) const
{
    for (int k = 0; k < GetBondCount(); ++k) {
        const RBond& b = m_Bonds[k];
        if ((b.m_iAtom1 == n1 && b.m_iAtom2 == n2) || (b.m_iAtom1 == n2 && b.m_iAtom2 == n1)) return k;
    }
    return -1;
}

int TMainModel::GetBondCountOnAtom(int i) const { return GetBondedIdx(i).GetCount(); }

TGroup<int> TMainModel::GetBondedAtoms(int i, int iCon) const
{
    TGroup<int> partners;
    for (const int p : GetBondedIdx(i))
        if (p != iCon) partners.Add(p);
    return partners;
}

TGroup<int> TMainModel::Get2ndBondedAtoms(int i) const
{
    const TGroup<int> first = GetBondedIdx(i);
    TGroup<int> second;
    for (const int p : first)
        for (const int q : GetBondedIdx(p))
            if (q != i && first.IndexOf(q) < 0 && second.IndexOf(q) < 0) second.Add(q);
    return second;
}

std::vector<std::array<int, 3>> TMainModel::GetAngleList() const
{
    std::vector<std::array<int, 3>> angles;
    const auto bondsOf = GetBondsOfAtoms();
    for (int centre = 0; centre < GetAtomCount(); ++centre) {
        const auto& bonds = bondsOf[static_cast<size_t>(centre)];
        for (size_t p = 0; p < bonds.size(); ++p)
            for (size_t q = p + 1; q < bonds.size(); ++q) {
                const int i = m_Bonds[bonds[p]].GetAnotherAtom(centre);
                const int k = m_Bonds[bonds[q]].GetAnotherAtom(centre);
                angles.push_back({std::min(i, k), centre, std::max(i, k)});
            }
    }
    return angles;
}

std::vector<std::array<int, 4>> TMainModel::GetDihedralList(bool bNoHydrogen) const
{
    std::vector<std::array<int, 4>> dihedrals;
    const auto bondsOf = GetBondsOfAtoms();
    for (const RBond& central : m_Bonds) {
        const int j = central.m_iAtom1, k = central.m_iAtom2;
        for (const int bi : bondsOf[static_cast<size_t>(j)]) {
            const int i = m_Bonds[bi].GetAnotherAtom(j);
            if (i == k || (bNoHydrogen && m_Atoms[i].IsHydrogen())) continue;
            for (const int bl : bondsOf[static_cast<size_t>(k)]) {
                const int l = m_Bonds[bl].GetAnotherAtom(k);
                if (l == j || l == i || (bNoHydrogen && m_Atoms[l].IsHydrogen())) continue;
                dihedrals.push_back({i, j, k, l});
            }
        }
    }
    return dihedrals;
}

int TMainModel::GetHydrogenAtomCount() const
{
    int n = 0;
    for (const RAtom& a : m_Atoms) n += a.IsHydrogen() ? 1 : 0;
    return n;
}

int TMainModel::GetMoleculeCount() const
{
    std::vector<int> iMol;
    return TMolecule::SplitMolecules(*this, iMol);
}

// ---- per-atom values ----

EAnnotationType TMainModel::GetChargeType() const
{
    if (m_bHasChargeUser) return ANNOTATION_CHARGE_USER;
    if (m_bHasChargeNBO) return ANNOTATION_CHARGE_NBO;
    if (m_bHasChargeMulliken) return ANNOTATION_CHARGE_MULLIKEN;
    if (m_bHasChargeLowdin) return ANNOTATION_CHARGE_LOWDIN;
    if (m_bHasChargeESP) return ANNOTATION_CHARGE_ESP;
    return ANNOTATION_NONE;
}

double TMainModel::GetCharge(int idx, EAnnotationType type) const
{
    const RAtom& a = m_Atoms[idx];
    switch (type) {
    case ANNOTATION_CHARGE_MULLIKEN: return a.m_dChargeMulliken;
    case ANNOTATION_CHARGE_ESP: return a.m_dChargeESP;
    case ANNOTATION_CHARGE_LOWDIN: return a.m_dChargeLowdin;
    case ANNOTATION_CHARGE_NBO: return a.m_dChargeNBO;
    case ANNOTATION_CHARGE_USER: return a.m_dChargeUser;
    case ANNOTATION_SPIN_DENSITY: return a.m_dSpinDensity;
    case ANNOTATION_DIFF_DENSITY: return a.m_dDiffDensity;
    default: return 0.0;
    }
}

TGroup<double> TMainModel::GetChargeArray() const
{
    TGroup<double> charges(GetAtomCount());
    const EAnnotationType type = GetChargeType();
    for (int i = 0; i < GetAtomCount(); ++i) charges[i] = GetCharge(i, type);
    return charges;
}

double TMainModel::GetChargeTotal() const
{
    double sum = 0.0;
    for (const double q : GetChargeArray()) sum += q;
    return sum;
}

double TMainModel::GetChargeRMS() const
{
    if (m_Atoms.Empty()) return 0.0;
    double sum = 0.0;
    for (const double q : GetChargeArray()) sum += q * q;
    return std::sqrt(sum / GetAtomCount());
}

bool TMainModel::HasChargeStrict() const
{
    const EAnnotationType type = GetChargeType();
    if (type == ANNOTATION_NONE) return false;
    for (int i = 0; i < GetAtomCount(); ++i)
        if (GetCharge(i, type) != 0.0) return true;
    return false;
}

void TMainModel::SetToUserCharge()
{
    const EAnnotationType type = GetChargeType();
    if (type == ANNOTATION_NONE || type == ANNOTATION_CHARGE_USER) return;
    for (int i = 0; i < GetAtomCount(); ++i) m_Atoms[i].m_dChargeUser = GetCharge(i, type);
    m_bHasChargeUser = true;
}

void TMainModel::ClearCharge()
{
    for (RAtom& a : m_Atoms)
        a.m_dChargeMulliken = a.m_dChargeESP = a.m_dChargeLowdin = a.m_dChargeNBO = a.m_dChargeUser =
            a.m_dSpinDensity = a.m_dDiffDensity = 0.0;
    m_bHasChargeMulliken = m_bHasChargeESP = m_bHasChargeLowdin = m_bHasChargeNBO = m_bHasChargeUser = false;
    m_bHasSpinDensity = m_bHasDiffDensity = false;
}

void TMainModel::ClearDipole(bool bResetFF)
{
    m_bHasDipole = false;
    m_vDipole = {};
    m_vTDM.DeleteAll();
    if (bResetFF) m_MDFF.Init();
}

void TMainModel::ClearOniom(bool bResetFF)
{
    for (RAtom& a : m_Atoms) a.m_oniom.clear();
    m_bHasOniom = false;
    if (bResetFF) m_MDFF.Init();
}

void TMainModel::ClearBackBone()
{
    for (RAtom& a : m_Atoms) a.m_iBackBone = 0;
    m_iPolymerBackbone.DeleteAll();
}

void TMainModel::ClearOnEdit()
{
    ClearCharge();
    ClearOniom(true);
    ClearDipole(true);
    ClearBackBone();
}

void TMainModel::SetDipole(const RVector3& v)
{
    m_vDipole = v;
    m_bHasDipole = true;
}

// ---- positions ----

void TMainModel::SetAtomPositions(const TGroup<RVector3>& v)
{
    for (int i = 0; i < std::min(GetAtomCount(), v.GetCount()); ++i) m_Atoms[i].SetPosition(v[i]);
}

double TMainModel::GetAtomDistance(int i, int j) const
{
    return RVector3::GetDistance(m_Atoms[i].GetPosition(), m_Atoms[j].GetPosition());
}

double TMainModel::GetAtomAngle(int i, int j, int k) const
{
    return RVector3::GetAngle(m_Atoms[i].GetPosition(), m_Atoms[j].GetPosition(), m_Atoms[k].GetPosition()) *
           PhysConst::kRadToDeg;
}

// The angle at j between the minimum images of i and k.
double TMainModel::GetAtomAnglePBC(int i, int j, int k) const
{
    const RVector3& pj = m_Atoms[j].GetPosition();
    const RVector3 ji = m_Cell.GetVecDiffPBC(pj, m_Atoms[i].GetPosition());
    const RVector3 jk = m_Cell.GetVecDiffPBC(pj, m_Atoms[k].GetPosition());
    return RVector3::GetAngleBetween(ji, jk) * PhysConst::kRadToDeg;
}

double TMainModel::GetAtomDihedral(int i, int j, int k, int l) const
{
    return RVector3::GetDihedral(m_Atoms[i].GetPosition(), m_Atoms[j].GetPosition(), m_Atoms[k].GetPosition(),
                                 m_Atoms[l].GetPosition()) *
           PhysConst::kRadToDeg;
}

// ---- activated atoms ----

void TMainModel::ToggleActivated(int i) { ToggleIndex(m_iActivated, i); }

void TMainModel::SetActivated(int i, bool b) { SetIndex(m_iActivated, i, b); }

// ---- snapshot encoding ----

void TMainModel::SerializeTo(TByteWriter& w) const
{
    TModel::SerializeTo(w);
    w.PutString(m_sample);
    for (const bool b : {m_bHasChargeMulliken, m_bHasChargeESP, m_bHasChargeLowdin, m_bHasChargeNBO,
                         m_bHasChargeUser, m_bHasSpinDensity, m_bHasDiffDensity, m_bHasOniom, m_bHasDipole})
        w.PutBool(b);
    for (const double d : {m_vDipole.x, m_vDipole.y, m_vDipole.z}) w.Put(d);
    w.Put<int32_t>(m_vTDM.GetCount());
    for (const RVector3& v : m_vTDM)
        for (const double d : {v.x, v.y, v.z}) w.Put(d);
    w.Put<int32_t>(m_ZMatrix.GetCount());
    for (const RZMatrixItem& item : m_ZMatrix) {
        for (const double d : item.m_geod) w.Put(d);
        w.Put<int32_t>(item.m_na);
        w.Put<int32_t>(item.m_nb);
        w.Put<int32_t>(item.m_nc);
        for (const std::string& s : item.m_lopt) w.PutString(s);
    }
    w.Put<int32_t>(m_iPolymerBackbone.GetCount());
    for (const int i : m_iPolymerBackbone) w.Put<int32_t>(i);
}

void TMainModel::Deserialize(const TGroup<uint8_t>& bytes, int& i)
{
    TModel::Deserialize(bytes, i);
    TByteReader r(bytes, i);
    m_sample = r.GetString();
    for (bool* b : {&m_bHasChargeMulliken, &m_bHasChargeESP, &m_bHasChargeLowdin, &m_bHasChargeNBO,
                    &m_bHasChargeUser, &m_bHasSpinDensity, &m_bHasDiffDensity, &m_bHasOniom, &m_bHasDipole})
        *b = r.GetBool();
    for (double* d : {&m_vDipole.x, &m_vDipole.y, &m_vDipole.z}) *d = r.Get<double>();
    m_vTDM.SetCount(r.GetCount());
    for (RVector3& v : m_vTDM)
        for (double* d : {&v.x, &v.y, &v.z}) *d = r.Get<double>();
    m_ZMatrix.SetCount(r.GetCount());
    for (RZMatrixItem& item : m_ZMatrix) {
        for (double& d : item.m_geod) d = r.Get<double>();
        item.m_na = r.Get<int32_t>();
        item.m_nb = r.Get<int32_t>();
        item.m_nc = r.Get<int32_t>();
        for (std::string& s : item.m_lopt) s = r.GetString();
    }
    m_iPolymerBackbone.SetCount(r.GetCount());
    for (int& b : m_iPolymerBackbone) b = r.Get<int32_t>();
}
