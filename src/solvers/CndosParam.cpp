#include "solvers/CndosParam.h"
#include "fileio/TextRecords.h"
#include "model/NumberText.h"
#include "solvers/CoordinatePlaceholder.h"

namespace {

constexpr std::string_view kTitleWord = "CNDO/S";
// Control words and the items they set, in the order they are written.
const std::vector<std::pair<std::string, std::string>> kControls{
    {"CHARGE", "CHARGE"}, {"MULT", "MULT"}, {"SPIN", "SPIN"}, {"NCI", "NCI"}, {"NSTATES", "NSTATES"}};

} // namespace

TCndosParam::TCndosParam()
{
    SetSolver(ERemoteSolver::SOLVER_CNDOS);
    SetFileTag("cndset");
    Add("TITLE", "Zelvane", {}, "Title of the job");
    Add("CHARGE", "0", {}, "Charge");
    Add("MULT", "1", {}, "Spin multiplicity");
    Add("SPIN", "BOTH", {"SINGLET", "TRIPLET", "BOTH"}, "Excited states of which spin the CI computes");
    Add("NCI", "10", {}, "Occupied and virtual orbitals each that enter the CI");
    Add("NSTATES", "10", {}, "Excited states printed per spin");
    Add("OTHERS", "", {}, "Further control words, as KEY=VALUE");
}

std::vector<std::string> TCndosParam::GetKeyword() const
{
    std::string control;
    for (const auto& [word, key] : kControls) control += (control.empty() ? "" : " ") + word + "=" + GetValStr(key);
    if (!GetValStr("OTHERS").empty()) control += " " + GetValStr("OTHERS");
    return {std::string(kTitleWord) + " " + GetValStr("TITLE"), control, std::string(kXyzPlaceholder), "END"};
}

void TCndosParam::SetFromKeyword(const std::vector<std::string>& lines)
{
    SetDefaultAll();
    std::string others;
    for (const std::string& line : lines) {
        if (line.starts_with(kTitleWord)) {
            SetVal("TITLE", std::string(TrimBlanks(std::string_view(line).substr(kTitleWord.size()))));
            continue;
        }
        if (line.find('=') == std::string::npos || line.find(kXyzPlaceholder) != std::string::npos) continue;
        for (const std::string_view word : SplitTokens(line)) {
            const size_t eq = word.find('=');
            const std::string key(word.substr(0, eq));
            bool known = false;
            for (const auto& [control, item] : kControls)
                if (eq != std::string_view::npos && control == key) {
                    SetVal(item, std::string(word.substr(eq + 1)));
                    known = true;
                }
            if (!known) others += (others.empty() ? "" : " ") + std::string(word);
        }
    }
    SetVal("OTHERS", others);
}

std::vector<std::string> GetCndosKeywordDefault() { return TCndosParam().GetKeyword(); }

bool SaveCndosUsedSet(const std::vector<std::string>& keyword, const std::string& file)
{
    TCndosParam param;
    param.SetFromKeyword(keyword);
    return param.SaveChild(file);
}
