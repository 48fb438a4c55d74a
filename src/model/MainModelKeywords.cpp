// The keyword lines kept with a structure, split at the coordinate placeholder.
#include "model/MainModel.h"

#include <algorithm>

namespace {

std::vector<std::string>::const_iterator FirstPlaceholder(const std::vector<std::string>& lines)
{
    return std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("%ZV_COORD%") != std::string::npos || line.find("%ZV_XYZ%") != std::string::npos ||
               line.find("%ZV_ZMAT%") != std::string::npos;
    });
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

} // namespace

std::vector<std::string> TMainModel::GetStrList1() const { return {m_strList1.begin(), FirstPlaceholder(m_strList1)}; }

std::vector<std::string> TMainModel::GetStrList2() const
{
    const auto placeholder = FirstPlaceholder(m_strList1);
    if (placeholder == m_strList1.end()) return {};
    return {placeholder + 1, m_strList1.end()};
}

std::string TMainModel::GetStr1() const { return Joined(GetStrList1()); }

std::string TMainModel::GetStr2() const { return Joined(GetStrList2()); }
