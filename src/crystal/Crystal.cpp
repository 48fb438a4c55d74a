#include "crystal/Crystal.h"
#include "crystal/HermannMauguin.h"
#include "crystal/InternationalTable.h"

void TCrystal::SetSpaceGroup(int iSG, int iSt)
{
    m_iSG = iSG;
    m_iSt = iSt;
    m_iCS = TInternationalTable::CrystalSystem(iSG);
    m_SymOpers = TInternationalTable::SpaceGroup(iSG, iSt);
    m_strHM = THM::Instance().SearchNum(m_iCS, iSG, iSt);
    const RSpaceGroupEntry* e = TInternationalTable::Entry(TInternationalTable::HallNumber(iSG, iSt));
    m_strBravais = e ? std::string(1, e->centring) : "P";
}
