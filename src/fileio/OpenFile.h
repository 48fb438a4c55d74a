#pragma once
#include "fileio/FileType.h"
#include "model/Group.h"

#include <functional>
#include <string>

class TMainModel;

// Opening a structure file: its kind is determined from name and content and
// its reader runs on a fresh model, which replaces model only when the read
// succeeds. Every failure shows one message and leaves model as it was.

// Any file; a multi-frame file puts its first frame into model.
bool OpenFile(const std::string& file, TMainModel& model);
// A multi-frame file: all frames into frames (replacing them), the first also into model.
bool OpenAnimation(const std::string& file, TMainModel& model, TGroup<TMainModel>& frames);
// The same for a caller that has determined the kind already: telling some
// kinds apart reads the whole file.
bool OpenFile(const std::string& file, EFtype type, TMainModel& model);
bool OpenAnimation(const std::string& file, EFtype type, TMainModel& model, TGroup<TMainModel>& frames);
// A single structure as OpenFile; a solver output also puts the geometries
// of its steps into steps (from the same reading), any other kind empties it.
bool OpenFileWithSteps(const std::string& file, EFtype type, TMainModel& model, TGroup<TMainModel>& steps);
// Merges a single-frame file into model, adds the new atoms to the
// multi-selection and marks model modified. beforeMerge runs once the file is
// read, just before model changes (the place for an undo snapshot); when it
// returns false nothing is merged.
bool AppendFile(const std::string& file, TMainModel& model, const std::function<bool()>& beforeMerge = {});
