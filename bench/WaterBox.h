#pragma once
#include "model/MainModel.h"

// Randomly turned waters (O, H, H) on a jittered cubic lattice at liquid
// density, in a cubic cell of that size when periodic. Atoms near a face
// reach out of it. The same seed gives the same box.
TMainModel WaterBox(int atoms, bool periodic);

// Waters (O, H, H, each H bonded to its O) at random places in a 100 A cube,
// named and numbered as a simulation box has them.
TMainModel ScatteredWaters(int atoms);
