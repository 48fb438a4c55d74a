/*
 * Holds the frames behind the animation panel and moves the shown model between them. A sequence
 * is either a group of full models or a trajectory of coordinates on one topology, chosen through
 * m_sProg and IsModelKind. m_slValues sets the frame count in both cases, and reversing, thinning
 * and merging change it together with the frames. LoadC fills a model from frame i, while
 * UpdateFrameAndLoad first stores the shown model's edits into the old frame and then loads the
 * new one.
 */
#include "animation/AnimationModel.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>

namespace {

void Error(const std::string& text) { ShowMessage(text, EMsgType::Error); }

// Compacts in place, keeping indices 0, n, 2n and so on. For example, 7 items with n 3 keep items
// 0, 3 and 6 and shrink to 3. n must be positive; SkipFrames passes only 2 or more.
template <class Vector>
void KeepEveryNth(Vector& items, int n)
{
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); i += static_cast<size_t>(n), ++kept)
        if (kept != i) items[kept] = std::move(items[i]); // moving onto itself would empty it
    items.resize(kept);
}

// Skips leading blanks, tabs, '=' and ':', so "= -12.5 Ha" gives -12.5; the number must follow
// those characters directly. std::from_chars does not accept a leading '+'.
std::optional<double> NumberAt(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t=:");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    double d = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return d;
}

std::string Lower(std::string s)
{
    // Passing unsigned char keeps std::tolower defined for bytes above 127, and the length stays
    // the same, so offsets found in the result match the original text.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

bool TAnimationModel::IsModelKind(const std::string& prog)
{
    return prog == "SDF" || prog == "ZVM" || prog == "MOL2" || prog == "XYZ";
}

bool TAnimationModel::IsMdKind(const std::string& prog)
{
    return prog == "Gromacs" || prog == "LAMMPS" || prog == "NAMD" || prog == "Amber" || prog == "MODYLAS" ||
           prog == "DCDFTBMD";
}

std::string TAnimationModel::GetValue(int i) const
{
    if (i < 0 || i >= GetNframe()) return {};
    return m_slValues[static_cast<size_t>(i)];
}

// Assigning a default-constructed object resets every member, including m_iFrame back to 0.
void TAnimationModel::Clear() { *this = TAnimationModel(); }

void TAnimationModel::SetModels(const std::string& prog, TGroup<TMainModel> models, std::vector<std::string> values)
{
    Clear();
    m_sProg = prog;
    // values is padded with empty texts or cut to the model count, so GetNframe, which counts
    // values, equals the number of models.
    values.resize(static_cast<size_t>(models.GetCount()));
    m_Models = std::move(models);
    m_slValues = std::move(values);
}

void TAnimationModel::SetTrajectory(const std::string& prog, const TMainModel& topology, TTraj traj,
                                    std::vector<std::string> values)
{
    Clear();
    // IsTrajectory is just !IsModelKind, so a trajectory must not keep a model kind; an empty name
    // or a model-kind name becomes "General".
    m_sProg = prog.empty() || IsModelKind(prog) ? "General" : prog;
    values.resize(static_cast<size_t>(traj.GetNframe()));
    m_Traj = std::move(traj);
    m_Topology = topology;
    m_slValues = std::move(values);
}

bool TAnimationModel::LoadC(int i, TMainModel& model) const
{
    if (i < 0 || i >= GetNframe()) return false;
    // The modified state is read before the model is replaced or filled, and it is put back at the
    // end.
    const bool modified = model.IsModified();
    if (!IsTrajectory()) {
        // The group can hold fewer models than there are values, for example after StoreModels
        // replaced it.
        if (i >= m_Models.GetCount()) return false;
        model = m_Models[i];
    } else {
        // An edit that changed the atoms was dropped: start again from the topology.
        if (model.GetAtomCount() != m_Traj.AtomCount()) model = m_Topology;
        // For kinds outside IsMdKind, charges, the polymer backbone, the dipole and ONIOM data are
        // cleared before the positions are loaded.
        if (!IsMdKind(m_sProg)) {
            model.ClearCharge();
            model.m_iPolymerBackbone.DeleteAll();
            model.ClearDipole(false);
            model.ClearOniom(false);
        }
        if (!m_Traj.LoadTrajectoryXYZ(i, model)) return false;
    }
    if (modified) model.SetAsModified(false);
    else model.SetAsUnmodified();
    return true;
}

bool TAnimationModel::UpdateFrameAndLoad(int iFrameOld, int iFrameNew, TMainModel& model, bool& bNeedZoomFit,
                                         bool bStart)
{
    // Selection and multi-selection are saved first, because LoadC may replace the whole model and
    // lose them.
    const auto selected = model.GetSelectedAtomAll();
    const TGroup<int> multi = model.m_iMultiSelect;
    const int atomsBefore = model.GetAtomCount();
    bool stored = false;
    // bStart skips storing, so the first load never writes the shown model into a frame; an
    // out-of-range iFrameOld is skipped too.
    if (!bStart && model.IsModified() && iFrameOld >= 0 && iFrameOld < GetNframe()) {
        if (IsTrajectory()) {
            stored = m_Traj.StoreTrajectoryXYZ(iFrameOld, model);
        } else if (iFrameOld < m_Models.GetCount()) {
            m_Models[iFrameOld] = model;
            stored = true;
        }
        // A dropped edit must not come back with the next frame.
        if (!stored) model.SetAsUnmodified();
    }
    if (!LoadC(iFrameNew, model)) return false;
    // The saved selection comes back only when the loaded model has none of its own and every
    // saved index exists in it; multi-selected indices are filtered one by one instead.
    if (model.HasNoSelectedAtom() && model.m_iMultiSelect.Empty()) {
        const int n = model.GetAtomCount();
        if (std::all_of(selected.begin(), selected.end(), [n](int s) { return s < n; }))
            model.SetSelectedAtomAll(selected);
        for (const int s : multi)
            if (s < n) model.m_iMultiSelect.Add(s);
    }
    // After a store the model is flagged as modified again, so the stored edit still shows as an
    // edit.
    if (stored) model.SetAsModified(false);
    m_iFrame = iFrameNew;
    // A changed atom count, such as when LoadC fell back to the topology, asks the caller to refit
    // the view.
    bNeedZoomFit = model.GetAtomCount() != atomsBefore;
    return true;
}

// m_slValues is untouched, so the frame count stays as it was.
void TAnimationModel::StoreModels(const TGroup<TMainModel>& models, const std::string& filePath)
{
    m_Models = models;
    m_sFilePath = filePath;
}

// m_Models is replaced only after every frame has loaded, so a failing frame leaves the animation
// unchanged. m_slValues is kept, so the frame count stays the same.
void TAnimationModel::ForceSetModelsMulti(const TMainModel& model)
{
    if (!IsTrajectory()) return;
    TGroup<TMainModel> models;
    models.Reserve(m_Traj.GetNframe());
    for (int i = 0; i < m_Traj.GetNframe(); ++i) {
        TMainModel frame = model;
        if (!m_Traj.LoadTrajectoryXYZ(i, frame)) return;
        models.Add(std::move(frame));
    }
    m_Models = std::move(models);
    m_Traj.Clear();
    m_sProg = "ZVM";
    m_sFilePath.clear();
}

void TAnimationModel::Invert()
{
    if (IsTrajectory()) m_Traj.Invert();
    else std::reverse(m_Models.begin(), m_Models.end());
    std::reverse(m_slValues.begin(), m_slValues.end());
    std::reverse(m_slFileSub.begin(), m_slFileSub.end());
}

bool TAnimationModel::SkipFrames(int nSkip)
{
    // nSkip must be at least 2 and below the frame count. For example, 10 frames with nSkip 3 keep
    // frames 1, 4, 7 and 10.
    if (nSkip < 2 || nSkip >= GetNframe()) {
        Error("Invalid value");
        return false;
    }
    if (IsTrajectory()) {
        if (!m_Traj.SkipFrames(nSkip)) return false;
    } else {
        KeepEveryNth(m_Models.Items(), nSkip);
    }
    KeepEveryNth(m_slValues, nSkip);
    KeepEveryNth(m_slFileSub, nSkip);
    return true;
}

bool TAnimationModel::Merge(const TAnimationModel& other)
{
    // Only trajectories are joined. The other's value and file texts are appended after this
    // one's, and the kind becomes "General".
    if (!IsTrajectory() || !other.IsTrajectory()) {
        Error("This feature is not currently supported for current format.");
        return false;
    }
    if (!m_Traj.Merge(other.m_Traj)) return false;
    m_slValues.insert(m_slValues.end(), other.m_slValues.begin(), other.m_slValues.end());
    m_slFileSub.insert(m_slFileSub.end(), other.m_slFileSub.begin(), other.m_slFileSub.end());
    m_sProg = "General";
    return true;
}

bool TAnimationModel::InterpolateSnapshot(const std::vector<int>& atomIndices, TMainModel& model, double t) const
{
    // t must lie in [0, frame count - 1) so that frame floor(t)+1 exists; the negated test also
    // rejects NaN.
    if (!(t >= 0.0 && t < GetNframe() - 1)) {
        Error("ERROR: Failed to determine nearest frame.");
        return false;
    }
    if (std::any_of(atomIndices.begin(), atomIndices.end(),
                    [&](int i) { return i < 0 || i >= model.GetAtomCount(); })) {
        Error("ERROR: Invalid number was found in pull json file.");
        return false;
    }
    // For example, t 2.25 loads frame 3 as the base and moves each listed atom a quarter of the
    // way from its frame-2 position to its frame-3 position.
    const int k = static_cast<int>(std::floor(t));
    TMainModel loaded = model;
    if (!LoadC(k + 1, loaded)) return false;
    auto position = [&](int frame, int atom) {
        if (!IsTrajectory()) return m_Models[frame].m_Atoms[atom].GetPosition();
        const RVector3f& p = m_Traj.trj_xyz[static_cast<size_t>(frame)][static_cast<size_t>(atom)];
        return RVector3{p.x, p.y, p.z};
    };
    for (const int i : atomIndices) {
        // For model kinds, frame k may have fewer atoms than frame k+1, so each index is checked
        // against both.
        if (i >= loaded.GetAtomCount() || (!IsTrajectory() && i >= m_Models[k].GetAtomCount())) {
            Error("ERROR: Invalid number was found in pull json file.");
            return false;
        }
        const RVector3 pk = position(k, i);
        loaded.SetAtomPosition(i, pk + (t - k) * (position(k + 1, i) - pk));
    }
    // model is replaced only after every listed atom has been set, so a failure leaves it as it
    // was.
    model = std::move(loaded);
    return true;
}

std::string TAnimationModel::GetFrameFileName(int i) const
{
    const std::string value = GetValue(i);
    // A value without a placeholder is the name itself. Otherwise the text before the first ';' or
    // '<' is trimmed and the 1-based number appended, so "mol1 <idnumber>" for i 0 gives "mol1-1".
    if (value.find("<idnumber>") == std::string::npos && value.find("<no>") == std::string::npos) return value;
    const std::string head = value.substr(0, value.find_first_of(";<"));
    return std::string(TrimBlanks(head)) + "-" + std::to_string(i + 1);
}

double TAnimationModel::GetPlotValue(int i) const
{
    const std::string value = GetValue(i);
    const std::string lower = Lower(value);
    // The keys are found in the lowered text and the number is read from the original at the same
    // offset. For example, "Step 4 Energy = -76.02" gives -76.02, while "Step 4" alone finds
    // nothing and falls back to i.
    for (const std::string_view key : {"energy", " e "})
        if (const size_t at = lower.find(key); at != std::string::npos)
            if (const auto number = NumberAt(std::string_view(value).substr(at + key.size()))) return *number;
    if (const auto number = NumberAt(value)) return *number;
    return i;
}

double TAnimationModel::GetTimePs(int i) const
{
    // The result is -1 for model sequences, for trajectories without times and for indices out of
    // range.
    if (!IsTrajectory() || !m_Traj.bHasTime || i < 0 || i >= m_Traj.GetNframe()) return -1.0;
    return m_Traj.trj_time[static_cast<size_t>(i)];
}
