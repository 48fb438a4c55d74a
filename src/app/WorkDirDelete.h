#pragma once
#include <functional>
#include <string>

class TProj;

// Deletes a working folder of proj from the disk and from the project, with
// the folders of the jobs that continued from it (they leave the tree with
// it), after asking. When currentFile lies in one of those folders,
// openInstead is called with the project's initial structure first; false
// there stops. True when everything went.
bool DeleteWorkDirAsking(TProj& proj, const std::string& sWorkDir, const std::string& currentFile,
                         const std::function<bool(const std::string& file)>& openInstead);

// Deletes the whole project folder of a project file after asking. False
// when the user declined or the folder could not be deleted.
bool DeleteProjAsking(const std::string& sFileProj);
