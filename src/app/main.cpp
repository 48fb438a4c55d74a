// The program as started: batch runs (-s), --help and --version are served
// here without loading the window's libraries; anything else becomes the
// window program beside this one, with the same arguments.
#include "app/Batch.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "model/Allocator.h"
#include "model/Message.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kWindowProgram = "zelvane-window";

int StartWindow(char* argv[])
{
    std::error_code ec;
    std::filesystem::path window = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) window = argv[0];
    window.replace_filename(kWindowProgram);
    argv[0] = const_cast<char*>(kWindowProgram);
    execv(window.c_str(), argv);
    std::cerr << "Cannot start " << window.string() << ": " << std::strerror(errno)
              << "\nWithout a window, add -s to run the options on the structure.\n";
    return 1;
}

// Starting again costs a few milliseconds of loading; huge pages pay only
// when a file of several megabytes is to be read (below, the restart and
// the larger pages cost more than they save).
bool HasLargeInput(const std::vector<std::string>& args)
{
    constexpr std::uintmax_t kLarge = 4 << 20;
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        std::error_code ec;
        return std::filesystem::is_regular_file(arg, ec) && std::filesystem::file_size(arg, ec) >= kLarge && !ec;
    });
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto given = [&](const char* flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
    if (given("--help")) {
        std::cout << TCommandLine::HelpText();
        return 0;
    }
    if (given("--version")) {
        std::cout << "zelvane " ZELVANE_VERSION "\n";
        return 0;
    }
    if (!TCommandLine::IsSilent(args)) return StartWindow(argv);

    if (HasLargeInput(args)) RestartWithHugePageHeap(argv);
    else StartHeapOnHugePage();
    // A silent run touches no display.
    TMessage::SetMode(EMsgMode::Silent);
    if (!InitializeCore(true)) return 1;
    const int status = RunBatch(args);
    TEnv::RemoveInstanceFolders();
    return status;
}
