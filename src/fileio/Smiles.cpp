#include "fileio/Smiles.h"
#include "fileio/Xyz.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"

#include <openbabel/mol.h>
#include <openbabel/obconversion.h>
#include <openbabel/oberror.h>
#include <openbabel/op.h>

#include <filesystem>

namespace {

constexpr int kProgramTimeoutMs = 120000;

bool XyzWithLibrary(const std::string& smiles, std::string& xyz, std::string& error)
{
    // The library reports parse problems on stderr; ours go to the user.
    OpenBabel::obErrorLog.StopLogging();
    OpenBabel::OBConversion conversion;
    OpenBabel::OBOp* gen3d = OpenBabel::OBOp::FindType("gen3d");
    if (!conversion.SetInAndOutFormats("smi", "xyz") || gen3d == nullptr) {
        error = "The Open Babel library has no SMILES or 3D builder plug-in.";
        return false;
    }
    OpenBabel::OBMol molecule;
    if (!conversion.ReadString(&molecule, smiles) || molecule.NumAtoms() == 0) {
        error = "Invalid SMILES string.";
        return false;
    }
    if (!gen3d->Do(&molecule, "", nullptr, &conversion)) {
        error = "Could not build 3D coordinates.";
        return false;
    }
    xyz = conversion.WriteString(&molecule);
    return true;
}

bool XyzWithProgram(const std::string& smiles, std::string& xyz, std::string& error)
{
    const std::string program = TProgramPath::GetOpenBabel();
    RProcessOutput output;
    int exitCode = -1;
    // The SMILES string is one argument, never seen by a shell.
    const ERunProcess run =
        RunProcessCapture({program, "-:" + smiles, "--gen3d", "-oxyz"}, kProgramTimeoutMs, output, exitCode);
    if (run != RUNPROCESS_FINISHED || exitCode != 0 || output.out.empty()) {
        error = program + " did not build the structure";
        if (!output.err.empty()) error += ": " + output.err;
        return false;
    }
    xyz = output.out;
    return true;
}

// Both builders hand over XYZ text, read like any XYZ file (bonds included).
bool ReadBuiltXyz(const std::string& xyz, TMainModel& model, std::string& error)
{
    const std::string file = TEnv::GetTmpPath() + "smiles.xyz";
    if (!WriteFileAtomically(file, xyz)) {
        error = "Failed to write " + file;
        return false;
    }
    TMainModel built;
    const bool ok = TXYZ::ImportOne(file, built);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!ok || built.GetAtomCount() == 0) {
        error = "The builder returned no atoms.";
        return false;
    }
    built.SetFilePath(""); // the scratch file is no working folder
    model.Assign(built);
    return true;
}

} // namespace

bool ReadSMILES(const std::string& smiles, ESmilesBuilder builder, TMainModel& model, std::string& error)
{
    std::string xyz;
    const bool built = builder == ESmilesBuilder::Library ? XyzWithLibrary(smiles, xyz, error)
                                                          : XyzWithProgram(smiles, xyz, error);
    if (!built || !ReadBuiltXyz(xyz, model, error)) return false;
    model.m_sample = smiles;
    model.SetAsModified();
    return true;
}
