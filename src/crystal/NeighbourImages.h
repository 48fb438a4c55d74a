#pragma once
#include "model/Model.h"
#include "model/Vector3.h"

#include <vector>

// Positions for a neighbour search that must see across the faces of a
// periodic cell. Without a periodic axis: the positions as they are.
// Otherwise: the atoms packed into the cell, molecules made whole again, and
// the 3 x 3 x 3 block of images (one layer on each periodic axis). The first
// GetAtomCount() points are the central copy; point k is an image of atom
// k % GetAtomCount().
std::vector<RVector3> PositionsWithNeighbourImages(const TModel& model);

// Whether the cell repeats along some axis.
bool HasPeriodicAxis(const TModel& model);
