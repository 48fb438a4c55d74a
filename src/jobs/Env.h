#pragma once
#include "jobs/Settings.h"

#include <array>
#include <string>

// What every part asks of the installation: folders, the single-instance
// check, the per-instance temporary folder, language, time-out, the
// warnings that can be silenced, and silent runs.
//
// Folders: shipped data under <executable>/../share/zelvane/; the user's
// preferences under $XDG_CONFIG_HOME/zelvane/ and data under
// $XDG_DATA_HOME/zelvane/; temporary folders under $XDG_RUNTIME_DIR/zelvane/
// (or $TMPDIR/zelvane-<uid>/). ZELVANE_HOME=<dir> puts preferences, data and
// temporary folders under one folder (UserPref/, UserData/, tmp/).
class TEnv {
public:
    static constexpr int kWarningCount = REnvironmentSettings::kHideMessageFlagCount;

    // Creates the user's folders, takes part in the single-instance lock
    // (held until the process ends) and sets up the temporary folder. False after a message when a
    // folder cannot be created.
    static bool Initialize();
    // Removes stale "zv_tmp_*" folders when no other instance runs, then
    // creates this instance's "zv_tmp_<n>". Part of Initialize.
    static bool InitializeTmpDir();
    // The same for this instance's undo-stack folder "zv_stack_<n>", n from 0.
    static bool InitializeStackDir();
    static bool IsAnotherInstanceRunning();
    // Removes this instance's temporary and undo-stack folders (at exit).
    static void RemoveInstanceFolders();

    // The user's settings file "zvset.ini" in the preference folder. Loading
    // never writes; missing or malformed values take their defaults.
    static bool LoadSettings();
    static bool SaveSettings();
    static TSettingsFile& Settings();

    static std::string GetZVSystemPath();
    static std::string GetBinPath();
    static std::string GetJMQueuePath();
    static std::string GetRemoteJobPath();
    static std::string GetZVXPath();
    static std::string GetZVSystemZVYPath();
    static std::string GetUserPrefPath();
    static std::string GetUserDataPath();
    static std::string GetUserZVYPath();
    static std::string GetManualPath();
    static std::string GetSamplePath();
    static std::string GetFermiSurferPath();
    static std::string GetPolymerPath();
    static std::string GetRuntimePath();
    static std::string GetTmpPath();
    static std::string GetStackPath();
    static int GetStackNumber();
    static std::string GetJMexePath();

    // 0 automatic (Japanese when the user's locale is Japanese), 1 Japanese, 2 English.
    static void SetLang(int n);
    static int GetLang();
    static bool IsLangJP();
    // Whether a locale name such as "ja_JP.UTF-8" is Japanese.
    static bool IsJapaneseLocale(const std::string& locale);

    static int GetTimeoutMS();

    // Warnings that the user can silence; id 0..18.
    static std::string GetMsg(int id);
    static bool GetFlagHideMsg(int id);
    static void SetFlagHideMsg(int id, bool b);
    static void SetHideAllWarnings(bool b);
    // True at once when silenced; otherwise shows the warning (its box sets the
    // flag), asks "Do you want to continue?" and is true only for Yes.
    static bool AskContinueIfFlagFalse(int id);
    // Shows the warning unless silenced.
    static void ShowMsgIfFlagFalse(int id);

    static void SetSilentRun(bool b);
    static bool IsSilentRun();
    static void WritelnConsole(const std::string& line);

    // The diagnostic block for the debug log: program, computer, user,
    // address, memory, platform.
    static std::string GetDiagnostics();
};
