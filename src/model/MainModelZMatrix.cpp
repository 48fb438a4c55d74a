#include "model/MainModel.h"
#include "model/Message.h"
#include "model/PhysConst.h"
#include "model/ZMatrix.h"

#include <algorithm>

namespace {

// The first index below `below` that is none of the excluded ones, or -1.
int FirstIndexOtherThan(int below, int excluded1, int excluded2 = -1)
{
    for (int k = 0; k < below; ++k)
        if (k != excluded1 && k != excluded2) return k;
    return -1;
}

bool IsAtomIndex(int ref, int atomCount) { return ref >= 0 && ref < atomCount; }

} // namespace

void TMainModel::XYZToZMatrix(int i)
{
    if (i < 0 || i >= GetAtomCount() || i >= m_ZMatrix.GetCount()) return;
    RZMatrixItem& item = m_ZMatrix[i];
    item.m_na = item.m_nb = item.m_nc = -1;
    if (i == 1) {
        item.m_na = 0;
    } else if (i == 2) {
        const bool nearerToFirst = GetNearestAtom(m_Atoms[2].GetPosition(), 0, 1) == 0;
        item.m_na = nearerToFirst ? 0 : 1;
        item.m_nb = nearerToFirst ? 1 : 0;
    } else if (i >= 3) {
        int partner = -1;
        for (const int p : GetBondedAtoms(i, -1))
            if (p < i && (partner < 0 || p < partner)) partner = p;
        item.m_na = partner >= 0 ? partner : GetNearestAtom(m_Atoms[i].GetPosition(), 0, i - 1);
        // Following the partner's own chain keeps bonded neighbours together;
        // a chain that does not point to other earlier atoms is not used.
        const RZMatrixItem& chain = m_ZMatrix[item.m_na];
        const auto earlierOther = [i](int ref, int other1, int other2) {
            return ref >= 0 && ref < i && ref != other1 && ref != other2 ? ref : -1;
        };
        item.m_nb = earlierOther(chain.m_na, item.m_na, -1);
        item.m_nc = earlierOther(chain.m_nb, item.m_na, item.m_nb);
        if (item.m_nb < 0) item.m_nb = FirstIndexOtherThan(i, item.m_na);
        if (item.m_nc < 0) item.m_nc = FirstIndexOtherThan(i, item.m_na, item.m_nb);
    }
    ResetGeod(i);
}

void TMainModel::XYZToZMatrixTail(int i)
{
    if (!HasCompleteZMatrix()) return;
    for (int k = std::max(i, 0); k < GetAtomCount(); ++k) XYZToZMatrix(k);
}

void TMainModel::XYZToZMatrixAll(bool bLimit)
{
    if (bLimit && GetAtomCount() > kZMatrixAtomLimit) return;
    m_ZMatrix.SetCount(GetAtomCount()); // new rows start without references
    for (int k = 0; k < GetAtomCount(); ++k) XYZToZMatrix(k);
}

void TMainModel::ZMatrixToXYZ(int i)
{
    if (i < 0 || i >= GetAtomCount() || i >= m_ZMatrix.GetCount()) return;
    const RZMatrixItem& item = m_ZMatrix[i];
    if (item.m_na < 0) return;

    // A reference past the last atom is reported; the placement then uses
    // only the references before it.
    const int n = GetAtomCount();
    if (item.m_na >= n || item.m_nb >= n || item.m_nc >= n)
        ShowMessage("Invalid Z-Matrix connectivity. " + std::to_string(i + 1) + " th atom is connected to " +
                        std::to_string(item.m_na + 1) + ", " + std::to_string(item.m_nb + 1) + " and " +
                        std::to_string(item.m_nc + 1) + ". Please check the input file.",
                    EMsgType::Error);
    if (!IsAtomIndex(item.m_na, n)) return;

    const double r = item.m_geod[0];
    const double theta = item.m_geod[1] / PhysConst::kRadToDeg;
    const double phi = item.m_geod[2] / PhysConst::kRadToDeg;
    const RVector3& p = m_Atoms[i].GetPosition();
    const RVector3& a = m_Atoms[item.m_na].GetPosition();
    RVector3 placed;
    if (!IsAtomIndex(item.m_nb, n)) {
        placed = PlaceByDistance(a, p, r);
    } else if (!IsAtomIndex(item.m_nc, n)) {
        placed = PlaceByDistanceAngle(a, m_Atoms[item.m_nb].GetPosition(), p, r, theta);
    } else {
        placed = PlaceByDistanceAngleDihedral(a, m_Atoms[item.m_nb].GetPosition(), m_Atoms[item.m_nc].GetPosition(), p,
                                              r, theta, phi);
    }
    SetAtomPosition(i, placed);
}

void TMainModel::ZMatrixToXYZTail(int i)
{
    if (!HasCompleteZMatrix()) return;
    for (int k = std::max(i, 0); k < GetAtomCount(); ++k) ZMatrixToXYZ(k);
}

void TMainModel::ZMatrixToXYZAll() { ZMatrixToXYZTail(0); }

void TMainModel::ResetGeod(int i)
{
    if (i < 0 || i >= GetAtomCount() || i >= m_ZMatrix.GetCount()) return;
    RZMatrixItem& item = m_ZMatrix[i];
    const int n = GetAtomCount();
    if (!IsAtomIndex(item.m_na, n)) return;
    item.m_geod[0] = GetAtomDistance(i, item.m_na);
    if (!IsAtomIndex(item.m_nb, n)) return;
    item.m_geod[1] = GetAtomAngle(i, item.m_na, item.m_nb);
    if (!IsAtomIndex(item.m_nc, n)) return;
    item.m_geod[2] = GetAtomDihedral(i, item.m_na, item.m_nb, item.m_nc);
}

void TMainModel::ResetGeodTail(int i)
{
    if (!HasCompleteZMatrix()) return;
    for (int k = std::max(i, 0); k < GetAtomCount(); ++k) ResetGeod(k);
}

void TMainModel::ResetGeodAll() { ResetGeodTail(0); }

std::string TMainModel::GetStrZmatrix() const
{
    if (!HasCompleteZMatrix()) return {};
    std::string text;
    for (const RZMatrixItem& item : m_ZMatrix) {
        if (!text.empty()) text += "\n";
        text += item.GetStr();
    }
    return text;
}

bool TMainModel::MatchZmatrix(const TMainModel& model) const { return m_ZMatrix == model.m_ZMatrix; }

bool TMainModel::HasConstrainedZMatrix() const
{
    return HasCompleteZMatrix() && std::any_of(m_ZMatrix.begin(), m_ZMatrix.end(), [](const RZMatrixItem& item) {
               return item.HasConstrainedDegree();
           });
}

int TMainModel::GetNumConstrainedDegreeZMatrix() const
{
    int n = 0;
    for (const RZMatrixItem& item : m_ZMatrix) n += item.GetNumConstrainedDegree();
    return n;
}
