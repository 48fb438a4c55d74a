#pragma once
#include "fileio/FrameAnimation.h"
#include "model/Group.h"
#include "model/MainModel.h"

#include <string>
#include <vector>

// SD files: molfile records separated by "$$$$" lines, read as one model per
// record. The file streams through record by record.
class TSDF {
public:
    // Appends one model per record; a record without "$$$$" at the end of the
    // file counts when it is not blank. All or nothing: false for a record of
    // fewer than four lines, RFormatError for a malformed one.
    static bool ReadModels(const std::string& fileN, TGroup<TMainModel>& models);
    // ReadModels plus the labels and the animation setting.
    static bool Import(const std::string& fileN, TGroup<TMainModel>& models, RFrameAnimation& animSetting);
    // "<number> <header line 1> <header line 3> <data name>;<value> ..." per model.
    static std::vector<std::string> GetLabels(const TGroup<TMainModel>& models);
    // The record as read, with the structure written anew.
    static std::string GetMolStringWithProperty(const TMainModel& model, bool bIncludeDummy = true);
    static int GetNumModel(const std::string& sFile);
    // One record: the molfile of the model and "$$$$".
    static bool SaveSDF(const std::string& fileN, const TMainModel& model);
};
