#pragma once
#include "solvers/ParamCommon.h"

// A keyword set with no fields of its own, for sets nested inside another
// (a workflow step) and dialogs that need nothing more. Saves its dictionary.
class TParamCommon2 : public TParamCommon {
public:
    using TParamCommon::TParamCommon;
    // Everything of other: texts, file tag, key prefix, solver, items,
    // dictionary and ignored keys.
    explicit TParamCommon2(const TParamCommon& other) : TParamCommon(other.TrueText(), other.FalseText())
    {
        AssignSettings(other);
        Assign(other);
    }
    TParamCommon2(const TParamCommon2& other) : TParamCommon2(static_cast<const TParamCommon&>(other)) {}

    void AssignChild(const TParamCommon& other) override { Assign(other); }
    bool MatchChild(const TParamCommon& other) const override { return Match(other); }
    bool SaveChild(const std::string& fileName) const override { return Save(fileName, &Dict()); }
    bool LoadChild(const std::string& fileName) override { return Load(fileName); }
    void LoadSLChild(const std::vector<std::string>& lines, bool ask) override { LoadSL(lines, ask); }
};
