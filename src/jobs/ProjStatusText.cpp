/*
 * Turns a working folder's status and fetch strings into the texts shown in status cells, tooltips
 * and the output location column. The two helpers recognize the special end states, and the public
 * functions test them before their general case, so the END forms take precedence over plain
 * upper-casing.
 */
#include "jobs/ProjStatusText.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool IsEndPartFetched(const std::string& sStatus, const std::string& sFetch)
{
    return sStatus == "end" && sFetch == "part";
}

bool IsEndOnRemote(const std::string& sStatus, const std::string& sFetch)
{
    return sStatus == "calc_end" && sFetch == "no";
}

} // namespace

std::string WorkDirStatusText(const std::string& sStatus, const std::string& sFetch)
{
    if (IsEndPartFetched(sStatus, sFetch)) return "END(-)";
    if (IsEndOnRemote(sStatus, sFetch)) return "END(Rem)";
    // "calc_end" with any other fetch value collapses to "END"; "end" with "all" reaches the last
    // line and shows "END" through upper-casing.
    if (sStatus == "calc_end") return "END";
    return Upper(sStatus);
}

std::string WorkDirStatusHint(const std::string& sStatus, const std::string& sFetch)
{
    if (IsEndPartFetched(sStatus, sFetch)) return "END (Large output files left on remote server)";
    if (IsEndOnRemote(sStatus, sFetch)) return "END (All output files left on remote server)";
    return {};
}

std::string OutputLocationText(const std::string& sStatus, const std::string& sFetch, bool bLocalJob)
{
    if (sStatus != "end" && sStatus != "calc_end" && sStatus != "abort") return {};
    // A local job reads "Local" whatever its fetch state, because this test comes before the fetch
    // values are examined.
    if (bLocalJob || sFetch == "local") return "Local";
    if (sFetch == "no") return "Remote";
    if (sFetch == "part") return "Loc(Part)&Rem";
    if (sFetch == "all") return "Local&Remote";
    return {};
}

std::string SummaryText(const std::string& sStatusWhole) { return Upper(sStatusWhole); }
