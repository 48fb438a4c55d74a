#pragma once
#include <string>

// The steps every run takes before it touches a structure: derived
// constants, the user's folders and the instance's temporary folder, the
// debug log, the settings, program paths and the element table. False
// (after a message) when the user's folders cannot be created.
bool InitializeCore(bool silent);

// Loads a structure file through the open dispatcher, or a structure
// snapshot (.zvb), into the model; false after a message, with the model
// unchanged.
class TAnimationModel;
class TMainModel;
bool LoadStructure(const std::string& path, TMainModel& model);
// The same, a multi-frame file (or a trajectory with its structure beside
// it) filling anim with its frames and showing the first; anim is emptied
// for a single structure.
bool LoadStructure(const std::string& path, TMainModel& model, TAnimationModel& anim);

// Saves through the writer of the path's extension; on success the model
// takes the path and is unmodified. False after a message.
bool SaveStructure(const std::string& path, TMainModel& model);

// The settings file was last written by no known version ("UNKNOWN"): the
// first start of this one.
bool IsFirstStartOfThisVersion();
// Takes every value of an earlier installation's "zvset.ini". False, after a
// message, when it is no settings file; the current values then stay.
bool ImportSettings(const std::string& path);
// From now on the settings file says this version wrote it.
void StampSettingsVersion();
