/*
 * Finds atom pairs whose Voronoi cells share a face by running a fixed Python script in a scratch
 * folder. FindFacePairs checks that the interpreter exists and recreates the folder. It writes the
 * atom positions with their neighbour images as XYZ text and writes the script. It then runs the
 * script with a time-out, saves its output as a log, and reads back point-index pairs, mapping
 * them to atoms. ExpandSelection passes those pairs to the selection, which grows by face
 * neighbours and optionally whole molecules.
 */
#include "jobs/VoronoiNeighbours.h"
#include "crystal/NeighbourImages.h"
#include "jobs/Env.h"
#include "jobs/LinuxEnv.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"
#include "model/Selection.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Only positions matter to the tessellation; one neutral symbol keeps labels
// the reader does not know (dummy atoms, ghost centres) from failing it.
std::string PointsAsXyz(const std::vector<RVector3>& points)
{
    // XYZ layout: the point count, a comment line, then one "X x y z" line per point.
    std::string text = std::to_string(points.size()) + "\nVoronoi points\n";
    for (const RVector3& p : points)
        text += "X " + FormatShortest(p.x) + " " + FormatShortest(p.y) + " " + FormatShortest(p.z) + "\n";
    return text;
}

// What went wrong, from the script's output: the Python error line (Qhull
// adds many lines of detail after it), else the last line.
std::string ReasonInLog(const std::string& log)
{
    std::istringstream lines(log);
    std::string error, last;
    for (std::string line; std::getline(lines, line);) {
        const std::string trimmed(TrimBlanks(line));
        if (trimmed.empty()) continue;
        last = trimmed;
        // front() is reached only for a line with something left after trimming, so the line is
        // not empty; indented lines such as traceback detail are never taken as the error.
        const bool unindented = line.front() != ' ' && line.front() != '\t';
        if (unindented && (line.find("Error: ") != std::string::npos || line.find("Exception: ") != std::string::npos))
            error = trimmed;
    }
    // An empty log gives an empty reason, and the caller then reports the exit code.
    return error.empty() ? last : error;
}

// Returns false so a caller can report and fail in one return statement.
bool Fail(const std::string& what)
{
    ShowMessage("ERROR: Voronoi analysis failed: " + what, EMsgType::Error);
    return false;
}

// "i j" per line, indices into the points; each mapped back to its atom.
// Only faces of the central copy are taken: the outer images have faces
// towards empty space that no real neighbour stands behind.
bool ReadPairs(const std::string& path, int nAtom, int nPoint, std::vector<std::pair<int, int>>& pairs)
{
    std::string content;
    if (!ReadWholeFile(path, content)) return Fail(path + " was not written.");
    std::istringstream lines(content);
    int lineNo = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNo;
        if (TrimBlanks(line).empty()) continue;
        std::istringstream words(line);
        std::string first, second, rest;
        words >> first >> second;
        const auto a = ParseInt(first);
        const auto b = ParseInt(second);
        // Each line must hold exactly two integers in [0, nPoint); a third word or an out-of-range
        // index rejects the whole file.
        if (!a || !b || (words >> rest) || *a < 0 || *b < 0 || *a >= nPoint || *b >= nPoint)
            return Fail(path + " line " + std::to_string(lineNo) + ": two point numbers expected.");
        // Indices below nAtom are the central copy; a pair of two image points is skipped.
        if (*a >= nAtom && *b >= nAtom) continue;
        // The modulo maps a point to its atom: with 4 atoms, point 9 maps to atom 1.
        pairs.emplace_back(static_cast<int>(*a % nAtom), static_cast<int>(*b % nAtom));
    }
    return true;
}

} // namespace

TVoronoiNeighbours::RRun TVoronoiNeighbours::DefaultRun()
{
    // Fields in order: interpreter, work folder, time-out.
    return {TProgramPath::GetAbsolutePath(TProgramPath::GetPython()), TEnv::GetTmpPath() + "select_voronoi",
            TEnv::GetTimeoutMS()};
}

const std::vector<std::string>& TVoronoiNeighbours::ScriptLines()
{
    // The script takes the XYZ file as argv[1] and the output file as argv[2], and writes the two
    // point indices of each ridge on its own line.
    static const std::vector<std::string> kLines = {
        "import ase.io",
        "from scipy.spatial import Voronoi",
        "import sys",
        "assert len(sys.argv) == 3, 'Invalid arguments (num=' + str(len(sys.argv)) + ')'",
        "xyzfile = ase.io.read(sys.argv[1])",
        "vor = Voronoi(xyzfile.get_positions())",
        "sarray = []",
        "for points in vor.ridge_points:",
        "   sarray.append(str(points[0]) + ' ' + str(points[1]) + '\\n')",
        "fp = open(sys.argv[2], 'w')",
        "fp.writelines(sarray)",
        "fp.close",
    };
    return kLines;
}

bool TVoronoiNeighbours::FindFacePairs(const TModel& model, const RRun& run, std::vector<std::pair<int, int>>& pairs)
{
    // A bare name with no '/' is looked up on the search path; anything else must exist as a file.
    const bool exists = run.python.find('/') == std::string::npos ? !TLinuxEnv::Which(run.python).empty()
                                                                   : TLinuxEnv::IsFileExists(run.python);
    if (!exists) return Fail(run.python + " not found. Set the path of Python in the preferences.");
    const fs::path folder(run.workFolder);
    std::error_code ec;
    // Emptied first, so outputs of an earlier run, such as an old voro.txt, cannot be read as this
    // run's result.
    fs::remove_all(folder, ec);
    if (fs::create_directories(folder, ec); ec) return Fail("cannot create " + folder.string());
    const std::string xyzFile = (folder / "temp.xyz").string();
    const std::string scriptFile = (folder / "voro.py").string();
    const std::string pairFile = (folder / "voro.txt").string();
    const std::string logFile = (folder / "voro.log").string();

    // Its size is the nPoint that ReadPairs checks indices against.
    const std::vector<RVector3> points = PositionsWithNeighbourImages(model);
    std::string script;
    for (const std::string& line : ScriptLines()) script += line + "\n";
    if (!WriteFileAtomically(xyzFile, PointsAsXyz(points)) || !WriteFileAtomically(scriptFile, script))
        return Fail("cannot write to " + folder.string());

    TMessage::ReportProgress(0, 1, "Calculating...");
    RProcessOutput output;
    int exitCode = -1;
    const ERunProcess status = RunProcessCapture({run.python, scriptFile, xyzFile, pairFile}, run.timeoutMs, output,
                                                 exitCode);
    TMessage::ReportProgress(1, 1, "Calculating...");
    const std::string log = output.out + output.err;
    // The log is written before the status is checked, so the failure message below can point to
    // it; a failed write is not reported.
    WriteFileAtomically(logFile, log);
    if (status == RUNPROCESS_NOT_STARTED) return false; // already reported
    if (status == RUNPROCESS_TIMED_OUT) return Fail("no result within the time-out.");
    if (exitCode != 0) {
        const std::string reason = ReasonInLog(log);
        // The message shows the reason from the log, or else the exit code, followed by the log's
        // path.
        return Fail((reason.empty() ? "exit code " + std::to_string(exitCode) : reason) + "\nSee " + logFile);
    }
    std::vector<std::pair<int, int>> found;
    // Pairs are read into a local vector, so the caller's pairs stay unchanged when reading fails.
    if (!ReadPairs(pairFile, model.GetAtomCount(), static_cast<int>(points.size()), found)) return false;
    pairs = std::move(found);
    return true;
}

bool TVoronoiNeighbours::ExpandSelection(TModel& model, bool bByMolecule, const RRun& run)
{
    // An empty selection is refused before any Python process starts.
    if (model.m_iMultiSelect.Empty()) {
        ShowMessage("No selection to be expanded", EMsgType::Warning);
        return false;
    }
    std::vector<std::pair<int, int>> pairs;
    if (!FindFacePairs(model, run, pairs)) return false;
    Selection::AddPartnersOfSelected(model, pairs);
    // Whole molecules are added after the face partners, so they include the molecules of new
    // partners too.
    if (bByMolecule) Selection::AddWholeMolecules(model);
    return true;
}
