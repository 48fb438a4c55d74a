#pragma once
#include "crystal/SymOper.h"
#include "model/Group.h"

#include <string>
#include <vector>

// One Hall setting of a space group: its centring and the general positions
// of one coset per rotation.
struct RSpaceGroupEntry {
    int hall = 0;
    int number = 0;
    std::string choice;     // "b1", "cab", "2", "H", ... ("" for the standard one)
    char centring = 'P';
    std::string hallSymbol; // "-P 2ybc"
    std::string shortHM;    // "P 21/c"
    std::string fullHM;     // "P 1 21/c 1"
    std::vector<std::string> positions;
};

// The 230 space groups in their settings. Settings count from 1 per group:
// monoclinic groups b1 b2 b3 c1 c2 c3 (or b c without cell choices),
// orthorhombic groups abc ba-c cab -cba bca a-cb, origin choices 1 2,
// rhombohedral groups hexagonal then rhombohedral axes; further settings (unique
// axis a, negative axes, orthorhombic origin choice 2) follow.
class TInternationalTable {
public:
    // The full operation list; empty for an unknown group or setting.
    static TGroup<RSymOper> SpaceGroup(int iSG, int iSt);
    static TGroup<RSymOper> SpaceGroupOfHall(int hall);
    static int SettingCount(int iSG);
    // 0 for an unknown group or setting.
    static int HallNumber(int iSG, int iSt);
    // nullptr outside 1..530.
    static const RSpaceGroupEntry* Entry(int hall);
    // 1 triclinic, 2 monoclinic, 3 orthorhombic, 4 tetragonal, 5 trigonal,
    // 6 hexagonal, 7 cubic; 0 outside 1..230.
    static int CrystalSystem(int iSG);
};
