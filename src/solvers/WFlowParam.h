#pragma once
#include "solvers/ParamCommon2.h"

#include <optional>
#include <string>
#include <vector>

// The keyword that scans structures: its values are animation frames 1 … n.
inline constexpr const char* kWFlowScanStruct = "%ZV_STRUCT%";
inline constexpr const char* kWFlowSameAsPrev = "SAMEASPREV";

// One scanned parameter: a keyword, the alias "%ZV_SCAN<n>%" that stands for
// its value in the steps, and its values.
class TWFlowParamScan {
public:
    TWFlowParamScan() = default;
    TWFlowParamScan(std::string keyword, std::vector<std::string> values, int index)
        : m_keyword(std::move(keyword)), m_values(std::move(values)), m_index(index) {}

    const std::string& GetKeyword() const { return m_keyword; }
    // "%ZV_SCAN" + 1-based index + "%".
    std::string GetAlias() const;
    int GetNumValues() const { return static_cast<int>(m_values.size()); }
    const std::string& GetValue(int i) const { return m_values.at(static_cast<size_t>(i)); }
    const std::vector<std::string>& GetValues() const { return m_values; }
    // The keyword, then the values, one a line.
    std::vector<std::string> GetSLSave() const;
    void Assign(const TWFlowParamScan& other) { *this = other; }
    void Clear();

private:
    std::string m_keyword;
    std::vector<std::string> m_values;
    int m_index = 1;
};

// "Enter Step": min + i × interval for i = 0 … n−1; nullopt when a text is
// not a number or n is below 1.
std::optional<std::vector<std::string>> WFlowStepValues(const std::string& minimum, const std::string& interval,
                                                        const std::string& count);
// The checks of the scan table; empty when valid, else the first message.
std::string CheckWFlowScans(const std::vector<TWFlowParamScan>& scans);
// Number of scan points: the product of the value counts (1 without scans).
int WFlowNumPoints(const std::vector<TWFlowParamScan>& scans);
// The value index of each scan parameter at point p: the first parameter
// varies fastest.
std::vector<int> WFlowPointIndices(const std::vector<TWFlowParamScan>& scans, int point);

// One step: the solver's keyword set plus TASK, EXTENDFROM, RAWPARAM,
// PARAMBEFOREDETAIL and MODIFYRAW.
class TCommonWFlowParam : public TParamCommon2 {
public:
    // The solver's items with their current values, and the task choices.
    TCommonWFlowParam(const TParamCommon& solverParam, const std::vector<std::string>& tasks);
    TCommonWFlowParam(const TCommonWFlowParam& other) : TParamCommon2(other), m_solverKeys(other.m_solverKeys) {}
    TCommonWFlowParam& operator=(const TCommonWFlowParam& other)
    {
        AssignSettings(other);
        Assign(other);
        m_solverKeys = other.m_solverKeys;
        return *this;
    }

    // The keys of the solver's own items, in order.
    const std::vector<std::string>& SolverKeys() const { return m_solverKeys; }
    // 1-based step this one continues from; 0 for the one before.
    int ExtendFrom() const { return GetValInt("EXTENDFROM", 0); }
    // The keyword text was edited by hand and stands in for the simple settings.
    bool IsRawModified() const { return GetValBool("MODIFYRAW"); }
    // The detailed editor closed on edited, opened on before (the text of the
    // simple settings); modified only when they differ.
    void EditRawParam(const std::string& before, const std::string& edited);
    // The hand-edited keyword text, one "\n" after each line.
    std::string RawParamText() const;
    // Drops the hand edits: the simple settings rule again.
    void DiscardRawParam();
    // A copy without the hand edits, for the text its simple settings make.
    TCommonWFlowParam WithoutRawParam() const;
    bool IsValid(int stepIndex, int numSteps);

private:
    std::vector<std::string> m_solverKeys;
};

// Replaces each "SAMEASPREV" by the value of the step before; false after a
// message when the first step holds one.
bool UpdateLinkedConditions(std::vector<TCommonWFlowParam>& steps);
// 0-based step that step s continues from; -1 for the first step.
int GetParentJobID(const std::vector<TCommonWFlowParam>& steps, int s);

// "work" + first [+ "-" + last] + "." + ext for jobs made after numWorkDirs
// working folders.
std::string WFlowSettingFileName(int numWorkDirs, int numJobs, const std::string& ext);
// The range of job numbers a setting file name stands for.
std::optional<std::pair<int, int>> ZVPSFileToID(const std::string& path);
// The job number of a working folder name "<prefix><n>_<code>_<task>".
std::optional<int> WorkDirJobNumber(const std::string& workDirName);
// Among the "*.zvps*" files of the project folder, the one whose range holds
// the working folder's number; empty after a message.
std::string WorkDirToZVPSFile(const std::string& projDir, const std::string& workDirName);

// Steps and scans as one workflow setting file or preset holds them.
struct RWFlowSet {
    std::vector<TCommonWFlowParam> m_steps;
    std::vector<TWFlowParamScan> m_scans;
    bool m_scanOn = false;
};
std::string WFlowText(const std::vector<TCommonWFlowParam>& steps, const std::vector<TWFlowParamScan>& scans,
                      bool scanOn);
// Reads the text of WFlowText, steps into copies of prototype; false when it
// holds no complete workflow.
bool ParseWFlowLines(const std::vector<std::string>& lines, const TCommonWFlowParam& prototype, RWFlowSet& set);
// Lines without their end-of-line marks.
std::vector<std::string> SplitWFlowLines(const std::string& text);
// The editor's form of keyword lines: one "\n" after each.
std::string WFlowLinesText(const std::vector<std::string>& lines);

// The setting file: steps and scans. SaveWFlowFile is false after a message.
bool SaveWFlowFile(const std::string& path, const std::vector<TCommonWFlowParam>& steps,
                   const std::vector<TWFlowParamScan>& scans, bool scanOn);
// Reads steps into copies of prototype; false after a message.
bool LoadWFlowFile(const std::string& path, const TCommonWFlowParam& prototype, std::vector<TCommonWFlowParam>& steps,
                   std::vector<TWFlowParamScan>& scans, bool& scanOn);
