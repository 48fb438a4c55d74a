#pragma once
#include "solvers/ParamCommon.h"

#include <map>
#include <string>
#include <vector>

// The Gaussian keyword set: every route, Link 0 and title item of the set-up
// dialog, turned into a keyword text (the input with a coordinate
// placeholder line) and parsed back from one.
class TGaussianParam : public TParamCommon {
public:
    static constexpr const char* kDefaultFile = "gauss_default.zvx";

    using RBinding = RParamBinding;
    using TBindings = TParamBindings;

    // nproc: the program-wide processor count, NPROC's declared default.
    explicit TGaussianParam(int nproc = 1, TBindings bindings = {});
    TGaussianParam(const TGaussianParam& other) : TGaussianParam(other.m_nproc, other.m_bindings) { Assign(other); }

    void AssignChild(const TParamCommon& other) override { Assign(other); }
    bool MatchChild(const TParamCommon& other) const override { return Match(other); }
    bool SaveChild(const std::string& fileName) const override { return Save(fileName, &Dict()); }
    bool LoadChild(const std::string& fileName) override { return Load(fileName); }
    void LoadSLChild(const std::vector<std::string>& lines, bool ask) override { LoadSL(lines, ask); }

    // Link 0, wrapped route, title and charge/multiplicity lines.
    std::vector<std::string> GetKeywordBase() const;
    // The complete keyword text: the base, the placeholder line ("%ZV_XYZ%"
    // or "%ZV_ZMAT%"; none with geom=check) and the text after the coordinates.
    std::vector<std::string> GetKeyword() const;
    // Items from a keyword text and the text after its coordinates.
    void SetFromKeyword(const std::vector<std::string>& text, const std::vector<std::string>& text2);
    // Items from a stored keyword text: what comes before its placeholder
    // line, and after it without its first empty line.
    void SetFromStoredKeyword(const std::vector<std::string>& keyword);
    // The route as one line, as GetKeywordBase wraps it.
    std::string GetRoute() const;
    // The last title line.
    std::string GetSample() const;

    // Semi-empirical and ZINDO methods take no basis set.
    static bool DoNeedBasis(const std::string& method);
    static std::vector<std::string> GetInitialKeyword(int nproc);
    // "gauss_default.zvx" of folder when it exists, else the initial text.
    static std::vector<std::string> GetKeywordDefault(const std::string& folder, int nproc);
    // The set from the default keyword text.
    void Reset(const std::string& folder);

private:
    int m_nproc;
    TBindings m_bindings;
    void DeclareItems();
    void AddItem(const std::string& key, const std::string& value, std::vector<std::string> choices = {},
                 bool memo = false);
};

// Whether a stored keyword text is Gaussian's: a Link 0 or route line comes
// before any other solver's marker.
bool IsGaussianKeyword(const std::vector<std::string>& lines);
