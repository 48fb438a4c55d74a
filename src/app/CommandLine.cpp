#include "app/CommandLine.h"
#include "jobs/Env.h"
#include "model/DebugLog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct ROption {
    const char* name;
    int argCount;
    const char* missingMessage; // shown when the arguments run out
};

constexpr std::array kOptions = std::to_array<ROption>({
    {"-aspect", 0, ""},
    {"-mopac1", 0, ""},
    {"-mopac2", 0, ""},
    {"-mopac3", 0, ""},
    {"-molsv1", 2, "-molsv1 must have 2 arguments"},
    {"-molsv2", 2, "-molsv2 must have 2 arguments"},
    {"-molsv3", 2, "-molsv3 must have 2 arguments"},
    {"-molsv", 3, "-molsv must have 3 arguments"},
    {"-cndos", 0, ""},
    {"-hsp", 0, ""},
    {"-hspcsv", 1, "-hspcsv must have 1 argument"},
    {"-hspcsvpoly", 1, "-hspcsvpoly must have 1 argument"},
    {"-adjust", 0, ""},
    {"-hadd", 0, ""},
    {"-clean", 0, ""},
    {"-hdel", 0, ""},
    {"-resp", 1, "-resp must have 1 arguments"},
    {"-am1bcc", 1, "-am1bcc must have 1 arguments"},
    {"-slab", 10, "-slab must have 10 arguments"},
    {"-pack", 2, "-pack must have 2 arguments"},
    {"-lammps", 3, "-lammps must have 3 arguments"},
    {"-gromacsfile", 4, "-gromacsfile must have 4 arguments"},
    {"-lammpsfile", 3, "-lammpsfile must have 3 arguments"},
    {"-grrm_open", 1, "-grrm_open must have 1 argument"},
    {"-grrm_open_xyz", 1, "-grrm_open_xyz must have 1 argument"},
    {"-grrm_save_all", 1, "-grrm_save_all must have 1 argument"},
    {"-grrm_save_all_xyz", 1, "-grrm_save_all_xyz must have 1 argument"},
    {"-project", 1, "-project must have 1 argument"},
    {"-o", 1, "File type for -o is not specified."},
    {"-outfile", 1, "File name for -outfile is not specified."},
});

constexpr std::array<const char*, 3> kSmilesSwitches{"-smiles", "-smilesballoon", "-smilesbabel"};

bool IsSilentSwitch(const std::string& arg)
{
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
    const std::string path = fs::absolute(args.front()).lexically_normal().string();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (actions.openInput(path)) return true;
        Console("ERROR: Failed to read input file : " + path);
        return false;
    }
    std::vector<std::string> switches;
    std::copy_if(args.begin() + 1, args.end(), std::back_inserter(switches), IsSmilesSwitch);
    if (switches.empty()) {
        Console("ERROR: The input file " + path + " not found. \nSpecify input file at first argument.");
        return false;
    }
    if (switches.size() > 1) {
        Console("ERROR: you must specify one of \"-smiles\", \"-smilesballoon\" or \"-smilesbabel\".");
        return false;
    }
    if (actions.buildFromSmiles(args.front(), switches.front())) return true;
    Console("ERROR: Failed to read SMILES string " + args.front());
    return false;
}

// "-o xyz" and "-o .xyz" both save beside the input with that extension.
std::string PathWithExtension(const std::string& input, std::string ext)
{
    if (ext.empty() || ext.front() != '.') ext.insert(0, ".");
    return fs::path(input).replace_extension(ext).string();
}

// A name whose folder does not exist is taken relative to the working folder.
std::string OutfilePath(const std::string& name)
{
    std::error_code ec;
    const fs::path p(name);
    if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) return p.string();
    return (fs::current_path(ec) / p.filename()).string();
}

bool RunOption(const ROption& option, const std::vector<std::string>& args, const RCommandLineActions& actions)
{
    const std::string name = option.name;
    if (name == "-o" && actions.inputPath().empty()) {
        Console("ERROR: -o names the output after the input file; use -outfile for a structure built from SMILES.");
        return false;
    }
    if (name == "-o" || name == "-outfile") {
        const std::string path =
            name == "-o" ? PathWithExtension(actions.inputPath(), args.front()) : OutfilePath(args.front());
        if (actions.save(path)) return true;
        Console("Failed to save " + path);
        return false;
    }
    if (name == "-molsv" && args.front() != "1" && args.front() != "2" && args.front() != "3") {
        Console("First argument of -molsv must be 1, 2 or 3");
        return false;
    }
    return actions.runTool(name, args);
}

} // namespace

bool TCommandLine::IsSilent(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), IsSilentSwitch);
}

bool TCommandLine::Process(const std::vector<std::string>& allArgs, const RCommandLineActions& actions)
{
    std::vector<std::string> args;
    for (size_t i = 0; i < allArgs.size(); ++i) {
        TDebugLog::Write("param" + std::to_string(i + 1) + " " + allArgs[i]);
        if (!IsSilentSwitch(allArgs[i])) args.push_back(allArgs[i]);
    }
    if (args.empty()) return true;

    size_t next = 0;
    if (args.front().empty() || args.front().front() != '-') {
        if (!ReadInput(args, actions)) return false;
        next = 1;
    }
    bool ok = true;
    while (next < args.size()) {
        const std::string& arg = args[next++];
        if (IsSmilesSwitch(arg)) continue; // consumed with the input
        const auto option = std::find_if(kOptions.begin(), kOptions.end(),
                                         [&](const ROption& o) { return arg == o.name; });
        if (option == kOptions.end()) {
            Console("Unknown command " + arg);
            continue;
        }
        if (next + static_cast<size_t>(option->argCount) > args.size()) {
            Console(option->missingMessage);
            return false;
        }
        const std::vector<std::string> optionArgs(args.begin() + static_cast<long>(next),
                                                  args.begin() + static_cast<long>(next) + option->argCount);
        next += static_cast<size_t>(option->argCount);
        ok = RunOption(*option, optionArgs, actions) && ok;
    }
    return ok;
}
