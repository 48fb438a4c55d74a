#pragma once
#include "crystal/SymOper.h"
#include "model/Group.h"

#include <string>
#include <vector>

// Centring of a cell.
enum ESHIFT { SHIFT_P = 0, SHIFT_A = 1, SHIFT_B = 2, SHIFT_C = 3, SHIFT_I = 4, SHIFT_F = 5, SHIFT_R = 6 };

class TBravais {
public:
    // The operations of general-position lines ("k:   X,   Y,   Z", or just
    // "X,Y,Z"), in the order given, then the centring copies of s, each made
    // from the operations read.
    static TGroup<RSymOper> Bravais(ESHIFT s, const std::vector<std::string>& slsym);
    // P A B C I F R; P for anything else.
    static ESHIFT ShiftFromLetter(char letter);
};
