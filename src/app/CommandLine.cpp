/*
 * Turns the program's argument list into actions. Silent switches are dropped first. A first
 * argument not starting with '-' is read as the input file, or, with a SMILES switch, as a SMILES
 * string. The rest is walked left to right against the option table: each entry fixes how many
 * arguments follow its name, and those are sliced off and handed with the name to the callbacks of
 * RCommandLineActions, which do the work. An unknown option marks the run failed but the walk goes
 * on, while too few arguments end it at once. The same table drives the help text.
 */
#include "app/CommandLine.h"
#include "jobs/Env.h"
#include "model/DebugLog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// One entry of the option table: its name as typed, how many arguments follow it, and its help
// line.
struct ROption {
    const char* name;
    // Exactly this many following arguments are taken whatever they look like, so an argument
    // starting with '-' is still consumed as an argument.
    int argCount;
    // Empty for options without arguments, where it can never be shown.
    const char* missingMessage; // shown when the arguments run out
    const char* argNames;       // for --help
    const char* help;
};

// Process matches arguments to these names exactly, and the help text lists the options in this
// same order.
constexpr std::array kOptions = std::to_array<ROption>({
    {"-aspect", 0, "", "", "run the aspect tool"},
    {"-mopac1", 0, "", "", "write the MOPAC input (.dat) beside the structure"},
    {"-mopac2", 0, "", "", "write the MOPAC input beside the structure, run MOPAC there and read its results"},
    {"-mopac3", 0, "", "", "read the results of the finished MOPAC job in the structure's folder"},
    {"-molsv1", 2, "-molsv1 must have 2 arguments", "A B", "molecular solvation, mode 1"},
    {"-molsv2", 2, "-molsv2 must have 2 arguments", "A B", "molecular solvation, mode 2"},
    {"-molsv3", 2, "-molsv3 must have 2 arguments", "A B", "molecular solvation, mode 3"},
    {"-molsv", 3, "-molsv must have 3 arguments", "MODE A B", "molecular solvation in MODE 1, 2 or 3"},
    {"-cndos", 0, "", "", "run the CNDO/S tool"},
    {"-hsp", 0, "", "", "Hansen solubility parameters into a .csv beside the input"},
    {"-hspcsv", 1, "-hspcsv must have 1 argument", "FILE", "Hansen solubility parameters into FILE"},
    {"-hspcsvpoly", 1, "-hspcsvpoly must have 1 argument", "FILE", "the same for a polymer"},
    {"-adjust", 0, "", "", "move hydrogens to their ideal positions"},
    {"-hadd", 0, "", "", "add hydrogens to every atom that lacks them"},
    {"-clean", 0, "", "", "clean up the structure"},
    {"-hdel", 0, "", "", "delete every hydrogen"},
    {"-resp", 1, "-resp must have 1 arguments", "FILE", "RESP charges from a GAMESS post-processing output"},
    {"-am1bcc", 1, "-am1bcc must have 1 arguments", "ARG", "AM1-BCC charges with the external charge tool"},
    {"-slab", 10, "-slab must have 10 arguments", "H K L SIZE num|ang CAXIS CONVHEX NA NB TOTAL",
     "cut a surface slab (first termination, centred in TOTAL angstrom along c)"},
    {"-supercell", 3, "-supercell must have 3 arguments", "NA NB NC", "repeat the cell NA x NB x NC times"},
    {"-pack", 2, "-pack must have 2 arguments", "SPECIES BOX",
     "build an MD cell with Packmol: SPECIES is WATER:n,FILE:n,SMILES:n,[DISPLAYED]:1; BOX is a,b,c[,alpha,beta,gamma] (nm) or density=RHO (g/cm3)"},
    {"-watermodel", 1, "Water model for -watermodel is not specified.", "NAME", "water model for -pack and .top output (spce, spc, tip3p, tip4p, tip5p)"},
    {"-top", 1, "File name for -top is not specified.", "FILE", "read a GROMACS topology; matching atoms take its charges"},
    {"-lammps", 3, "-lammps must have 3 arguments", "N A B", "run the LAMMPS batch tool"},
    {"-gromacsfile", 4, "-gromacsfile must have 4 arguments", "A B C D", "assign a force field from GROMACS files"},
    {"-lammpsfile", 3, "-lammpsfile must have 3 arguments", "A B C", "assign a force field from LAMMPS files"},
    {"-grrm_open", 1, "-grrm_open must have 1 argument", "FILE", "open reaction-path results"},
    {"-grrm_open_xyz", 1, "-grrm_open_xyz must have 1 argument", "FILE", "open reaction-path results as XYZ"},
    {"-grrm_save_all", 1, "-grrm_save_all must have 1 argument", "FILE", "save all reaction-path results"},
    {"-grrm_save_all_xyz", 1, "-grrm_save_all_xyz must have 1 argument", "FILE", "save all reaction-path results as XYZ"},
    {"-project", 1, "-project must have 1 argument", "FILE.zvpj", "open the project, or create it with the structure"},
    {"-profile", 1, "Profile name for -profile is not specified.", "NAME", "run the job of the next -run on the server profile NAME"},
    {"-transfer", 1, "File name for -transfer is not specified.", "FILE", "run the transfer script FILE (cd, lcd, put, get, mget, chmod, quit; one command a line) on the server profile of -profile"},
    {"-workflow", 1, "Tasks for -workflow are not specified.", "TASKS", "make the next -run a workflow: TASKS as Optimize,IR, each step continuing from the one before"},
    {"-scan", 1, "Parameter for -scan is not specified.", "KEY=V1,V2,...", "repeat the workflow for each value of keyword KEY (repeatable: every combination)"},
    {"-workflowpreset", 1, "Preset name for -workflowpreset is not specified.", "NAME", "make the next -run a workflow of the steps (and scan) of the user's workflow preset NAME"},
    {"-continue", 1, "Working folder for -continue is not specified.", "WORKDIR", "with -workflow or -workflowpreset: the first step continues from the project's working folder WORKDIR, on the structure it started from"},
    {"-run", 1, "Solver for -run is not specified.", "SOLVER", "generate a job of the project for SOLVER (mopac, quantumespresso, lammps, nwchem, gamess, or one of the keyword-text solvers of -keywords) and queue it"},
    {"-keywords", 1, "File name for -keywords is not specified.", "FILE", "the keyword text of the next -run of a keyword-text solver (cndos, turbomole, dcdftbmd, towhee, openmx, fdmnes, akaikkr, qe_phonopy, qe_neb): its input with a %ZV_XYZ% line where the coordinates go; without it the solver's default keyword file of the user's preferences"},
    {"-lammpspreset", 1, "Preset name for -lammpspreset is not specified.", "NAME", "the LAMMPS run of the next -run lammps: the preset NAME of lammps_preset.txt"},
    {"-wait", 0, "", "", "wait for the job(s) of -run to end and read the (last step's) results"},
    {"-traj", 1, "File name for -traj is not specified.", "FILE", "load a trajectory (XTC, TRR, DCD, LAMMPS dump, multi-frame GRO/XYZ/PDB) onto the input structure"},
    {"-frame", 1, "Frame number for -frame is not specified.", "N", "make frame N current (1-based; negative counts from the end)"},
    {"-mdanalysis", 1, "Analysis for -mdanalysis is not specified.", "KIND",
     "write the trajectory as INPUT_ani.gro for the MD analysis tool: KIND is msd or rdf"},
    {"-json", 1, "File name for -json is not specified.", "FILE", "write the current structure and its results as JSON to FILE"},
    {"-o", 1, "File type for -o is not specified.", "EXT",
     "save beside the input with extension EXT (xyz, mol, pdb, zvm, ...; xtc: every frame)"},
    {"-outfile", 1, "File name for -outfile is not specified.", "FILE", "save as FILE"},
});

constexpr std::array<const char*, 3> kSmilesSwitches{"-smiles", "-smilesballoon", "-smilesbabel"};
// Paired with kSmilesSwitches by index for the help text.
constexpr std::array<const char*, 3> kSmilesHelp{"INPUT is a SMILES string; 3D from the Open Babel library",
                                                 "the same as -smiles",
                                                 "the same, 3D from the obabel program"};

bool IsSilentSwitch(const std::string& arg)
{
    // Exactly two characters, '-' or '/' then 's' in either case: "-s" and "/S" match, "-silent"
    // does not.
    if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/')) return false;
    return std::tolower(static_cast<unsigned char>(arg[1])) == 's';
}

bool IsSmilesSwitch(const std::string& arg)
{
    return std::find(kSmilesSwitches.begin(), kSmilesSwitches.end(), arg) != kSmilesSwitches.end();
}

void Console(const std::string& line) { TEnv::WritelnConsole(line); }

bool ReadInput(const std::vector<std::string>& args, const RCommandLineActions& actions)
{
    // Made absolute and normalized so the open callback and the messages see one full path.
    const std::string path = fs::absolute(args.front()).lexically_normal().string();
    std::error_code ec;
    // A filesystem error counts as not existing and falls through to the SMILES check.
    if (fs::exists(path, ec)) {
        if (actions.openInput(path)) return true;
        Console("ERROR: Failed to read input file : " + path);
        return false;
    }
    std::vector<std::string> switches;
    // A SMILES switch may stand anywhere after the input; all are collected so that none, or more
    // than one, can be rejected.
    std::copy_if(args.begin() + 1, args.end(), std::back_inserter(switches), IsSmilesSwitch);
    if (switches.empty()) {
        Console("ERROR: The input file " + path + " not found. \nSpecify input file at first argument.");
        return false;
    }
    if (switches.size() > 1) {
        Console("ERROR: you must specify one of \"-smiles\", \"-smilesballoon\" or \"-smilesbabel\".");
        return false;
    }
    // The SMILES text is passed as typed, not the absolute path made from it.
    if (actions.buildFromSmiles(args.front(), switches.front())) return true;
    Console("ERROR: Failed to read SMILES string " + args.front());
    return false;
}

// "-o xyz" and "-o .xyz" both save beside the input with that extension.
std::string PathWithExtension(const std::string& input, std::string ext)
{
    // An extension lacking its dot gets one: "-o xyz" on /d/eth.mol gives /d/eth.xyz.
    if (ext.empty() || ext.front() != '.') ext.insert(0, ".");
    return fs::path(input).replace_extension(ext).string();
}

// A name whose folder does not exist is taken relative to the working folder.
std::string OutfilePath(const std::string& name)
{
    std::error_code ec;
    const fs::path p(name);
    // "out/a.xyz" with an existing out folder is kept as given; "gone/a.xyz" becomes a.xyz in the
    // working folder, dropping its folder part, and a bare "a.xyz" lands there too.
    if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) return p.string();
    return (fs::current_path(ec) / p.filename()).string();
}

bool RunOption(const ROption& option, const std::vector<std::string>& args, const RCommandLineActions& actions)
{
    const std::string name = option.name;
    // A structure built from SMILES has an empty input path, so "-o" has no name to derive from.
    if (name == "-o" && actions.inputPath().empty()) {
        Console("ERROR: -o names the output after the input file; use -outfile for a structure built from SMILES.");
        return false;
    }
    if (name == "-o" || name == "-outfile") {
        // "-o" derives the name from the input path and "-outfile" resolves its own; both save
        // through the same callback.
        const std::string path =
            name == "-o" ? PathWithExtension(actions.inputPath(), args.front()) : OutfilePath(args.front());
        if (actions.save(path)) return true;
        Console("Failed to save " + path);
        return false;
    }
    // Only the mode of "-molsv" is checked here; every other option's arguments are left to
    // runTool.
    if (name == "-molsv" && args.front() != "1" && args.front() != "2" && args.front() != "3") {
        Console("First argument of -molsv must be 1, 2 or 3");
        return false;
    }
    return actions.runTool(name, args);
}

} // namespace

std::string TCommandLine::HelpText()
{
    std::string text = "Usage: zelvane [INPUT] [OPTION [ARGUMENT...]]... -s\n"
                       "INPUT is a structure file, or a SMILES string with one of the SMILES switches. Options run\n"
                       "left to right on the structure; -s runs without a window and reports on the console.\n\n";
    const auto line = [&](const std::string& option, const std::string& help) {
        // Pads the option column to 26 characters and gives longer entries a single space, so "-s"
        // is followed by 24 spaces.
        text += "  " + option + std::string(option.size() < 26 ? 26 - option.size() : 1, ' ') + help + "\n";
    };
    line("-s", "silent: no window, messages on the console");
    for (size_t i = 0; i < kSmilesSwitches.size(); ++i) line(kSmilesSwitches[i], kSmilesHelp[i]);
    // An option without arguments gets no space after its name.
    for (const ROption& o : kOptions) line(std::string(o.name) + (*o.argNames ? " " : "") + o.argNames, o.help);
    line("--help", "this text");
    line("--version", "the program's version");
    text += "\nThe exit status is 0 when the input was read and every option succeeded, 1 otherwise\n"
            "(also for an unknown option, even when later options succeed).\n\n"
            "Examples:\n"
            "  zelvane ethanol.xyz -o mol -s                       convert ethanol.xyz to ethanol.mol\n"
            "  zelvane water.xyz -hadd -outfile water_h.xyz -s     add hydrogens\n"
            "  zelvane 'c1ccccc1O' -smiles -outfile phenol.mol -s  build phenol from SMILES\n";
    return text;
}

bool TCommandLine::IsSilent(const std::vector<std::string>& args)
{
    // Any silent switch anywhere in the list makes the run silent.
    return std::any_of(args.begin(), args.end(), IsSilentSwitch);
}

bool TCommandLine::Process(const std::vector<std::string>& allArgs, const RCommandLineActions& actions)
{
    std::vector<std::string> args;
    for (size_t i = 0; i < allArgs.size(); ++i) {
        // Every raw argument is logged with its 1-based position, silent switches included, before
        // those are dropped.
        TDebugLog::Write("param" + std::to_string(i + 1) + " " + allArgs[i]);
        if (!IsSilentSwitch(allArgs[i])) args.push_back(allArgs[i]);
    }
    // A list that was empty, or held only silent switches, is a successful run with nothing to do.
    if (args.empty()) return true;

    size_t next = 0;
    // An empty first argument, or one not starting with '-', is the input; a failed read returns
    // before any option runs.
    if (args.front().empty() || args.front().front() != '-') {
        if (!ReadInput(args, actions)) return false;
        next = 1;
    }
    bool ok = true;
    while (next < args.size()) {
        const std::string& arg = args[next++];
        // Skipped because ReadInput already used it; after a file input it is simply ignored.
        if (IsSmilesSwitch(arg)) continue; // consumed with the input
        const auto option = std::find_if(kOptions.begin(), kOptions.end(),
                                         [&](const ROption& o) { return arg == o.name; });
        if (option == kOptions.end()) {
            Console("Unknown command " + arg);
            ok = false; // reported and skipped, but the run has failed
            continue;
        }
        // Too few arguments end the walk at once with false, so no later option runs.
        if (next + static_cast<size_t>(option->argCount) > args.size()) {
            Console(option->missingMessage);
            return false;
        }
        const std::vector<std::string> optionArgs(args.begin() + static_cast<long>(next),
                                                  args.begin() + static_cast<long>(next) + option->argCount);
        next += static_cast<size_t>(option->argCount);
        // RunOption is evaluated first, so every option still runs after an earlier failure, and
        // one failure keeps ok false to the end.
        ok = RunOption(*option, optionArgs, actions) && ok;
    }
    return ok;
}
