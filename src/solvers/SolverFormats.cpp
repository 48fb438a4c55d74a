#include "solvers/SolverFormats.h"
#include "fileio/FileFormats.h"
#include "solvers/GaussianFchk.h"
#include "solvers/GaussianOut.h"

#include <algorithm>

void AddSolverFormats(RFileFormats& formats)
{
    formats.readers[FTYPE_GAUSSIAN_OUT] = ReadGaussianOutputFile;
    formats.readers[FTYPE_GAUSSIAN_FCHK] = ReadGaussianFchkFile;
    auto& outputs = formats.contentTests.solverOutputs;
    const bool known = std::any_of(outputs.begin(), outputs.end(), [](const auto& t) { return t.name == "gaussian"; });
    if (!known) outputs.push_back({"gaussian", IsGaussianOutput});
}
