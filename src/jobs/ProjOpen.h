#pragma once
#include <string>

class TMainModel;
class TProj;

// Creating and opening projects from a path, shared by the window and the
// batch front end.

// The rules for a new project's name; false after "Enter project name",
// "Project name entered is not allowed." or "Project name cannot contain spaces.".
bool CheckNewProjName(const std::string& sName);

// Makes "<sDir>/<sName>.zvpjdata/" with the project file "<sName>.zvpj" and
// the initial structure "temp.zvm" written from model, then loads it into
// proj. False after a message (proj unchanged).
bool CreateNewProj(const std::string& sDir, const std::string& sName, const TMainModel& model, TProj& proj);

enum class EProjOpenResult { Opened, Created, Failed };

// sPath names a project file "<dir>/<name>.zvpj": an existing file is opened
// as it is; else "<dir>/<name>.zvpjdata/<name>.zvpj" when that exists;
// otherwise the project <name> is created in <dir> with model as its
// initial structure. A relative path is taken from the working folder.
EProjOpenResult OpenOrCreateProj(const std::string& sPath, const TMainModel& model, TProj& proj);
// The file OpenOrCreateProj would open for sPath, or empty when it would create.
std::string ResolveExistingProjFile(const std::string& sPath);

// "Project: <file>, <n> working folders, status <SUMMARY>" ("-" without jobs).
std::string ProjReportLine(const TProj& proj);
