#pragma once
#include <string>

// How job states are shown in project lists and the project tree.

// One working folder's status cell: "END(-)" for an end with part of the
// files fetched, "END(Rem)" for a calculation ended on the server with nothing
// fetched, "END" for any other "calc_end", otherwise the status upper-cased.
std::string WorkDirStatusText(const std::string& sStatus, const std::string& sFetch);
// Tooltip of the two special "END" forms; empty otherwise.
std::string WorkDirStatusHint(const std::string& sStatus, const std::string& sFetch);
// The "Output Location" cell, only for "end", "calc_end" and "abort":
// "Local", "Remote", "Loc(Part)&Rem" or "Local&Remote"; empty otherwise.
std::string OutputLocationText(const std::string& sStatus, const std::string& sFetch, bool bLocalJob);
// The project summary as lists show it ("RUN(1)", "ALL END").
std::string SummaryText(const std::string& sStatusWhole);
