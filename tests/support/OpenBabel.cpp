#include "support/OpenBabel.h"
#include "fileio/Sdf.h"
#include "jobs/ProcessRunner.h"
#include "support/TempDir.h"

namespace {
constexpr int kTimeoutMs = 120'000;
}

bool OpenBabelPresent()
{
    RProcessOutput output;
    int exitCode = -1;
    return RunProcessCapture({"obabel", "-V"}, kTimeoutMs, output, exitCode) == RUNPROCESS_FINISHED && exitCode == 0;
}

std::optional<std::vector<TMainModel>> OpenBabelModels(const std::string& file, const std::string& inFormat,
                                                       const std::vector<std::string>& options)
{
    TempDir dir;
    const std::string converted = dir.File("referee.sdf");
    std::vector<std::string> command{"obabel", "-i" + inFormat, file};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"-osdf", "-O", converted});
    RProcessOutput output;
    int exitCode = -1;
    if (RunProcessCapture(command, kTimeoutMs, output, exitCode) !=
            RUNPROCESS_FINISHED ||
        exitCode != 0)
        return std::nullopt;
    TGroup<TMainModel> models;
    if (!TSDF::ReadModels(converted, models)) return std::nullopt;
    return models.ToArray();
}
