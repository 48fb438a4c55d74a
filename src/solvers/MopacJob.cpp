/*
 * Prepares MOPAC jobs and reads them back. MopacJobParam and MopacJobModel give the keywords and
 * the structure a job runs with. WriteMopacJobFiles saves the structure, the set-up, the MOPAC
 * input, the configuration and the script. GenerateMopacProjJob ties these into a project job, and
 * ReadMopacJobResults parses the job's output file.
 */
#include "solvers/MopacJob.h"
#include "fileio/ModelFile.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/MopacFile.h"
#include "solvers/MopacOutput.h"
#include "solvers/MopacParam.h"
#include "solvers/SolverJobScript.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

std::string MopacJobScript()
{
    // Starting after the first line containing mark, the awk program prints the header in head
    // mode, or the lines after the header up to the first blank line in geom mode. Example: "PM7
    // &", "XYZ", a title, then atoms gives a three-line head, since "&" leaves one description
    // line. When extending, mop_tmp.dat is rebuilt as that head, opt-geom.old and a blank line, so
    // anything after its geometry is dropped.
    return SolverJobScript(
        {"MOPAC",
         "mop_tmp_conf.sh",
         "MOPAC_BIN",
         {"rm -f mop_tmp.out mop_tmp.arc mop_tmp.mgf opt-geom",
          // The lines after the keyword and description lines of a MOPAC
          // input: a keyword line ending in "&" takes the place of a
          // description line, one ending in "+" adds a keyword line.
          "MOPAC_SPLIT='BEGIN { on = (mark == \"\"); kw = 1; desc = 2 }",
          "!on { if (index($0, mark)) on = 1; next }",
          "kw { if (what == \"head\") print; if ($0 ~ /&[ \\t]*$/) desc--; else if ($0 !~ /\\+[ \\t]*$/) kw = 0; next }",
          "desc > 0 { if (what == \"head\") print; desc--; next }",
          "what == \"head\" || /^[ \\t]*$/ { exit }",
          "{ print }'",
          "if [ \"$EXTENDSIM\" = \"True\" ] && [ -s opt-geom.old ]; then",
          "  echo \"Take the geometry of the previous step\"",
          "  awk -v what=head -v mark= \"$MOPAC_SPLIT\" mop_tmp.dat > mop_tmp.head || exit 1",
          "  { cat mop_tmp.head opt-geom.old; echo; } > mop_tmp.dat || exit 1",
          "  rm -f mop_tmp.head",
          "fi"},
         {"\"$MOPAC_BIN\" mop_tmp.dat",
          "if ! grep -q \"JOB ENDED NORMALLY\" mop_tmp.out 2> /dev/null; then echo \"MOPAC did not end normally.\"; "
          "exit 1; fi",
          "if [ -f mop_tmp.arc ]; then",
          "  awk -v what=geom -v mark=\"FINAL GEOMETRY OBTAINED\" \"$MOPAC_SPLIT\" mop_tmp.arc > opt-geom",
          "fi"}});
}

std::string MopacJobConf(const std::string& program, bool inProject, bool extend)
{
    return SolverJobConf("MOPAC_BIN", program, inProject, extend);
}

bool WriteMopacJobFiles(const std::string& folder, const TMainModel& model, const TMopacParam& param,
                        bool inProject, RSaveProjResult& files, bool remote, bool extend)
{
    const fs::path dir(folder);
    // Each file is written only after the previous one succeeded, so a failure leaves the later
    // files unwritten.
    if (!SaveJobInputStructure(folder, model)) return false;
    if (!param.Save((dir / ("used." + param.FileTag())).string())) return false;
    if (!SaveMopac((dir / kMopacJobInput).string(), model)) return false;
    // A remote job, or a local one with no program path set, runs "mopac" as found on the PATH.
    std::string program = remote ? std::string() : TProgramPath::GetMopac(1);
    if (program.empty()) program = "mopac";
    return WriteSolverJobFiles(folder,
                               {{"mop_tmp_conf.sh", MopacJobConf(program, inProject, extend)},
                                {kJobScriptName, MopacJobScript()}},
                               kJobInputStructure, kMopacJobOutput, kMopacJobArchive, files);
}

TMopacParam MopacJobParam(const TMainModel& model)
{
    TMopacParam param;
    // Only an empty keyword list falls back to the initial keywords; any stored text goes to
    // SetFromKeyword as it is.
    param.SetFromKeyword(model.m_strList1.empty() ? GetMopacInitialKeyword() : model.m_strList1);
    return param;
}

TMainModel MopacJobModel(const TMainModel& model, const TMopacParam& param)
{
    TMainModel job = model;
    job.m_strList1 = param.GetKeyword();
    // Asking for Z-matrix output converts the copy when its Z-matrix is incomplete, so that
    // SaveMopac can write Z-matrix lines; the caller's model is untouched.
    if (param.GetValStr("FORMAT") == "%ZV_ZMAT%" && !job.HasCompleteZMatrix()) job.XYZToZMatrixAll(false);
    return job;
}

std::optional<RProjJob> GenerateMopacProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting)
{
    const TMopacParam param = MopacJobParam(model);
    const TMainModel job = MopacJobModel(model, param);
    // The method names the folder; "IRC=-1*" becomes "IRC__1_".
    std::string option = param.GetValStr("METHOD");
    for (char& c : option)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return CreateProjJob(proj, ERemoteSolver::SOLVER_MOPAC, option, setting,
                         [&](const std::string& folder, RSaveProjResult& files) {
                             // Jobs made here always run inside a project, and any setting that is
                             // not local is written as a remote job.
                             return WriteMopacJobFiles(folder, job, param, true, files, !setting.IsLocal());
                         });
}

bool ReadMopacJobResults(const std::string& folder, RMopacResults& prop)
{
    return ReadMopacOut((fs::path(folder) / kMopacJobOutput).string(), prop);
}
