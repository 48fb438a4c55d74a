#pragma once
#include "jobs/JobScript.h"

#include <optional>
#include <string>
#include <vector>

// Job script templates: "*.txt" files in the user's "RemoteJob" folder
// (shipped ones in the system "RemoteJob" folder). A template carries the
// lines "#ZV_SCRIPT_HEADER" and "#ZV_SCRIPT_BODY" and a "#ZV VERSION" line.

std::string GetPathTemplateScript(const std::string& name);
// User templates, then shipped ones not shadowed by a user one; sorted.
std::vector<std::string> GetTemplateScriptList();

// The version on the "#ZV VERSION" line; empty when there is none.
std::string GetVersionCustomScript(const std::vector<std::string>& lines);
// Dotted versions compared number by number ("11.10.0" is newer than "11.3.2").
bool CheckVersionNewerOrEqualTo(const std::string& version, const std::string& minimum);
// Empty when the template may be used; else the message that refuses it.
// Old variables only warn: warning gets "Warning: The script file has $np
// or $id and they are no longer supported.".
std::string CheckValidCustomScript(const std::vector<std::string>& lines, const std::string& minimumVersion,
                                   std::string& warning);
// The lines between "#ZV_SCRIPT_HEADER" and "#ZV_SCRIPT_BODY" removed (the
// markers too); lines before the header (directives for the queue) and the
// body stay.
std::vector<std::string> RemoveZvScriptHeader(const std::vector<std::string>& lines);
// The script a job runs from a template: the template's lines before its
// header, the program's header for the queue, then the template's body, all
// aliases replaced. nullopt after "ERROR: Template script (<name>) was not
// found" or a refusal.
std::optional<std::vector<std::string>> SetStrTemplateScriptForRun(const std::string& name, EJobType queue,
                                                                   const RJobAliases& aliases,
                                                                   const std::string& minimumVersion);
// A new user template; false after "<name> already exists in user preference
// folder. Enter a different name." or a write failure.
bool SaveRemoteScriptTemplate(const std::string& name, const std::vector<std::string>& lines);
// The user's copy of a template to edit: a shipped template is copied into
// the user's "RemoteJob" folder first, so the shipped file stays as it was.
// Empty after a message when the template is missing or cannot be copied.
std::string GetTemplateScriptForEditing(const std::string& name);
