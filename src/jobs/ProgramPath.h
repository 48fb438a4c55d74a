#pragma once
#include "jobs/Settings.h"

#include <string>
#include <vector>

enum class EProgram {
    Editor, Jmol, Mercury, Povray, OpenSCAD, VMD,
    Mopac1, Mopac2, Mopac3, CNDOS, GAMESS1, GAMESS2, Gaussian, NWChem,
    Cygwin, LAMMPS, MPICH2, QuantumEspresso, FDMNES, CubeViewer,
    Python, OpenBabel, Gromacs, Packmol,
    Turbomole, DCDFTBMD, Towhee, OpenMX, AkaiKKR, Phonopy, QENEB,
};

enum class EProgramCheck { Found, NotFound, ConfigureRequested };

// Paths of the external programs. A path the user set wins (Windows paths
// are kept as given, for Windows servers); otherwise the program is looked
// up on PATH by its usual Linux name. "%BINDIR%" stands for the bin folder.
class TProgramPath {
public:
    static void Init(const RProgramPathSettings& settings, const std::string& binDir);

    static std::string Get(EProgram program);
    static std::string GetName(EProgram program);
    // The usual Linux command of the program ("neb.x"), as a server's PATH would find it.
    static std::string GetCommandName(EProgram program);
    static std::string GetEditor() { return Get(EProgram::Editor); }
    static std::string GetMopac(int i);   // 1..3
    static std::string GetGAMESS(int i);  // 1..2
    static std::string GetGaussian() { return Get(EProgram::Gaussian); }
    static std::string GetNWChem() { return Get(EProgram::NWChem); }
    static std::string GetLAMMPS() { return Get(EProgram::LAMMPS); }
    static std::string GetMPI() { return Get(EProgram::MPICH2); }
    static std::string GetQuantumEspresso() { return Get(EProgram::QuantumEspresso); }
    static std::string GetPython() { return Get(EProgram::Python); }
    static std::string GetOpenBabel() { return Get(EProgram::OpenBabel); }
    static std::string GetGromacs() { return Get(EProgram::Gromacs); }
    static std::string GetPackmol() { return Get(EProgram::Packmol); }

    // "%BINDIR%" replaced by the bin folder (no trailing separator).
    static std::string GetAbsolutePath(const std::string& path);
    // Whether the program can be run: an existing file, or a bare name found on PATH.
    static bool Exists(EProgram program);
    // Tells the user when the program is missing and asks whether to open
    // the preferences.
    static EProgramCheck Check(EProgram program);

    // Warnings for a path the user picks in the preferences (empty: fine).
    static std::vector<std::string> WarningsForChosenPath(EProgram program, const std::string& path);
    // The MPI options must leave room for the process count.
    static bool IsValidMpiOptions(const std::string& options) { return options.find("%ZV_NUM_PROC%") != std::string::npos; }
};
