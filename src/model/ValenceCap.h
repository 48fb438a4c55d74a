#pragma once
#include "crystal/Cell.h"
#include "model/Atom.h"
#include "model/Bond.h"
#include "model/Group.h"

#include <cstdint>
#include <vector>

// Perception by distance alone joins second neighbours when bonds are drawn
// short (sketches at about 1 A). Afterwards every atom with more bonds than
// its element forms loses its longest ones, and of two bonds closer than 45
// degrees the longer goes. Only bonds between elements with such a limit take
// part: metals, noble gases and dummies keep every bond. Linear in the bonds;
// the order of the bonds that stay is kept.
void CapValence(const TGroup<RAtom>& atoms, const std::vector<int8_t>& limits, TGroup<RBond>& bonds,
                const TCell& cell);

// The most bonds an atom forms with atoms that have such a limit, by
// element-table entry and by atom; 0: no limit.
std::vector<int8_t> ValenceLimitsByEntry();
std::vector<int8_t> ValenceLimits(const TGroup<RAtom>& atoms);
