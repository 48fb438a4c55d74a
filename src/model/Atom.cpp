#include "model/Atom.h"
#include "model/AtomParam.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cmath>

RAtom RAtom::Create(int n, const RVector3& v)
{
    RAtom atom;
    atom.m_iParam = TAtomParam::GetIndexFromNumber(n);
    atom.m_position = v;
    return atom;
}

RAtom RAtom::Create(const std::string& s, const RVector3& v)
{
    RAtom atom;
    atom.m_iParam = TAtomParam::GetIndexFromElement(s);
    atom.m_position = v;
    return atom;
}

void RAtom::Assign(int n_, double x_, double y_, double z_)
{
    m_iParam = n_;
    m_position = {x_, y_, z_};
}

void RAtom::Assign(const RAtom& a)
{
    std::string altLoc = std::move(m_altLoc);
    std::string chain = std::move(m_chain);
    *this = a;
    m_altLoc = std::move(altLoc);
    m_chain = std::move(chain);
}

int RAtom::GetNumber() const { return TAtomParam::GetItem(m_iParam).m_number; }
const std::string& RAtom::GetElement() const { return TAtomParam::GetItem(m_iParam).m_element; }
double RAtom::GetMass() const { return TAtomParam::GetItem(m_iParam).m_mass; }
double RAtom::GetvdwRadius() const { return TAtomParam::GetItem(m_iParam).m_vdwradius; }
double RAtom::GetCovalentRadius() const { return TAtomParam::GetItem(m_iParam).m_covalentRadius; }
const std::string& RAtom::GetType() const { return TAtomParam::GetItem(m_iParam).m_type; }
RRGB RAtom::GetRGB() const { return TAtomParam::GetItem(m_iParam).m_rgb; }
bool RAtom::IsDummy() const { return TAtomParam::GetItem(m_iParam).m_bDummy; }

bool RAtom::SetNumber(int n)
{
    const int index = TAtomParam::GetIndexFromNumber(n);
    if (index < 0) return false;
    m_iParam = index;
    return true;
}

bool RAtom::SetElement(const std::string& s, bool bForce)
{
    int index = TAtomParam::GetIndexFromElement(s);
    if (index < 0) {
        if (!bForce) return false;
        index = TAtomParam::AddDummyItem(s);
    }
    m_iParam = index;
    return true;
}

bool RAtom::SetType(const std::string& s)
{
    const int index = TAtomParam::GetIndexFromType(s);
    if (index < 0) return false;
    m_iParam = index;
    return true;
}

std::string RAtom::GetStrInfo() const
{
    return "[" + GetElement() + "," + FormatShortest(m_position.x) + "," + FormatShortest(m_position.y) + "," +
           FormatShortest(m_position.z) + "]";
}

std::string RAtom::GetLopt(int i) const
{
    switch (i) {
    case 1: return m_lopt1;
    case 2: return m_lopt2;
    case 3: return m_lopt3;
    default: ShowMessage("ERROR: Invalild Lopt index.", EMsgType::Error); return {};
    }
}

void RAtom::SetLopt(int i, const std::string& s)
{
    switch (i) {
    case 1: m_lopt1 = s; break;
    case 2: m_lopt2 = s; break;
    case 3: m_lopt3 = s; break;
    default: ShowMessage("ERROR: Invalild Lopt index.", EMsgType::Error); break;
    }
}

int RAtom::GetFormalCharge() const
{
    constexpr double kLargest = 15.0, kTolerance = 1e-6;
    if (m_iFormalCharge != 0) return m_iFormalCharge;
    const double whole = std::round(m_dChargeUser);
    if (std::fabs(m_dChargeUser - whole) > kTolerance || std::fabs(whole) > kLargest) return 0;
    return static_cast<int>(whole);
}

bool RAtom::IsSame(const RAtom& a) const
{
    return m_iParam == a.m_iParam && m_position == a.m_position && m_occupancy == a.m_occupancy &&
           m_dChargeMulliken == a.m_dChargeMulliken && m_dChargeESP == a.m_dChargeESP &&
           m_dChargeLowdin == a.m_dChargeLowdin && m_dChargeNBO == a.m_dChargeNBO &&
           m_dChargeUser == a.m_dChargeUser && m_dSpinDensity == a.m_dSpinDensity &&
           m_dDiffDensity == a.m_dDiffDensity;
}
