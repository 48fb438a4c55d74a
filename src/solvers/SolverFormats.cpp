/*
 * Registers the solver file types with the open and save dispatchers: per type a reader, a step
 * reader, a writer and an after-read hook, plus named content tests for telling outputs and inputs
 * apart. Slots are assigned by type, so a repeated call only assigns them again, and content tests
 * are skipped when their name is already listed, so nothing is added twice.
 */
#include "solvers/SolverFormats.h"
#include "fileio/FileExtension.h"
#include "fileio/FileFormats.h"
#include "solvers/GamessInput.h"
#include "solvers/CndosOutput.h"
#include "solvers/GamessOutput.h"
#include "solvers/GaussianFchk.h"
#include "solvers/GaussianGjf.h"
#include "solvers/GaussianOut.h"
#include "solvers/NWChemOutput.h"
#include "solvers/NWChemParam.h"
#include "solvers/QEInput.h"
#include "solvers/QEJob.h"
#include "solvers/QEOutputFile.h"

#include "model/MainModel.h"

#include <algorithm>

namespace {

void AddContentTest(std::vector<RNamedContentTest>& tests, const std::string& name, TContentTest test)
{
    // The first test registered under a name stays; a later one with the same name is ignored.
    const bool known = std::any_of(tests.begin(), tests.end(), [&](const auto& t) { return t.name == name; });
    if (!known) tests.push_back({name, std::move(test)});
}

// Inputs and outputs that hold only atoms get their bonds from the distances.
void ConnectBonds(TMainModel& model) { model.ConnectBondsAll(); }

} // namespace

void AddSolverFormats(RFileFormats& formats)
{
    formats.readers[FTYPE_GAUSSIAN_OUT] = ReadGaussianOutputFile;
    formats.stepReaders[FTYPE_GAUSSIAN_OUT] = ReadGaussianOutputSteps;
    formats.readers[FTYPE_GAUSSIAN_FCHK] = ReadGaussianFchkFile;
    formats.readers[FTYPE_GAUSSIAN_IN] = TGaussianFileIO::ReadGJF;
    // Structures from SD files carry formal charges only in their bonds.
    formats.writers[FTYPE_GAUSSIAN_IN] = [](const std::string& file, const TMainModel& model, std::string&) {
        return TGaussianFileIO::SaveGJF(file, model, LowerExtension(model.GetFilePath()) == "sdf");
    };
    formats.readers[FTYPE_QE_OUT] = ReadQEOutputFile;
    formats.stepReaders[FTYPE_QE_OUT] = ReadQEOutputSteps;
    // QE outputs, GAMESS inputs, CNDO/S outputs and QE inputs get bonds from distances after
    // reading.
    formats.afterRead[FTYPE_QE_OUT] = ConnectBonds;
    AddContentTest(formats.contentTests.solverOutputs, "gaussian", IsGaussianOutput);
    AddContentTest(formats.contentTests.solverOutputs, "quantumespresso", IsQEOutput);
    formats.readers[FTYPE_GAMESS_OUT] = ReadGamessOutputFile;
    formats.stepReaders[FTYPE_GAMESS_OUT] = ReadGamessOutputSteps;
    AddContentTest(formats.contentTests.solverOutputs, "gamess", IsGamessOutput);
    formats.readers[FTYPE_GAMESS_IN] = ReadGamessInputFile;
    formats.writers[FTYPE_GAMESS_IN] = SaveGamessInput;
    formats.afterRead[FTYPE_GAMESS_IN] = ConnectBonds;
    formats.readers[FTYPE_NWCHEM_OUT] = ReadNWChemOutputFile;
    formats.stepReaders[FTYPE_NWCHEM_OUT] = ReadNWChemOutputSteps;
    AddContentTest(formats.contentTests.solverOutputs, "nwchem", IsNWChemOutput);
    // NWChem input gets a writer only, no reader.
    formats.writers[FTYPE_NWCHEM_IN] = SaveNWChemInput;
    // CNDO/S output gets no step reader and no content test here.
    formats.readers[FTYPE_CNDOS_OUT] = ReadCndosOutputFile;
    formats.afterRead[FTYPE_CNDOS_OUT] = ConnectBonds;
    formats.readers[FTYPE_QE_IN] = ReadQEInputFile;
    formats.writers[FTYPE_QE_IN] = SaveQEInput;
    formats.afterRead[FTYPE_QE_IN] = ConnectBonds;
    AddContentTest(formats.contentTests.solverInputs, "quantumespresso", IsQEInput);
}
