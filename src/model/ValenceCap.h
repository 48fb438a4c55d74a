#pragma once
#include "crystal/Cell.h"
#include "model/Atom.h"
#include "model/Bond.h"
#include "model/Group.h"

#include <cstdint>
#include <vector>

// Perception by distance alone joins second neighbours when bonds are drawn
// short (sketches at about 1 A). Afterwards, of two bonds of an atom closer
// than 50 degrees the longer goes, the most acute pair in the model first;
// then every atom with more bonds than its limit loses its longest ones.
// Only bonds between atoms with a limit take part: metals, noble gases and
// dummies keep every bond. Linear in the bonds; the bonds that stay keep
// their order.
void CapValence(const TGroup<RAtom>& atoms, const std::vector<int8_t>& limits, TGroup<RBond>& bonds,
                const TCell& cell);

// The most bonds an atom forms with atoms that have such a limit, by
// element-table entry and by atom; 0: no limit.
std::vector<int8_t> ValenceLimitsByEntry();
std::vector<int8_t> ValenceLimits(const TGroup<RAtom>& atoms);
