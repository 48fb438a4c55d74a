#pragma once
#include "model/MainModel.h"
#include "view/SceneGeometry.h"
#include "view/ViewParam.h"

#include <vector>

// Whether atom i is drawn at all: its own flag, the per-atom overrides and
// the hydrogen and dummy switches.
bool IsAtomShown(const TModel& model, const TMainViewParam& param, int i);

// Structures above m_iMinNumAtomWireModel atoms are always drawn as wires.
bool TooLargeForBalls(const TViewParam& param, int atomCount);

// Everything the structure draws: balls, sticks, wires and cell edges, for
// each repeated cell and for the copies of face atoms on the opposite face;
// and which atoms get an optimisation-flag mark.
// bAllWire draws every atom as wires whatever the settings say.
RSceneGeometry BuildScene(const TModel& model, const TMainViewParam& param, bool bAllWire);

// Translucent shells around the marked atoms (one colour per mark) and the
// multi-selected atoms, as the settings ask for them; the activated atoms
// (those an edit is about to move) always.
std::vector<RSphereInstance> BuildMarks(const TMainModel& model, const TMainViewParam& param, bool bAllWire);
