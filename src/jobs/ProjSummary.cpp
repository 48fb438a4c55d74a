// What lists, the tree and tooltips show about a whole project.
#include "jobs/Env.h"
#include "jobs/Proj.h"
#include "jobs/ProjStatusText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

std::string TProj::GetStatusWhole() const
{
    // as_const selects the const GetAllNodes overload. The list includes the root, so a size of 1
    // means there are no working folders and the summary is empty.
    const std::vector<const TWorkDirNode*> nodes = std::as_const(*m_RootNode).GetAllNodes();
    if (nodes.size() == 1) return {};
    const auto count = [&](auto&& pred) { return std::count_if(nodes.begin(), nodes.end(), pred); };
    const std::string folders = std::to_string(nodes.size() - 1);
    // Precedence is run, then abort, then pending: a single running folder hides any aborted ones,
    // so 1 running and 2 aborted give "run(1)" with no total.
    if (const auto run = count([](const TWorkDirNode* n) { return n->m_sJobStatus == "run"; }); run > 0)
        return "run(" + std::to_string(run) + ")";
    if (const auto abort = count([](const TWorkDirNode* n) { return n->m_sJobStatus == "abort"; }); abort > 0)
        return "abort(" + std::to_string(abort) + "/" + folders + ")";
    const TWorkDirNode* root = m_RootNode.get();
    // Every non-root folder not in "end" or "calc_end" counts as pending; with 3 folders, one
    // ended and two in other states give "pend(2/3)".
    const auto pend = count([root](const TWorkDirNode* n) {
        return n != root && n->m_sJobStatus != "end" && n->m_sJobStatus != "calc_end";
    });
    if (pend > 0) return "pend(" + std::to_string(pend) + "/" + folders + ")";
    return "all end";
}

std::string TProj::GetStrSolverList() const
{
    std::vector<std::string> solvers;
    for (const TWorkDirNode* node : std::as_const(*m_RootNode).GetAllNodes()) {
        const std::string name(SolverDisplayName(node->m_Solver));
        // Keeps first-seen order and drops duplicates and empty names, so two folders of one
        // solver list it once.
        if (node != m_RootNode.get() && !name.empty() &&
            std::find(solvers.begin(), solvers.end(), name) == solvers.end())
            solvers.push_back(name);
    }
    std::string list;
    // Joins with commas and no spaces; with no solvers the result is an empty string.
    for (const std::string& solver : solvers) list += (list.empty() ? "" : ",") + solver;
    return list;
}

// Each node carries the columns its children's lines start with: a bar
// under every ancestor that still has a later sibling.
std::vector<std::string> TProj::GetStrWorkDirTree() const
{
    // One node still to print, together with the prefix it inherited from its ancestors.
    struct RPending {
        const TWorkDirNode* node;
        std::string columns; // of the node's own line, without its connector
        bool bLast;          // no later sibling
    };
    std::vector<std::string> lines;
    std::vector<RPending> pending;
    const auto pushChildren = [&pending](const TWorkDirNode& parent, const std::string& columns) {
        // Children are pushed last-first so that the first child is popped first and the tree
        // prints in preorder.
        for (int i = parent.ChildCount() - 1; i >= 0; --i)
            pending.push_back({&parent.Child(i), columns, i == parent.ChildCount() - 1});
    };
    pushChildren(*m_RootNode, "");
    while (!pending.empty()) {
        const RPending item = pending.back();
        pending.pop_back();
        // For root children A (which has child C) and B, the lines come out as "┣ A", "┃┗ C" and
        // "┗ B".
        lines.push_back(item.columns + (item.bLast ? "┗" : "┣") + " " + item.node->m_sName);
        // Under a last child the column is a space, otherwise a bar, because the parent's branch
        // continues below.
        pushChildren(*item.node, item.columns + (item.bLast ? " " : "┃"));
    }
    return lines;
}

namespace {

std::string FormatCreated(std::time_t created)
{
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&created, &tm);
    char text[64];
    // Japanese settings get a numeric year/month/day form; other settings get the month
    // abbreviation first. Both forms use zero-padded hours and minutes.
    if (TEnv::IsLangJP())
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min);
    else
        std::snprintf(text, sizeof text, "%s %d, %04d %02d:%02d", kMonths[static_cast<size_t>(tm.tm_mon)],
                      tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
    return text;
}

// The birth time where the file system keeps one, else the last change.
std::time_t CreationTime(const std::string& path)
{
    struct statx info{};
    // Asks for both birth and modification times; if the call fails, the result is 0.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return 0;
    // stx_mask shows which fields the file system filled in; without a birth time, the
    // modification time is used.
    return static_cast<std::time_t>((info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec);
}

} // namespace

std::string FormatHintMsg(const TProj& proj, std::time_t created)
{
    // Each label is padded to a common column, and the status is upper-cased through SummaryText.
    return "Project    : " + proj.GetProjName() + "\n" +
           "Status     : " + SummaryText(proj.GetStatusWhole()) + "\n" +
           "# working folders: " + std::to_string(proj.GetNumWorkDir()) + "\n" +
           "Solver     : " + proj.GetStrSolverList() + "\n" +
           "Created    : " + FormatCreated(created) + "\n" +
           "Path       : " + proj.GetFileProj() + "\n" +
           "Description: " + proj.GetDesc();
}

std::string GetHintMsg(const std::string& sFileProj)
{
    TProj proj;
    // A project file that cannot be read gives an empty hint rather than a partial one.
    if (!proj.ReadFile(sFileProj)) return {};
    return FormatHintMsg(proj, CreationTime(sFileProj));
}
