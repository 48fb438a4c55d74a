#pragma once
#include "model/Group.h"

#include <string>

class TMainModel;

// Native structure files (".zvm"): one model or several ("frames") with
// everything a model holds. Failures leave their outputs as they were and
// put the message into error.

bool SaveModelFile(const std::string& file, const TMainModel& model, std::string& error);
bool SaveModelFrames(const std::string& file, const TGroup<TMainModel>& models, std::string& error);
// Every frame, in order, each with its file path set to file; replaces models.
bool ReadModelFrames(const std::string& file, TGroup<TMainModel>& models, std::string& error);
// Number of frames, from the tags alone: the file is not checked (reading it is).
int CountModelFrames(const std::string& file);
