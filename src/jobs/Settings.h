#pragma once
#include "jobs/IniFile.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The program-wide settings kept in zvset.ini. Defaults marked "ours" are our
// own choice; the others are the values the settings file has always used.

struct RFileSettings {
    bool m_saveAsXyz = true;
    bool m_useBalloonForSmiles = true;
    int m_projLoc = 0;
    int m_maxRecentFiles = 10; // ours
    std::string m_savedPathSaveDlg;
    bool m_oneTwoBondForMolSave = false;
    bool m_expandCifWithPymatgen = false; // ours: pymatgen (Python of the program paths) expands CIF files first
    std::string m_version = "UNKNOWN";
    bool operator==(const RFileSettings&) const = default;
};

struct REditSettings {
    bool m_keepZMatrixConnectivity = false;
    bool m_markPastedAtom = true;
    double m_bondFactor = 1.15;  // ours
    int m_zMatrixLimit = 1000;   // ours
    int m_bondLimit = 100000;    // ours
    bool m_changeSeedEveryTime = false;
    bool m_sortFragment = false;
    bool m_showOldFragment = false;
    bool m_showLabelToolbar = true;
    bool m_showContextMenu = true;
    bool m_keepFragmentCharge = false;
    // Element pairs never bonded automatically, e.g. "Na-Cl".
    std::vector<std::string> m_bondExceptions;
    bool operator==(const REditSettings&) const = default;
};

// The per-preset keys; in the file each follows the preset's name and a blank
// ("Default RGB Back").
inline constexpr std::array<std::string_view, 48> kViewPresetKeys = {
    "Name", "RGB Bond", "RGB Back", "RGB Back 3D", "RGB Text", "Draw Mesh", "Annotation Type",
    "Draw Charge Text", "Draw Charge Graph", "Draw Dummy Atom", "Draw Information", "Draw Mark",
    "Draw OptFlag", "Draw Axis", "Draw Coordinate", "Draw Multi Bond", "Draw Gradient", "Draw Dipole",
    "Charge Scale", "Charge Scale Log", "Draw Axis Kind", "Draw Annotation Font", "Draw Annotation Pos",
    "Draw Annotation Background", "Draw Annotation Border", "Color Set", "Fog Density", "Show Both Sides",
    "Max Both Sides", "Both Sides Opaque", "Keyword Font Size", "Min Num Atom Wire Zoom", "Time Wire Zoom",
    "Min Num Atom Wire", "Scroll Speed", "View Center After Open", "ShowInfoCell", "ShowInfoVolume",
    "ShowInfoCharge", "Space Fill", "Perspective", "Fog", "Fog Minimum Atom", "Specular", "Pack PBC",
    "Transparency", "Patent View", "Show Keyword Area"};

// A named look of the 3D view. The values stay text, keyed by the entries of
// kViewPresetKeys; the view interprets them. The file has no list of presets:
// each is found by its "<name> Name" key.
struct RViewPreset {
    std::string m_name;
    std::map<std::string, std::string> m_values;
    bool operator==(const RViewPreset&) const = default;
};

struct RViewSettings {
    std::string m_selectedViewPreset = "Default"; // ours
    int m_numViewPreset = 0;
    int m_numViewPresetOrig = 0; // ours
    int m_mainWidth = 1200;      // ours
    int m_mainHeight = 800;      // ours
    bool m_showCoordArea = true;
    int m_projTreeWidth = 200;    // ours
    int m_recentProjWidth = 200;  // ours
    int m_projAreaWidth = 250;    // ours
    int m_coorAreaWidth = 350;    // ours
    int m_recentProjHeight = 150; // ours
    int m_workDirHeight = 150;    // ours
    bool m_showCoordOpt = false;
    bool m_showCoordName = false;
    bool m_showCoordCharge = false;
    int m_atomListLimit = 10000;    // ours
    int m_atomListAnimLimit = 1000; // ours
    int m_timeHintMsec = 100;
    int m_sizeHint = 10;
    std::vector<RViewPreset> m_presets;
    bool operator==(const RViewSettings&) const = default;
};

struct RCalculationSettings {
    std::string m_toolbarSolver = "MOPAC";
    bool m_mopacRunWithJM = false;
    bool m_runWithJM = true;
    int m_maxNumberOfJobs = 99;
    int m_jmMaxCores = 1;                   // ours: cores the job manager fills at a time
    std::string m_jmAccessWord = "zvjm2026acc"; // ours: the word the job manager is started with
    int m_jmIdleSeconds = 30;               // ours: the job manager exits after this long without work
    int m_fileTransferAttempts = 5;
    int m_gamessCpuNumber = 1;
    int m_gaussianNproc = 1;
    bool m_nwchemMpi = false;
    int m_nwchemCpuNumber = 1;
    int m_gromacsNumThreads = 1;
    int m_gromacsNumProcs = -1;
    bool m_gromacsDetailParallel = false;
    int m_gromacsNumThreadMpi = 1;
    int m_gromacsNumOpenMp = 1;
    int m_lammpsNumProcs = -1;
    int m_modylasNumProcs = 8;
    std::string m_lammpsMpiComm;
    std::string m_lammpsMpiOpt = "-localonly %ZV_NUM_PROC%";
    std::string m_qeMpiComm;
    std::string m_qeMpiOpt = "-localonly %ZV_NUM_PROC%";
    std::string m_qePseudoDir;
    std::string m_qeRismMolDir; // ours
    int m_qeNumberCpu = -1;
    std::string m_qeDefaultSuffix = ".pwin";    // ours
    std::string m_openmxDefaultSuffix = ".dat"; // ours
    int m_openmxNumThreads = 1;
    int m_openmxNumProcs = 1;
    int m_akaikkrNumThreads = 1;
    std::string m_dftbParamDir; // ours
    bool m_useGnuplot = false;
    bool m_attachPrefixRemoteDir = true;
    bool m_sleepAfterRun = false;
    int m_sleepTimeAfterRun = 5;
    double m_spglibTol = 0.0001;
    int m_minNatomWarnSpglib = 10000;
    bool m_modChargeAmb = true;
    bool m_runCygwinNwLmpQe = false;
    bool m_groPostDouble = false;
    bool operator==(const RCalculationSettings&) const = default;
};

struct RMDSettings {
    std::string m_monomerFolder; // ours
    std::string m_polymerFolder; // ours
    std::string m_waterModel = "3-site (SPC/E)"; // ours: label of the water the cell builder packs
    std::string m_forceField = "oplsaa";         // ours: GROMACS force-field folder without ".ff"
    std::string m_packmolTolerance = "2.0";      // ours: angstrom
    bool operator==(const RMDSettings&) const = default;
};

struct REnvironmentSettings {
    static constexpr int kHideMessageFlagCount = 19;

    int m_language = 0; // 0 automatic, 1 Japanese, 2 English
    int m_timeoutSeconds = 60;
    bool m_useLegacyUnzip = false;
    bool m_useLegacyXyz = false;
    bool m_writeLatticeXyz = true;
    bool m_selectAtomByDistance = false;
    bool m_writeResSeqXyz = false;
    bool m_modifyMolAuto = true;
    bool m_keepProjAreaOpenFile = false;
    bool m_useExtCubeViewer = false;
    bool m_savePathSaveDlg = false;
    std::string m_linuxEnv;
    // Messages the user asked not to see again.
    std::array<bool, kHideMessageFlagCount> m_hideMessage{};
    bool operator==(const REnvironmentSettings&) const = default;
};

struct RRemoteJobSettings {
    bool m_sendLocalFchk = false;
    bool m_deleteRemoteChk = false;
    bool m_deleteRemoteChkRecv = false;
    bool m_generateRemoteFchk = false;
    bool operator==(const RRemoteJobSettings&) const = default;
};

// Paths of external programs as the user set them; empty means "look in the
// usual Linux places".
struct RProgramPathSettings {
    std::string m_editor;
    std::string m_jmol;
    std::string m_mercury;
    std::string m_povray;
    std::string m_openScad;
    std::string m_vmd;
    std::string m_mopac1;
    std::string m_mopac2;
    std::string m_mopac3;
    std::string m_gamess1;
    std::string m_gamess2;
    std::string m_gaussian;
    std::string m_nwchem;
    std::string m_cygwin;
    std::string m_lammps;
    std::string m_mpich2;
    std::string m_quantumEspresso;
    std::string m_fdmnes;
    std::string m_cubeViewer;
    std::string m_python = "/usr/bin/python3"; // ours
    std::string m_openBabel;                   // ours
    std::string m_gromacs;                     // ours
    std::string m_packmol;                     // ours
    std::string m_turbomole;                   // ours
    std::string m_dcdftbmd;                    // ours
    std::string m_towhee;                      // ours
    std::string m_openmx;                      // ours
    std::string m_akaikkr;                     // ours
    std::string m_phonopy;                     // ours
    std::string m_qeNeb;                       // ours
    bool operator==(const RProgramPathSettings&) const = default;
};

struct RFileHistorySettings {
    std::vector<std::string> m_usedFiles;
    std::vector<std::string> m_usedProjects;
    bool operator==(const RFileHistorySettings&) const = default;
};

struct TSettings {
    RFileSettings m_file;
    REditSettings m_edit;
    RViewSettings m_view;
    RCalculationSettings m_calculation;
    RMDSettings m_md;
    REnvironmentSettings m_environment;
    RRemoteJobSettings m_remoteJob;
    RProgramPathSettings m_programPath;
    RFileHistorySettings m_fileHistory;

    // Missing or malformed values keep their defaults.
    static TSettings FromIni(const TIniFile& ini);
    // Writes every value; lines of other keys and sections stay as they are.
    void ToIni(TIniFile& ini) const;
    bool operator==(const TSettings&) const = default;
};

// zvset.ini with the values read from it. The file is kept beside the values
// so that saving them leaves everything else in it as it was.
class TSettingsFile {
public:
    static constexpr const char* kFileName = "zvset.ini";

    // Never writes. A missing file, or one that is not text, gives the
    // defaults (and false) and stays as it is on disk until Save; a malformed
    // value gives its own default.
    bool Load(const std::string& path);
    // Atomic; false when the file cannot be written.
    bool Save();

    const std::string& Path() const { return m_path; }
    TSettings& Values() { return m_values; }
    const TSettings& Values() const { return m_values; }

private:
    std::string m_path;
    TIniFile m_ini;
    TSettings m_values;
};
