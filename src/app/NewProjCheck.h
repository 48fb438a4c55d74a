#pragma once
#include <string>

// Naming a new project: the name to propose and the checks of the
// new-project dialog's Save button.

// "project", or "project_<n>" for the first n whose <location>/<name>.zvpjdata
// is free; "project" again when none of 10000 is.
std::string ProposeProjName(const std::string& location);

// Every check of Save in turn, with its messages and questions: the name,
// the location, overwriting an existing project (whose folder is then
// deleted) and the path warnings. The path of the project file to create, or
// empty when the user has to stay in the dialog.
std::string ConfirmNewProj(const std::string& location, const std::string& name);
