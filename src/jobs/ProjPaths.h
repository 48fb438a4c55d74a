#pragma once
#include <string>
#include <vector>

// Names and places of projects on disk: the project folder "<name>.zvpjdata",
// the project file "<name>.zvpj" in it, and one working folder per job,
// "<prefix><k>_<CODE>_<option>", directly inside the project folder.

inline constexpr const char* kProjFileExt = ".zvpj";
inline constexpr const char* kProjDirExt = ".zvpjdata";
inline constexpr const char* kProjStructFile = "temp.zvm";

// The last component of a path; "a/b/" names b.
std::string LastPathComponent(const std::string& path);
// Whether the extension, lower-cased, is "zvpj" (the file need not exist).
bool IsProjFile(const std::string& path);
// A folder named like a working folder ("...<digits>_..._...") whose parent
// folder has the extension ".zvpjdata".
bool IsProjWorkDir(const std::string& path);
// The solver display name from the code in a working folder's name
// ("work12_QENEB_OTHERS": "Quantum ESPRESSO NEB"); empty when unknown.
std::string WorkDirToSolver(const std::string& path);
// The project file of the project a working folder belongs to; empty after
// "ERROR: <path> is not a working folder for a project".
std::string WorkDirToProjFile(const std::string& sWorkDir);
// The folder holding the project file.
std::string ProjFileToProjDir(const std::string& sFileProj);
// "<dir>/<name>.zvpjdata" and "<dir>/<name>.zvpjdata/<name>.zvpj".
std::string ProjDirOf(const std::string& sDir, const std::string& sName);
std::string ProjFileOf(const std::string& sDir, const std::string& sName);
// The first project file in a folder (by name); empty when there is none.
std::string GetProjFileIn(const std::string& sDir);
// Whether the project file exists as a regular file; no message.
bool CheckProjFileExists(const std::string& sFileProj);

// A name that may stand for one file or folder inside a project folder: not
// empty, not "." or "..", no "/" or "\", not absolute.
bool IsSafePathComponent(const std::string& name);
// A relative path below a folder: not absolute, no "\", no ".." component.
bool IsSafeRelativePath(const std::string& path);

// Workflow setting files "work<k>[-<any>].<ext>" of a folder, ordered by k
// (-1 when not a number), then by name. ext with or without the dot.
std::vector<std::string> GetListWorkflowSettingFile(const std::string& sDir, const std::string& ext);
// The index k of such a file.
int WorkflowSettingFileIndex(const std::string& path);
