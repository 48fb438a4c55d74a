#include "solvers/SolverFormats.h"
#include "fileio/FileExtension.h"
#include "fileio/FileFormats.h"
#include "solvers/GaussianFchk.h"
#include "solvers/GaussianGjf.h"
#include "solvers/GaussianOut.h"

#include "model/MainModel.h"

#include <algorithm>

void AddSolverFormats(RFileFormats& formats)
{
    formats.readers[FTYPE_GAUSSIAN_OUT] = ReadGaussianOutputFile;
    formats.readers[FTYPE_GAUSSIAN_FCHK] = ReadGaussianFchkFile;
    formats.readers[FTYPE_GAUSSIAN_IN] = TGaussianFileIO::ReadGJF;
    // Structures from SD files carry formal charges only in their bonds.
    formats.writers[FTYPE_GAUSSIAN_IN] = [](const std::string& file, const TMainModel& model, std::string&) {
        return TGaussianFileIO::SaveGJF(file, model, LowerExtension(model.GetFilePath()) == "sdf");
    };
    auto& outputs = formats.contentTests.solverOutputs;
    const bool known = std::any_of(outputs.begin(), outputs.end(), [](const auto& t) { return t.name == "gaussian"; });
    if (!known) outputs.push_back({"gaussian", IsGaussianOutput});
}
