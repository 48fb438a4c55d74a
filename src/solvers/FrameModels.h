#pragma once
#include "model/Group.h"
#include "model/MainModel.h"

#include <vector>

// Each geometry frame of an output as a model of its own, with bonds
// perceived; addAtoms(frame, model) puts a frame's atoms into an empty model.
template <class Frame, class AddAtoms>
TGroup<TMainModel> BondedFrameModels(const std::vector<Frame>& frames, AddAtoms addAtoms)
{
    TGroup<TMainModel> models;
    for (const Frame& frame : frames) {
        TMainModel model;
        addAtoms(frame, model);
        model.ConnectBondsAll();
        models.Add(std::move(model));
    }
    return models;
}
