/*
 * Builds a surface slab by running an external Python slab script on a CIF copy of the model and
 * reading back what it writes. GenerateCandidates first turns the request into checked numeric
 * arguments. It then writes the model into a per-process work folder, runs the script and saves
 * the script's output as a log. ParseLog reads the slab count and each slab's fractional c range
 * from that log, and then each slab CIF is loaded. SetFinalModel takes one candidate, stretches c
 * to the requested total length and shifts the atoms to the centre, bottom or top. Generate chains
 * the two on the first candidate and replaces the model only when both succeed.
 */
#include "crystal/SlabBuilder.h"
#include "fileio/Cif.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kScript = "generate_slab_v2.py";
// The script's combined stdout and stderr are saved under this name in the work folder.
constexpr const char* kLog = "generate_slab.py.log";

void Error(const std::string& text) { ShowMessage(text, EMsgType::Error); }

// Gives the integer only when the blank-trimmed text parses and lies in [lo, hi] inclusive; for
// example, "21" checked against -20..20 gives nothing.
std::optional<long long> IntegerIn(const std::string& text, long long lo, long long hi)
{
    const std::optional<long long> n = ParseInt(TrimBlanks(text));
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

// The script's arguments after the CIF, checked and written back as plain
// numbers so that nothing else reaches it.
std::optional<std::vector<std::string>> ScriptArguments(const RSlabRequest& r)
{
    std::vector<std::string> args;
    for (const std::string& m : {r.sMillerH, r.sMillerK, r.sMillerL}) {
        const std::optional<long long> n = IntegerIn(m, -20, 20);
        if (!n) {
            Error("ERROR: Invalid Miller index: " + m);
            return std::nullopt;
        }
        args.push_back(std::to_string(*n));
    }
    // Each index was written back through to_string, so any spelling of zero reads as "0" here.
    if (args[0] == "0" && args[1] == "0" && args[2] == "0") {
        Error("ERROR: Invalid Miller index: 0 0 0");
        return std::nullopt;
    }
    const std::optional<double> size = ParseDouble(TrimBlanks(r.sSlabSize));
    // The size must be above 0 and at most 1000, and a NaN fails the !(*size > 0) test; in layer
    // mode it must also be whole, so "2.5" is refused as layers but accepted as angstrom.
    if (!size || !(*size > 0) || *size > 1000 || (r.bSlabSizeInNum && *size != std::floor(*size))) {
        Error("ERROR: Invalid slab size: " + r.sSlabSize);
        return std::nullopt;
    }
    // The script gets the parsed value printed to six decimals, never the typed text.
    args.push_back(FormatDecimals(*size, 6));
    args.push_back(r.bSlabSizeInNum ? "num" : "ang");
    args.push_back(r.bCAxis ? "yes" : "no");
    args.push_back(r.bConvHex ? "yes" : "no");
    for (const std::string& s : {r.sSuperA, r.sSuperB}) {
        const std::optional<long long> n = IntegerIn(s, 1, 100);
        if (!n) {
            Error("ERROR: Invalid supercell parameters for slab: " + s);
            return std::nullopt;
        }
        args.push_back(std::to_string(*n));
    }
    return args;
}

// Gives nothing unless the line starts with label; otherwise it gives the trimmed number after it,
// so "slab begin: 0.25" gives 0.25.
std::optional<double> ValueAfter(std::string_view line, std::string_view label)
{
    if (line.substr(0, label.size()) != label) return std::nullopt;
    return ParseDouble(TrimBlanks(line.substr(label.size())));
}

} // namespace

// A later "num slab:" line replaces an earlier one, while begin and end values are appended in the
// order they appear. nSlab and dRange are written only on success.
bool TSlabBuilderCore::ParseLog(const std::string& log, int& nSlab, std::vector<double>& dRange)
{
    std::optional<double> count;
    std::vector<double> range;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Dropping a trailing carriage return lets lines with CRLF endings match and parse the
        // same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("num slab:")) count = ValueAfter(line, "num slab:");
        for (const char* label : {"slab begin:", "slab end:"})
            if (line.starts_with(label)) {
                const std::optional<double> v = ValueAfter(line, label);
                if (!v) {
                    Error("ERROR: Failed to parse pymatgen log (range).");
                    return false;
                }
                range.push_back(*v);
            }
    }
    // A missing or unparsable count both leave count empty. The 100000 cap keeps the int cast
    // below in range.
    if (!count || *count < 0 || *count != std::floor(*count) || *count > 100000) {
        Error("ERROR: Failed to parse pymatgen log (num slab).");
        return false;
    }
    // Two values are needed per slab, so a count of 3 needs exactly six begin/end values.
    if (range.size() != 2 * static_cast<size_t>(*count)) {
        Error("ERROR: Failed to parse pymatgen log (range).");
        return false;
    }
    nSlab = static_cast<int>(*count);
    dRange = std::move(range);
    return true;
}

bool TSlabBuilderCore::GenerateCandidates(const RSlabRequest& request, const TMainModel& ModelOri, int& nSlab,
                                          std::vector<double>& dRange, TGroup<TMainModel>& Models)
{
    if (!ModelOri.m_Cell.m_bExist || ModelOri.GetAtomCount() == 0) {
        Error("ERROR: A periodic structure is required to build a slab.");
        return false;
    }
    const std::optional<std::vector<std::string>> args = ScriptArguments(request);
    if (!args) return false;
    // The process id in the name keeps instances running at the same time in separate folders.
    const std::string name = "slab" + std::to_string(::getpid());
    // Outside a started program (tests, tools) the system's temporary folder.
    const std::string tmp = TEnv::GetTmpPath().empty() ? (fs::temp_directory_path() / "zelvane_").string()
                                                       : TEnv::GetTmpPath();
    const fs::path folder = fs::path(tmp + "_slab") / name;
    std::error_code ec;
    // Clearing the folder first stops slab files from an earlier run being read as this run's
    // output; ec tested below holds the result of the last filesystem call.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path cif = folder / "original_crystal.cif";
    if (ec || !TCIF::SaveCIF(cif.string(), ModelOri)) {
        Error("ERROR: Cannot write in " + folder.string());
        return false;
    }
    // The arguments are the interpreter, the script, the CIF, the checked arguments and then the
    // output prefix under which the script is expected to write slab i as <prefix>_slab<i>.cif.
    std::vector<std::string> argv{TProgramPath::GetAbsolutePath(TProgramPath::GetPython()),
                                  TEnv::GetBinPath() + kScript, cif.string()};
    argv.insert(argv.end(), args->begin(), args->end());
    argv.push_back((folder / name).string());
    ShowMessage("Calculating using pymatgen...", EMsgType::Information);
    RProcessOutput output;
    int exitCode = 0;
    RunProcessCapture(argv, 0, output, exitCode);
    // Joining both streams lets the labelled lines be found whichever stream carries them.
    const std::string log = output.out + output.err;
    WriteFileAtomically((folder / kLog).string(), log);

    int count = 0;
    std::vector<double> range;
    if (!ParseLog(log, count, range)) return false;
    TGroup<TMainModel> models;
    // Slab files are numbered from 1. A read that returns false or throws RFormatError stops the
    // loop before any output is assigned, so the caller's nSlab, dRange and Models stay as they
    // were.
    for (int i = 1; i <= count; ++i) {
        TMainModel slab;
        const fs::path file = folder / (name + "_slab" + std::to_string(i) + ".cif");
        try {
            if (!TCIF::ReadCIFNoExpand(file.string(), slab)) return false;
        } catch (const RFormatError& e) {
            Error(e.what());
            return false;
        }
        models.Add(std::move(slab));
    }
    nSlab = count;
    dRange = std::move(range);
    Models = std::move(models);
    return true;
}

bool TSlabBuilderCore::SetFinalModel(int iTarget, const TGroup<TMainModel>& Models, const std::vector<double>& dRange,
                                     const std::string& sTotal, int iPos, TMainModel& ModelEdit)
{
    // The index must name a loaded candidate that has its begin/end pair in dRange.
    if (iTarget < 0 || iTarget >= Models.GetCount() || dRange.size() < 2 * static_cast<size_t>(iTarget) + 2) {
        Error("ERROR: No slab is selected.");
        return false;
    }
    const TMainModel& candidate = Models[iTarget];
    const RVector3 c = candidate.m_Cell.m_vector[2];
    const double cLength = c.Norm();
    // The fractional range times |c| gives angstrom along c. For example, with c = 20 and a range
    // of 0.1..0.4, begin is 2, end is 8 and the slab is 6 thick.
    const double begin = dRange[2 * iTarget] * cLength, end = dRange[2 * iTarget + 1] * cLength;
    const std::optional<double> total = ParseDouble(TrimBlanks(sTotal));
    if (!total || !std::isfinite(*total) || *total <= 0 || cLength <= 0) {
        Error("ERROR: Invalid total length: " + sTotal);
        return false;
    }
    // The total must hold the slab's thickness, so a total of 5 is refused for that 6-angstrom
    // slab.
    if (*total < end - begin) {
        Error("ERROR: The total length is shorter than the slab (" + FormatDecimals(end - begin, 3) + ").");
        return false;
    }
    // Distance along c the slab moves, from where the candidate has it.
    double move = 0;
    switch (static_cast<ESlabPlacement>(iPos)) {
    // With total 20, begin 2 and end 8, Centre moves the slab by 5 so it spans 7..13, Bottom moves
    // it by -2 to span 0..6, and Top moves it by 12 to span 14..20.
    case ESlabPlacement::Centre: move = *total / 2 - (begin + end) / 2; break;
    case ESlabPlacement::Bottom: move = -begin; break;
    case ESlabPlacement::Top: move = *total - end; break;
    default: Error("ERROR: Invalid slab position."); return false;
    }
    // Scaling the unit vector keeps c's direction and changes only its length; a and b are copied
    // unchanged.
    const RVector3 along = c * (1.0 / cLength);
    TMainModel slab;
    slab.Init();
    slab.m_Cell = candidate.m_Cell;
    slab.m_Cell.m_vector[2] = along * *total;
    slab.m_Atoms = candidate.m_Atoms;
    for (RAtom& atom : slab.m_Atoms) atom.SetPosition(atom.GetPosition() + along * move);
    slab.ConnectBondsAll();
    // The new model keeps the file path of the model it replaces, and ModelEdit is overwritten
    // only after every check has passed.
    slab.SetFilePath(ModelEdit.GetFilePath());
    ModelEdit = std::move(slab);
    return true;
}

bool TSlabBuilderCore::Generate(const RSlabRequest& request, const std::string& sTotal, int iPos, TMainModel& model)
{
    int count = 0;
    std::vector<double> range;
    TGroup<TMainModel> models;
    if (!GenerateCandidates(request, model, count, range, models)) return false;
    if (count == 0) {
        Error("ERROR: pymatgen gave no slab.");
        return false;
    }
    // Working on a copy leaves model untouched if SetFinalModel fails, and the copy supplies the
    // file path that SetFinalModel carries over.
    TMainModel result = model;
    if (!SetFinalModel(0, models, range, sTotal, iPos, result)) return false;
    // The Z-matrix is derived from the placed atoms, and the result is marked modified before it
    // replaces the input.
    result.XYZToZMatrixAll(true);
    result.SetAsModified();
    model = std::move(result);
    return true;
}
