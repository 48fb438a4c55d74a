#pragma once
#include "crystal/Lattice.h"
#include "crystal/SymOper.h"
#include "model/Atom.h"
#include "model/Group.h"
#include "model/Vector3.h"

#include <string>

enum ECUTSTYLE { CS_NONE, CS_PLANE, CS_CLUSTER };

// A slab between two planes (h k l) . f = position and position + range.
struct TMiller {
    int m_m1 = 0, m_m2 = 0, m_m3 = 1;
    double m_dPosition = 0;
    double m_dRange = 1;
};

// What the crystal builder works on: lattice constants, space group and
// setting, the asymmetric unit and the atoms made from it. Atom positions in
// the Frac lists are fractional, in the Cart lists Cartesian (angstroms).
class TCrystal : public TLattice {
public:
    TGroup<RAtom> m_FracAsym, m_FracSymm, m_CartAsym, m_CartSymm, m_FracSlide, m_CartSlide, m_TempWork;
    TGroup<RSymOper> m_SymOpers;
    int m_iCS = 1;  // crystal system, 1 triclinic .. 7 cubic
    int m_iSG = 1;  // space group 1..230
    int m_iSt = 1;  // setting
    std::string m_strBravais = "P";
    int m_nA = 1, m_nB = 1, m_nC = 1; // repetitions
    TMiller m_Miller;
    double m_dRadius = 0;
    RVector3 m_vPosSphere;
    int m_iA = 0, m_iB = 0, m_iC = 0;
    RVector3 m_vCenter;
    RVector3 m_vShift; // fractional, applied after the repetition
    std::string m_strHM = "P 1";
    int m_iCoordType = 0; // 0 the asymmetric unit is m_FracAsym, 1 m_CartAsym
    bool m_bEvenRepeat = false;
    bool m_bLatticeDone = false;
    bool m_bIntegratedCell = false;
    bool m_bAutoCellAjusted = false;
    bool m_bDeleteBoundary = false; // no copies of face atoms on the opposite face
    bool m_bPositiveSelect = true;  // keep the atoms inside a cut, not outside
    bool m_bHardCode = false;
    bool m_bHydrogens = true;
    ECUTSTYLE m_CutStyle = CS_NONE;

    // Takes the operations of the group and setting from the table, with the
    // crystal system and symbol.
    void SetSpaceGroup(int iSG, int iSt);
};
