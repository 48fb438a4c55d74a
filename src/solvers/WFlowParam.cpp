/*
 * Holds a workflow's steps and parameter scans and saves and loads them as text. Each step is a
 * keyword set of fixed workflow keys (task, the step it continues from, hand-edited keyword text)
 * plus a copy of the solver's keys. Each scan lists values that replace an alias in step values,
 * and the scans' value counts multiply into points. The file holds STEP blocks, a SCAN ON/OFF line
 * and SCANPARAM blocks. WFlowText writes it, and ParseWFlowLines reads it back using a prototype
 * step. Helpers also name the setting file after the job numbers it covers and find the file
 * covering a given working folder.
 */
#include "solvers/WFlowParam.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each block marker must stand alone on a line to be recognised on load. kScanOn is the only one
// matched as a prefix.
constexpr const char* kStepBegin = "#STEP_BEGIN";
constexpr const char* kStepEnd = "#STEP_END";
constexpr const char* kScanOn = "#SCAN ";
constexpr const char* kScanBegin = "#SCANPARAM_BEGIN";
constexpr const char* kScanEnd = "#SCANPARAM_END";

} // namespace

std::vector<std::string> SplitWFlowLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A trailing CR is dropped, so CRLF text splits the same as LF text. A last line without a
        // newline is still kept, and empty text gives no lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string WFlowLinesText(const std::vector<std::string>& lines)
{
    std::string text;
    // Every line, the last included, ends in a newline, so for lines without CR or newline inside,
    // SplitWFlowLines gives the same lines back.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// For example, index 2 gives %ZV_SCAN2%. ParseWFlowLines numbers scans from 1 in file order.
std::string TWFlowParamScan::GetAlias() const { return "%ZV_SCAN" + std::to_string(m_index) + "%"; }

std::vector<std::string> TWFlowParamScan::GetSLSave() const
{
    // The saved form is the keyword line followed by one line per value, which is how
    // ParseWFlowLines reads it back.
    std::vector<std::string> lines{m_keyword};
    lines.insert(lines.end(), m_values.begin(), m_values.end());
    return lines;
}

void TWFlowParamScan::Clear()
{
    m_keyword.clear();
    m_values.clear();
}

std::optional<std::vector<std::string>> WFlowStepValues(const std::string& minimum, const std::string& interval,
                                                        const std::string& count)
{
    const std::optional<double> lo = ParseDouble(minimum), step = ParseDouble(interval);
    const std::optional<long long> n = ParseInt(count);
    // This fails on unparsable text or on a count outside 1 to 100000. The interval may be zero or
    // negative.
    if (!lo || !step || !n || *n < 1 || *n > 100000) return std::nullopt;
    std::vector<std::string> values;
    // Each value is computed from the minimum rather than summed, so rounding does not build up.
    // For example, minimum 0.5, interval 0.25 and count 3 give 0.5, 0.75 and 1.0 before
    // formatting.
    for (long long i = 0; i < *n; ++i) values.push_back(FormatShortest(*lo + static_cast<double>(i) * *step));
    return values;
}

std::string CheckWFlowScans(const std::vector<TWFlowParamScan>& scans)
{
    // An empty list is an error here, so GenerateWFlow calls this only when there are scans.
    if (scans.empty()) return "No parameter was found. Click \"+\" to add parameter.";
    std::set<std::string> seen, duplicated;
    for (const TWFlowParamScan& scan : scans) {
        // The first scan with a problem decides the message, and duplicates are reported only
        // after every scan passes.
        if (scan.GetNumValues() == 0) return "Enter values for " + scan.GetKeyword();
        const auto blank = [](const std::string& v) { return TrimBlanks(v).empty(); };
        // A value made only of blanks counts as missing.
        if (scan.GetKeyword().empty() || std::any_of(scan.GetValues().begin(), scan.GetValues().end(), blank))
            return "Enter valid values for " + scan.GetKeyword();
        // A keyword seen before goes into duplicated, and std::set lists each such keyword once,
        // in sorted order.
        if (!seen.insert(scan.GetKeyword()).second) duplicated.insert(scan.GetKeyword());
    }
    if (duplicated.empty()) return {};
    std::string names;
    for (const std::string& name : duplicated) names += (names.empty() ? "" : ", ") + name;
    return "Duplicated variables (" + names + ") are not allowed";
}

int WFlowNumPoints(const std::vector<TWFlowParamScan>& scans)
{
    int points = 1;
    // A scan with no values counts as one value, so the product never drops to zero. For example,
    // counts 2, 0 and 3 give 6 points.
    for (const TWFlowParamScan& scan : scans) points *= std::max(scan.GetNumValues(), 1);
    return points;
}

std::vector<int> WFlowPointIndices(const std::vector<TWFlowParamScan>& scans, int point)
{
    std::vector<int> indices;
    for (const TWFlowParamScan& scan : scans) {
        // The point is split in mixed radix, with the first scan varying fastest. For example,
        // with counts 2 and 3, point 5 gives indices 1 and 2, and points 0 to 5 cover every pair
        // once.
        const int n = std::max(scan.GetNumValues(), 1);
        indices.push_back(point % n);
        point /= n;
    }
    return indices;
}

TCommonWFlowParam::TCommonWFlowParam(const TParamCommon& solverParam, const std::vector<std::string>& tasks)
{
    SetFileTag(solverParam.FileTag());
    // TASK defaults to the first task and offers the whole task list as choices. With no tasks it
    // starts empty.
    Add("TASK", tasks.empty() ? std::string() : tasks.front(), tasks, "Task of the step");
    Add("EXTENDFROM", "0", {}, "Step this one continues from (0: the one before)");
    const std::string memo(kHintVirtualMemo);
    Add("RAWPARAM", "", {}, memo);
    Add("PARAMBEFOREDETAIL", "", {}, memo);
    Add("MODIFYRAW", false);
    // The step's own keys win: a solver item of the same name is the
    // solver's business, set from the task.
    for (int i = 0; i < solverParam.GetNumItems(); ++i) {
        const TParamItem& item = *solverParam.GetItem(i);
        // Keys already added, namely TASK, EXTENDFROM, RAWPARAM, PARAMBEFOREDETAIL and MODIFYRAW,
        // are skipped and so never enter m_solverKeys.
        if (HasKey(item.m_strKey)) continue;
        // Values may hold aliases and "SAMEASPREV": no fixed choice list.
        Add(item.m_strKey, item.m_strValue, {}, item.IsMultiLine() ? memo : item.m_strHint);
        m_solverKeys.push_back(item.m_strKey);
    }
}

void TCommonWFlowParam::EditRawParam(const std::string& before, const std::string& edited)
{
    // Kept as lines, the keyword framework's own form of a multi-line value.
    const std::vector<std::string> editedLines = SplitWFlowLines(edited), beforeLines = SplitWFlowLines(before);
    // Edited text equal to the starting text counts as no edit, so the step goes back to its
    // simple settings. The comparison is on split lines, so line endings do not matter.
    if (editedLines == beforeLines) {
        DiscardRawParam();
        return;
    }
    // PARAMBEFOREDETAIL keeps the text the edit started from, alongside the edited text.
    SetVal("PARAMBEFOREDETAIL", beforeLines);
    SetVal("RAWPARAM", editedLines);
    SetVal("MODIFYRAW", true);
}

std::string TCommonWFlowParam::RawParamText() const
{
    // Splitting and rejoining turns CRLF endings and a missing final newline into LF lines that
    // each end in a newline.
    return WFlowLinesText(SplitWFlowLines(GetValStr("RAWPARAM")));
}

void TCommonWFlowParam::DiscardRawParam()
{
    // All three items are cleared together, so MODIFYRAW never stays set without its text.
    SetVal("PARAMBEFOREDETAIL", std::string());
    SetVal("RAWPARAM", std::string());
    SetVal("MODIFYRAW", false);
}

TCommonWFlowParam TCommonWFlowParam::WithoutRawParam() const
{
    // This is a copy, so the step itself keeps its hand edits.
    TCommonWFlowParam simple(*this);
    simple.DiscardRawParam();
    return simple;
}

bool TCommonWFlowParam::IsValid(int stepIndex, int numSteps)
{
    // The check runs between Initialize_IsValid and Finalize_IsValid, and the latter gives the
    // result.
    Initialize_IsValid(stepIndex);
    const std::string from = GetValStr("EXTENDFROM");
    // An empty EXTENDFROM counts as 0, meaning the step before.
    const std::optional<long long> n = ParseInt(from.empty() ? "0" : from);
    // EXTENDFROM may be 0 or the number of an earlier step, and the first step takes only 0. For
    // example, the third step (index 2) accepts 0, 1 and 2 and refuses 3.
    if (!n || *n < 0 || *n > stepIndex || (stepIndex == 0 && *n != 0))
        AddMsg_IsValid("Step " + std::to_string(stepIndex + 1) + " cannot continue from step " + from + " of " +
                       std::to_string(numSteps));
    return Finalize_IsValid();
}

bool UpdateLinkedConditions(std::vector<TCommonWFlowParam>& steps)
{
    // Steps are resolved in order from the already resolved previous step, so a chain of
    // SAMEASPREV copies the nearest concrete value. For example, opt, SAMEASPREV, SAMEASPREV ends
    // as opt three times.
    for (size_t s = 0; s < steps.size(); ++s)
        for (int i = 0; i < steps[s].GetNumItems(); ++i) {
            const std::string key = steps[s].GetItem(i)->m_strKey;
            if (steps[s].GetValStr(key) != kWFlowSameAsPrev) continue;
            // The first step has nothing to copy from, so a SAMEASPREV there stops generation.
            if (s == 0) {
                ShowMessage("ERROR: The first step cannot take " + std::string(kWFlowSameAsPrev) + " (" + key + ")",
                            EMsgType::Error);
                return false;
            }
            steps[s].SetVal(key, steps[s - 1].GetValStr(key));
        }
    return true;
}

int GetParentJobID(const std::vector<TCommonWFlowParam>& steps, int s)
{
    // -1 means no parent, which is the case for the first step.
    if (s <= 0) return -1;
    const int from = steps[static_cast<size_t>(s)].ExtendFrom();
    // An EXTENDFROM outside 1 to s falls back to the previous step. For example, for s = 3, a
    // value of 2 gives parent index 1, while 0 or 7 give 2.
    return from >= 1 && from <= s ? from - 1 : s - 1;
}

std::string WFlowSettingFileName(int numWorkDirs, int numJobs, const std::string& ext)
{
    // For example, 4 existing folders and 1 job give work5.zvpsmop, while 6 jobs give
    // work5-10.zvpsmop. ZVPSFileToID reads these numbers back.
    std::string name = "work" + std::to_string(numWorkDirs + 1);
    if (numJobs > 1) name += "-" + std::to_string(numWorkDirs + numJobs);
    return name + "." + ext;
}

std::optional<std::pair<int, int>> ZVPSFileToID(const std::string& path)
{
    static const std::regex range("^work([0-9]+)\\-([0-9]+)$"), single("^work([0-9]+)$");
    // Only the stem is matched, so the extension does not matter here.
    const std::string stem = fs::path(path).stem().string();
    std::smatch m;
    const auto number = [](const std::string& text) { return ParseInt(text); };
    if (std::regex_match(stem, m, range)) {
        const auto first = number(m[1]), last = number(m[2]);
        // work5-10 gives 5 and 10, and a last number above 1000000 gives nothing.
        if (first && last && *last <= 1000000) return std::pair{static_cast<int>(*first), static_cast<int>(*last)};
    } else if (std::regex_match(stem, m, single)) {
        // work5 gives 5 for both ends.
        if (const auto first = number(m[1]); first && *first <= 1000000)
            return std::pair{static_cast<int>(*first), static_cast<int>(*first)};
    }
    return std::nullopt;
}

std::optional<int> WorkDirJobNumber(const std::string& workDirName)
{
    // The job number is the run of digits that follows a non-digit and comes before the last two
    // underscore-separated parts. For example, "abc12_x_y" gives 12.
    static const std::regex pattern("^.*[^0-9]([0-9]+)_[^_]+_[^_]+$");
    std::smatch m;
    if (!std::regex_match(workDirName, m, pattern)) return std::nullopt;
    const std::optional<long long> n = ParseInt(m[1].str());
    if (!n || *n > 1000000) return std::nullopt;
    return static_cast<int>(*n);
}

std::string WorkDirToZVPSFile(const std::string& projDir, const std::string& workDirName)
{
    const std::optional<int> id = WorkDirJobNumber(workDirName);
    if (!id) {
        ShowMessage("Failed to obtain job id of current working folder.", EMsgType::Error);
        return {};
    }
    std::error_code ec;
    // A folder that cannot be read gives no entries instead of throwing. Files come in directory
    // order, and the first whose range holds the id wins.
    for (const fs::directory_entry& entry : fs::directory_iterator(projDir, ec)) {
        // Only regular files whose extension starts with .zvps are tried, so every family's
        // setting file matches.
        if (!entry.is_regular_file(ec) || entry.path().extension().string().rfind(".zvps", 0) != 0) continue;
        const auto range = ZVPSFileToID(entry.path().string());
        if (range && range->first <= *id && *id <= range->second) return entry.path().string();
    }
    ShowMessage("Failed to obtain proper working folders.", EMsgType::Error);
    return {};
}

std::string WFlowText(const std::vector<TCommonWFlowParam>& steps, const std::vector<TWFlowParamScan>& scans,
                      bool scanOn)
{
    std::string text;
    for (const TCommonWFlowParam& step : steps) {
        text += std::string(kStepBegin) + "\n";
        for (const std::string& line : step.SaveStr()) text += line + "\n";
        text += std::string(kStepEnd) + "\n";
    }
    // The SCAN line is written even without scans, with the flag as given.
    text += std::string(kScanOn) + (scanOn ? "ON" : "OFF") + "\n";
    for (const TWFlowParamScan& scan : scans) {
        text += std::string(kScanBegin) + "\n";
        for (const std::string& line : scan.GetSLSave()) text += line + "\n";
        text += std::string(kScanEnd) + "\n";
    }
    return text;
}

bool ParseWFlowLines(const std::vector<std::string>& lines, const TCommonWFlowParam& prototype, RWFlowSet& set)
{
    RWFlowSet read;
    std::vector<std::string> block;
    const char* open = nullptr;
    for (const std::string& line : lines) {
        // Only a begin marker outside a block opens one, and open then holds the end marker that
        // block expects.
        if (!open && (line == kStepBegin || line == kScanBegin)) {
            open = line == kStepBegin ? kStepEnd : kScanEnd;
            block.clear();
        } else if (open && line == open) {
            // Comparing pointers works because open only ever points at one of the two constants.
            if (open == kStepEnd) {
                // Each step starts as a copy of the prototype before the block is loaded into it.
                read.m_steps.push_back(prototype);
                read.m_steps.back().LoadSL(block, false);
            } else if (!block.empty()) {
                read.m_scans.emplace_back(block.front(), std::vector<std::string>(block.begin() + 1, block.end()),
                                          static_cast<int>(read.m_scans.size()) + 1);
            }
            open = nullptr;
        } else if (open) {
            // Inside a block every line is content, including begin markers.
            block.push_back(line);
        } else if (line.rfind(kScanOn, 0) == 0) {
            read.m_scanOn = line.substr(std::string(kScanOn).size()) == "ON";
        }
    }
    // Text with no step, or with a block left open, is refused, and set is left as it was.
    if (read.m_steps.empty() || open) return false;
    set = std::move(read);
    return true;
}

bool SaveWFlowFile(const std::string& path, const std::vector<TCommonWFlowParam>& steps,
                   const std::vector<TWFlowParamScan>& scans, bool scanOn)
{
    // The text goes through WriteFileAtomically, so a failed save is reported after a message.
    if (WriteFileAtomically(path, WFlowText(steps, scans, scanOn))) return true;
    ShowMessage("ERROR: Failed to save " + path, EMsgType::Error);
    return false;
}

bool LoadWFlowFile(const std::string& path, const TCommonWFlowParam& prototype, std::vector<TCommonWFlowParam>& steps,
                   std::vector<TWFlowParamScan>& scans, bool& scanOn)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        ShowMessage("ERROR: Failed to read " + path, EMsgType::Error);
        return false;
    }
    RWFlowSet set;
    if (!ParseWFlowLines(SplitWFlowLines(text), prototype, set)) {
        ShowMessage("ERROR: " + path + " holds no complete workflow", EMsgType::Error);
        return false;
    }
    // The outputs change only after a complete parse.
    steps = std::move(set.m_steps);
    scans = std::move(set.m_scans);
    scanOn = set.m_scanOn;
    return true;
}
