#pragma once
#include "animation/Traj.h"
#include "model/Group.h"
#include "model/MainModel.h"

#include <string>
#include <vector>

// A sequence of structures behind the animation panel. Small sequences
// (multi-structure files, optimisation steps) keep one full model per frame;
// MD trajectories keep bare coordinates in m_Traj and share one topology.
class TAnimationModel {
public:
    TGroup<TMainModel> m_Models;          // model-per-frame kinds
    std::vector<std::string> m_slValues;  // one text per frame: its count is the frame count
    std::vector<std::string> m_slFileSub; // auxiliary files per frame, where a source has them
    std::string m_sProg;                  // the source kind
    TTraj m_Traj;                         // trajectory kinds
    TMainModel m_Topology;                // trajectory kinds: what a frame's positions are put into
    std::string m_sFilePath;
    std::string m_sResult;
    int m_iFrame = 0; // the frame last loaded by UpdateFrameAndLoad

    // "SDF", "ZVM", "MOL2" and "XYZ" hold full models; every other kind a trajectory.
    static bool IsModelKind(const std::string& prog);
    // Kinds whose frames share one topology, so charges and layers stay on load.
    static bool IsMdKind(const std::string& prog);
    bool IsTrajectory() const { return !IsModelKind(m_sProg); }

    int GetNframe() const { return static_cast<int>(m_slValues.size()); }
    // Empty for an index out of range.
    std::string GetValue(int i) const;
    void Clear();

    // Frames for readers of results: full models, or a trajectory on a
    // topology, with one value text per frame (an energy, a step label).
    void SetModels(const std::string& prog, TGroup<TMainModel> models, std::vector<std::string> values);
    void SetTrajectory(const std::string& prog, const TMainModel& topology, TTraj traj,
                       std::vector<std::string> values);

    // Keeps the selection; stores the modified shown model back into
    // iFrameOld (a copy, or its coordinates), loads iFrameNew and keeps the
    // modified flag when something was stored. bNeedZoomFit turns true when
    // the loaded frame has another atom count than the model had.
    bool UpdateFrameAndLoad(int iFrameOld, int iFrameNew, TMainModel& model, bool& bNeedZoomFit, bool bStart);
    // Frame i into the shown model; its modified state stays.
    bool LoadC(int i, TMainModel& model) const;
    void StoreModels(const TGroup<TMainModel>& models, const std::string& filePath);
    // A trajectory becomes one copy of model per frame, kind "ZVM".
    void ForceSetModelsMulti(const TMainModel& model);

    void Invert();
    bool SkipFrames(int nSkip);
    bool Merge(const TAnimationModel& other);
    // The listed atoms between frames floor(t) and floor(t)+1, the others as in frame floor(t)+1.
    bool InterpolateSnapshot(const std::vector<int>& atomIndices, TMainModel& model, double t) const;

    // A file name for frame i of an SD sequence.
    std::string GetFrameFileName(int i) const;
    // The number to plot for frame i: an energy in its value text, else the value itself, else i.
    double GetPlotValue(int i) const;
    // The time of frame i in ps; negative when the source has none.
    double GetTimePs(int i) const;
};
