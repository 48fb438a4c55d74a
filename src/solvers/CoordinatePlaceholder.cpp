#include "solvers/CoordinatePlaceholder.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <algorithm>

namespace {

bool HoldsPlaceholder(const std::string& line) { return line.find(kXyzPlaceholder) != std::string::npos; }

} // namespace

bool HasXyzPlaceholder(const std::vector<std::string>& keyword)
{
    return std::any_of(keyword.begin(), keyword.end(), HoldsPlaceholder);
}

std::string ExpandXyzPlaceholder(const std::vector<std::string>& keyword, const TMainModel& model)
{
    std::string text;
    for (const std::string& line : keyword) {
        if (!HoldsPlaceholder(line)) {
            text += line + "\n";
            continue;
        }
        for (int k = 0; k < model.GetAtomCount(); ++k) {
            const RAtom& atom = model.m_Atoms[k];
            if (atom.IsDummy()) continue;
            const RVector3& p = atom.GetPosition();
            text += "  " + atom.GetElement() + "  " + FormatFixed(p.x, 8) + "  " + FormatFixed(p.y, 8) + "  " +
                    FormatFixed(p.z, 8) + "\n";
        }
    }
    return text;
}
