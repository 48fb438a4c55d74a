#include "jobs/ProgramPath.h"
#include "jobs/LinuxEnv.h"
#include "model/Message.h"

#include <array>
#include <cctype>

namespace {

struct RProgramInfo {
    EProgram program;
    const char* name;
    std::string RProgramPathSettings::*setting; // nullptr: no key of its own
    std::vector<const char*> linuxNames;        // looked up on PATH, first found wins
};

const std::vector<RProgramInfo>& Programs()
{
    using S = RProgramPathSettings;
    static const std::vector<RProgramInfo> programs{
        {EProgram::Editor, "Editor", &S::m_editor, {}},
        {EProgram::Jmol, "Jmol", &S::m_jmol, {"jmol"}},
        {EProgram::Mercury, "Mercury", &S::m_mercury, {"mercury"}},
        {EProgram::Povray, "Povray", &S::m_povray, {"povray"}},
        {EProgram::OpenSCAD, "OpenSCAD", &S::m_openScad, {"openscad"}},
        {EProgram::VMD, "VMD", &S::m_vmd, {"vmd"}},
        {EProgram::Mopac1, "MOPAC", &S::m_mopac1, {"mopac", "MOPAC2016.exe"}},
        {EProgram::Mopac2, "MOPAC", &S::m_mopac2, {"mopac", "MOPAC2016.exe"}},
        {EProgram::Mopac3, "MOPAC", &S::m_mopac3, {"mopac", "MOPAC2016.exe"}},
        {EProgram::CNDOS, "CNDO/S", nullptr, {"cndos"}},
        {EProgram::GAMESS1, "GAMESS", &S::m_gamess1, {"rungms", "gamess"}},
        {EProgram::GAMESS2, "Firefly", &S::m_gamess2, {"firefly"}},
        {EProgram::Gaussian, "Gaussian", &S::m_gaussian, {"g16", "g09", "g03"}},
        {EProgram::NWChem, "NWChem", &S::m_nwchem, {"nwchem"}},
        {EProgram::Cygwin, "Cygwin", &S::m_cygwin, {}},
        {EProgram::LAMMPS, "LAMMPS", &S::m_lammps, {"lmp", "lmp_serial", "lmp_mpi"}},
        {EProgram::MPICH2, "MPI", &S::m_mpich2, {"mpiexec", "mpirun"}},
        {EProgram::QuantumEspresso, "Quantum ESPRESSO", &S::m_quantumEspresso, {"pw.x"}},
        {EProgram::FDMNES, "FDMNES", &S::m_fdmnes, {"fdmnes"}},
        {EProgram::CubeViewer, "CubeViewer", &S::m_cubeViewer, {"VESTA", "vesta"}},
        {EProgram::Python, "Python", &S::m_python, {"python3"}},
        {EProgram::OpenBabel, "Open Babel", &S::m_openBabel, {"obabel"}},
        {EProgram::Gromacs, "GROMACS", &S::m_gromacs, {"gmx", "gmx_d", "gmx_mpi"}},
        {EProgram::Packmol, "Packmol", &S::m_packmol, {"packmol"}},
        {EProgram::Turbomole, "Turbomole", &S::m_turbomole, {"ridft", "dscf"}},
        {EProgram::DCDFTBMD, "DCDFTBMD", &S::m_dcdftbmd, {"dcdftbmd"}},
        {EProgram::Towhee, "Towhee", &S::m_towhee, {"towhee"}},
        {EProgram::OpenMX, "OpenMX", &S::m_openmx, {"openmx"}},
        {EProgram::AkaiKKR, "AkaiKKR", &S::m_akaikkr, {"specx"}},
        {EProgram::Phonopy, "Phonopy", &S::m_phonopy, {"phonopy"}},
        {EProgram::QENEB, "QE NEB", &S::m_qeNeb, {"neb.x"}},
    };
    return programs;
}

const RProgramInfo& InfoOf(EProgram program)
{
    for (const RProgramInfo& info : Programs())
        if (info.program == program) return info;
    return Programs().front();
}

struct RState {
    RProgramPathSettings settings;
    std::string binDir;
};

RState& State()
{
    static RState state;
    return state;
}

std::string LinuxDefault(const RProgramInfo& info)
{
    if (info.program == EProgram::Editor) {
        for (const char* variable : {"VISUAL", "EDITOR"})
            if (const std::string value = TLinuxEnv::GetEnvVar(variable); !value.empty()) return value;
        return "xdg-open";
    }
    for (const char* name : info.linuxNames)
        if (const std::string found = TLinuxEnv::Which(name); !found.empty()) return found;
    return TProgramPath::GetCommandName(info.program);
}

// The two digits of a front end named like "g09w.exe", or empty.
std::string GaussianFrontEndVersion(const std::string& name)
{
    if (name.size() < 8) return {};
    const std::string tail = name.substr(name.size() - 8);
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const bool digits = std::isdigit(static_cast<unsigned char>(tail[1])) && std::isdigit(static_cast<unsigned char>(tail[2]));
    if (lower(tail[0]) != 'g' || !digits || lower(tail[3]) != 'w') return {};
    std::string ext = tail.substr(4);
    for (char& c : ext) c = lower(c);
    return ext == ".exe" ? tail.substr(1, 2) : std::string();
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void TProgramPath::Init(const RProgramPathSettings& settings, const std::string& binDir)
{
    State().settings = settings;
    State().binDir = binDir;
    while (!State().binDir.empty() && State().binDir.back() == '/') State().binDir.pop_back();
}

std::string TProgramPath::Get(EProgram program)
{
    const RProgramInfo& info = InfoOf(program);
    if (info.setting) {
        const std::string& configured = State().settings.*info.setting;
        if (!configured.empty()) return configured;
    }
    return LinuxDefault(info);
}

std::string TProgramPath::GetName(EProgram program) { return InfoOf(program).name; }

std::string TProgramPath::GetCommandName(EProgram program)
{
    const RProgramInfo& info = InfoOf(program);
    return info.linuxNames.empty() ? std::string() : info.linuxNames.front();
}

std::string TProgramPath::GetMopac(int i)
{
    static constexpr std::array<EProgram, 3> kMopac{EProgram::Mopac1, EProgram::Mopac2, EProgram::Mopac3};
    return (i >= 1 && i <= 3) ? Get(kMopac[static_cast<size_t>(i - 1)]) : std::string();
}

std::string TProgramPath::GetGAMESS(int i)
{
    return i == 1 ? Get(EProgram::GAMESS1) : (i == 2 ? Get(EProgram::GAMESS2) : std::string());
}

std::string TProgramPath::GetAbsolutePath(const std::string& path)
{
    static const std::string kBinDir = "%BINDIR%";
    std::string result = path;
    for (size_t at = result.find(kBinDir); at != std::string::npos; at = result.find(kBinDir, at))
        result.replace(at, kBinDir.size(), State().binDir), at += State().binDir.size();
    return result;
}

bool TProgramPath::Exists(EProgram program)
{
    const std::string path = GetAbsolutePath(Get(program));
    if (path.empty()) return false;
    if (path.find('/') == std::string::npos) return !TLinuxEnv::Which(path).empty();
    return TLinuxEnv::IsFileExists(path);
}

EProgramCheck TProgramPath::Check(EProgram program)
{
    if (Exists(program)) return EProgramCheck::Found;
    ShowMessage(GetName(program) + " not found\ninstall the program, and set the path by [Tools]-[Preference] menu",
                EMsgType::Error);
    const EMsgResult answer = TMessage::Show("Do you want to configure now?", EMsgType::Confirmation,
                                             EMsgButtons::YesNo, EMsgResult::No);
    return answer == EMsgResult::Yes ? EProgramCheck::ConfigureRequested : EProgramCheck::NotFound;
}

std::vector<std::string> TProgramPath::WarningsForChosenPath(EProgram program, const std::string& path)
{
    const std::string name = FileName(path);
    std::vector<std::string> warnings;
    if (const std::string version = GaussianFrontEndVersion(name); program == EProgram::Gaussian && !version.empty())
        warnings.push_back("Do you want to register g" + version + ".exe instead?");
    if (program == EProgram::QuantumEspresso && name != "pw.exe" && name != "pw.x")
        warnings.push_back("WARNING: Please select pw.exe or pw.x for Quantum ESPRESSO.");
    if (program == EProgram::LAMMPS && name == "lmp.exe")
        warnings.push_back("WARNING: Please select lmp_serial.exe or lmp_mpi.exe instead of lmp.exe.");
    return warnings;
}
