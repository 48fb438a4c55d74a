#pragma once
#include "jobs/RemoteProfile.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kProfileFileName = "zelvan_profile.ini";
inline constexpr const char* kDefaultProfileFileName = "default_profile.ini";

// A file is a profile file when it has a "[Profile1]" section.
bool IsRemoteProfileIniFile(const std::string& path);
// The profiles of a profile file in list order; nullopt after a message when
// the file cannot be read or is not a profile file. Missing values take the
// defaults, an unknown queue reads as "PBS", old script names map to their
// template files.
std::optional<std::vector<TRemoteProfile>> ReadProfiles(const std::string& path);
std::vector<TRemoteProfile> ParseProfiles(const std::string& text);
// Writes "[Profile1]", "[Profile2]", ... atomically. The password is written
// scrambled, or only as a mark when the keyring holds it.
bool SaveProfiles(const std::vector<TRemoteProfile>& profiles, const std::string& path);

// "g09x" -> "g09.x.txt", "~/g09.sh" -> "g09.sh.txt", ...; other names unchanged.
std::string MapOldScriptName(const std::string& script);

// The profile named sName, or nullopt.
std::optional<TRemoteProfile> GetProfileFromName(const std::vector<TRemoteProfile>& profiles, const std::string& sName);
// sName, or sName with " (n)" appended / its "(n)" counted up until no
// profile has it; nullopt after "ERROR: Failed to determine profile name.".
std::optional<std::string> GetServerProfileNameNoOverlap(const std::vector<TRemoteProfile>& profiles,
                                                         const std::string& sName);
// Moves the profile named sName to the top of the list (it is used most recently).
void MoveProfileToTop(std::vector<TRemoteProfile>& profiles, const std::string& sName);

// The user's profile file; a fresh installation gets a copy of the shipped
// default_profile.ini first (after "ERROR: RemoteJob\default_profile.ini was
// not found. Install zelvane again." when that is missing).
std::string GetUserProfileFile();
std::optional<std::vector<TRemoteProfile>> ReadUserProfiles();

// The stored form of a password: "" for none, else a format letter and the
// scrambled text. Scrambling is not encryption: it only keeps the password
// from being read at a glance.
std::string ScramblePassword(const std::string& password);
// nullopt for a text that is not a stored password.
std::optional<std::string> UnscramblePassword(const std::string& stored);
