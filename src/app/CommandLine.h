#pragma once
#include <functional>
#include <string>
#include <vector>

// What the command-line options do; the batch front end and the window fill
// these in. Each returns false after reporting its own failure.
struct RCommandLineActions {
    std::function<bool(const std::string& path)> openInput;
    // builder: "-smiles", "-smilesballoon" or "-smilesbabel"
    std::function<bool(const std::string& smiles, const std::string& builder)> buildFromSmiles;
    std::function<bool(const std::string& path)> save;
    std::function<std::string()> inputPath; // the current structure's file path
    // Every other option with its arguments, in order.
    std::function<bool(const std::string& option, const std::vector<std::string>& args)> runTool;
};

// The command line: an input file or SMILES string first, then options
// processed strictly left to right, each consuming its arguments. "-s" or
// "/s" (any case) anywhere makes the run silent and is otherwise skipped.
class TCommandLine {
public:
    static bool IsSilent(const std::vector<std::string>& args);
    // Every option with its arguments, one line each, the exit-status rule and examples.
    static std::string HelpText();
    // False when an error ended the processing (the process then exits non-zero).
    static bool Process(const std::vector<std::string>& args, const RCommandLineActions& actions);
};
