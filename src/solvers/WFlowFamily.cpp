/*
 * Answers lookups on the workflow families: the task names in table order, the folder code of a
 * task, and the family whose key matches a -run key. Each lookup scans in order, so the first
 * match wins.
 */
#include "solvers/WFlowFamily.h"

std::vector<std::string> RWFlowFamily::TaskNames() const
{
    std::vector<std::string> names;
    for (const RWFlowTask& task : m_tasks) names.push_back(task.m_name);
    return names;
}

std::string RWFlowFamily::GetOptWorkDir(const std::string& task) const
{
    for (const RWFlowTask& t : m_tasks)
        if (t.m_name == task) return t.m_code;
    // A task missing from the table gets this code, so every such task shares it.
    return "OTHERS";
}

const RWFlowFamily* WFlowFamilyOf(const std::string& solverKey)
{
    for (const RWFlowFamily* family : {&MopacWFlowFamily(), &GaussianWFlowFamily(), &QEWFlowFamily()})
        if (family->m_key == solverKey) return family;
    return nullptr;
}
