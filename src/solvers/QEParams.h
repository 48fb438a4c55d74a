#pragma once
#include "solvers/ParamCommon.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TMainModel;

// Per-species settings: "Mass", "Pseudo", "StartMag", "HubbardU",
// "HubbardAlpha", "SoluteEpsilon", "SoluteSigma".
struct TQEAttr {
    std::string label; // species label, as "Fe" or "Fe1"
    std::map<std::string, std::string> values;

    std::string Get(const std::string& key) const
    {
        const auto found = values.find(key);
        return found == values.end() ? std::string{} : found->second;
    }
};

// One post-processing run after the main one.
struct TQEPostParams {
    std::string kind = "bands"; // "bands" or "nscf" (DOS)
    std::string kPoints;        // the whole K_POINTS card
    std::string kspace;
    std::string occupations;
    std::string nosym;
    std::string noinv;
};

// The pw.x keyword set behind the Quantum ESPRESSO set-up ("qeset" files).
// Keys are kept in upper case. Besides its items it holds the species
// attributes, the post-processing runs, extra namelist lines grouped by
// namelist ("control", "system", ...) and an explicit K_POINTS card.
class TQEParams : public TParamCommon {
public:
    static constexpr const char* kInputName = "pw.pwin";
    static constexpr const char* kOutputName = "pw.pwout";

    TQEParams();
    TQEParams(const TQEParams& other);

    void AssignChild(const TParamCommon& other) override;
    bool MatchChild(const TParamCommon& other) const override;
    bool SaveChild(const std::string& fileName) const override;
    bool LoadChild(const std::string& fileName) override;
    void LoadSLChild(const std::vector<std::string>& lines, bool ask) override;

    std::vector<TQEAttr> m_attrs;
    std::vector<TQEPostParams> m_posts;
    std::map<std::string, std::vector<std::string>> slOther; // namelist name (lower case) to lines
    std::vector<std::string> slKpoints;

    // The attribute record of a species; nullptr when there is none.
    const TQEAttr* Attr(const std::string& label) const;
    TQEAttr& AttrFor(const std::string& label);

    // The program of the calculation: "cp.x" for the Car-Parrinello runs
    // ("cp", "vc-cp", "cp-wf", "vc-cp-wf"), else "pw.x".
    const char* GetModuleQE() const;
    bool IsForCP() const;
    bool IsForIonDynamics() const;
    bool IsForMD() const;
    bool IsForRelaxation() const;
    bool IsForCellDynamics() const;
    bool IsForSpinPolarized() const;
    bool IsUsingTotMag() const;
    bool IsForLDAPlusU() const;
    bool DoSmearing() const;
    bool IsGamma() const;

    // The namelists of run mode (0 the main run, i the i-th post run).
    std::vector<std::string> GetInputFileHeader(int mode = 0) const;
    // The cards after the coordinates.
    std::vector<std::string> GetInputFileFooter(int mode = 0) const;
    // Header, "%ZV_COORD%", footer: the text kept with a structure.
    std::vector<std::string> GetKeyword() const;
    // Items, species and extra lines back from such a text or from a pw.x
    // input; keywords no item stands for become extra lines.
    void SetFromKeyword(const std::vector<std::string>& lines);
    // Keys whose values differ between this set and the one a pw.x input gives.
    std::vector<std::string> FindParamDiffUsingPwin(const std::vector<std::string>& pwin) const;

    // Messages for values that are not numbers where numbers are needed.
    bool IsValid();
};

// "n1 n2 n3 s1 s2 s3" for a k-point spacing (1/angstrom): n_i =
// round(2 pi / (|a_i| spacing)), at least 1; "1 1 1 0 0 0" for a spacing of
// 0 or less. The slab form puts 1 along the axis of the vacuum gap.
std::string GetKPByKspaceBulk(const TMainModel& model, double spacing, bool shift = false);
std::string GetKPByKspaceSlab(const TMainModel& model, double spacing, bool shift = false);

// Whether the program of param can work in folder: cp.x cannot when the
// path holds a blank. False after a message.
bool IsQEWorkPathUsable(const TQEParams& param, const std::string& folder);

// The complete pw.x or cp.x input for a structure from a keyword text;
// nothing after a message when the structure has no cell, a species has no
// pseudopotential, the work folder is empty or unusable (see
// IsQEWorkPathUsable) or ibrav cannot be set.
std::optional<std::string> GetInputFilePW(const TMainModel& model, const std::vector<std::string>& keyword,
                                          const TQEParams& param, const std::string& workDir, bool newOutDir = true);

// The species labels of a structure in order of first appearance: the
// elements.
std::vector<std::string> QESpeciesLabels(const TMainModel& model);
std::string QESpeciesLabel(const TMainModel& model, int atom);

// Whether a keyword text kept with a structure is pw.x's.
bool IsQEKeyword(const std::vector<std::string>& lines);
