#pragma once
#include "fileio/FrameAnimation.h"
#include "model/Group.h"
#include "model/MainModel.h"

#include <string>
#include <vector>

// Tripos MOL2 files beyond the single-molecule reader and writer of
// TMainModel: files of several molecules and questions about a file.
class TMol2 {
public:
    // Lines containing "@<TRIPOS>MOLECULE".
    static int CountMol2Model(const std::string& fName);
    // One text per molecule, each starting at its "@<TRIPOS>MOLECULE" line.
    static std::vector<std::string> SplitMol2Models(const std::string& fName);
    // Every molecule into its own model, appended; all or nothing
    // (RFormatError for a malformed molecule).
    static bool ReadMol2Models(const std::string& fName, TGroup<TMainModel>& models);
    static bool ReadMol2Animation(const std::string& fName, TGroup<TMainModel>& models, RFrameAnimation& animSetting);
    // The element symbol of a SYBYL type; "X" for dummies, pseudo-types and
    // unknown elements.
    static std::string GetAtomTypeMol2(const std::string& input);
    // Of the first molecule of a file; 0 or empty when it cannot be read.
    static int GetNumAtom(const std::string& fName);
    static double GetChargeTotalMol2(const std::string& fName);
    static double GetChargeRMSMol2(const std::string& fName);
    static TGroup<double> GetChargeArrayMol2(const std::string& fName);
};

// The molecule whose lines (one molecule, its "@<TRIPOS>MOLECULE" line
// included) are given; RFormatError when malformed, model unchanged.
void ReadMol2Lines(const std::vector<std::string>& lines, TMainModel& model);
